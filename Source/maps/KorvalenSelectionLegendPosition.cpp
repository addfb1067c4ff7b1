/*
 * A small tool dialog that stays on top, with five radio buttons: the four corners and "no legend"
 * in the centre of a 3x3 grid. Each button carries its lp constant in a dynamic property. A click
 * stores that constant in FLocation and accepts the dialog after ClosePause.
 */
#include "KorvalenSelectionLegendPosition.h"

#include "GraphicFunctions.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QTimer>
#include <QVariant>

namespace {
// The one property name, used both to set the constant on each button and to read it back in
// RadioButtonClick.
const char TagProperty[] = "tag";
}

TformKorvalenSelectionLegendPosition::TformKorvalenSelectionLegendPosition(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("formKorvalenSelectionLegendPosition"));
    setWindowTitle(QStringLiteral(" Legendapositie"));
    setFixedSize(250, 200);

    auto *grid = new QGridLayout(this);
    struct TChoice
    {
        const char *Name;
        const char *Caption;
        int Tag, Row, Col;
    };
    // Row and Col place the buttons on the grid; for example, rbNone at (1,1) sits between the
    // corners at rows and columns 0 and 2.
    const TChoice choices[] = {{"rbTopLeft", "Links boven", lpTopLeft, 0, 0},
                               {"rbTopRight", "Rechts boven", lpTopRight, 0, 2},
                               {"rbNone", "Geen legenda", lpNone, 1, 1},
                               {"rbBottomLeft", "Links onder", lpBottomLeft, 2, 0},
                               {"rbBottomRight", "Rechts onder", lpBottomRight, 2, 2}};
    for (const TChoice &choice : choices) {
        auto *button = new QRadioButton(QString::fromUtf8(choice.Caption), this);
        button->setObjectName(QString::fromLatin1(choice.Name));
        button->setProperty(TagProperty, choice.Tag);
        grid->addWidget(button, choice.Row, choice.Col, Qt::AlignCenter);
        // The lambda captures the button, so the handler reads the tag of the button that was
        // clicked.
        connect(button, &QRadioButton::clicked, this, [this, button] { RadioButtonClick(button); });
    }

    if (owner) {
        const QRect frame = owner->frameGeometry();
        // The dialog is centred on the owner's frame. With a frame centre of (500,400), the
        // 250x200 dialog's top-left goes to (375,300).
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
}

void TformKorvalenSelectionLegendPosition::RadioButtonClick(QRadioButton *button)
{
    FLocation = button->property(TagProperty).toInt();
    // The choice shows for a moment before the dialog goes.
    QTimer::singleShot(ClosePause, this, &QDialog::accept);
}
