#include "KorvalenSelectionLegendPosition.h"

#include "GraphicFunctions.h"
#include "WindowPlacement.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

const char TagProperty[] = "tag";
const int DialogWidth = 250, DialogHeight = 200;

// The program's main window: the outermost window that owner belongs to. A comparison window is
// a window of its own, but it belongs to the main window.
QWidget *MainWindowOf(QWidget *owner)
{
    QWidget *window = owner ? owner->window() : nullptr;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

} // namespace

TformKorvalenSelectionLegendPosition::TformKorvalenSelectionLegendPosition(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("formKorvalenSelectionLegendPosition"));
    setWindowTitle(QStringLiteral(" Legendapositie"));

    // The buttons sit where their positions are: the corners, and "Geen legenda" in the middle.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    struct TChoice
    {
        const char *Name;
        const char *Caption;
        int Tag, Row, Col, Span;
        Qt::Alignment Align;
    };
    const TChoice choices[] = {{"rbTopLeft", "Links boven", lpTopLeft, 0, 0, 1, Qt::AlignLeft | Qt::AlignTop},
                               {"rbTopRight", "Rechts boven", lpTopRight, 0, 1, 1, Qt::AlignRight | Qt::AlignTop},
                               {"rbNone", "Geen legenda", lpNone, 1, 0, 2, Qt::AlignCenter},
                               {"rbBottomLeft", "Links onder", lpBottomLeft, 2, 0, 1, Qt::AlignLeft | Qt::AlignBottom},
                               {"rbBottomRight", "Rechts onder", lpBottomRight, 2, 1, 1, Qt::AlignRight | Qt::AlignBottom}};
    for (const TChoice &choice : choices) {
        auto *button = new QRadioButton(QString::fromUtf8(choice.Caption), this);
        button->setObjectName(QString::fromLatin1(choice.Name));
        button->setProperty(TagProperty, choice.Tag);
        grid->addWidget(button, choice.Row, choice.Col, 1, choice.Span, choice.Align);
        connect(button, &QRadioButton::clicked, this, [this, button] { RadioButtonClick(button); });
    }

    // 250 x 200, unless the captions in the font in use need more: then just as much more, so
    // that "Rechts boven" and "Rechts onder" are never cut.
    const QSize needed = grid->totalMinimumSize();
    setFixedSize(std::max(DialogWidth, needed.width()), std::max(DialogHeight, needed.height()));
    TWindowPlacement::CentreOn(this, MainWindowOf(owner));
}

void TformKorvalenSelectionLegendPosition::RadioButtonClick(QRadioButton *button)
{
    FLocation = button->property(TagProperty).toInt();
    // The choice shows for a moment before the dialog goes.
    QTimer::singleShot(ClosePause, this, &QDialog::accept);
}
