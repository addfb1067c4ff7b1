#include "KorvalenNavBar.h"

#include "SiteFactorPanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString NavBarCaption = QStringLiteral("Ecologische parameters");

// The collapsed bar: the caption written upwards; a click anywhere on it expands the bar.
class TCollapsedStrip : public QWidget
{
public:
    TCollapsedStrip(TNavBar *bar) : QWidget(bar), FBar(bar)
    {
        setObjectName(QStringLiteral("NavBarCollapsed"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(NavBarCaption);
        setFixedWidth(fontMetrics().height() + 12);
        setMinimumHeight(fontMetrics().horizontalAdvance(NavBarCaption) + 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topRight(), rect().bottomRight());
        p.setPen(palette().color(QPalette::ButtonText));
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(0, 0, height(), width()), Qt::AlignHCenter | Qt::AlignVCenter, NavBarCaption);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            FBar->NavBarClick();
    }

private:
    TNavBar *FBar;
};

} // namespace

TNavBar::TNavBar(TProjectState &state, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NavBar"));
    // The panel object keeps the check boxes bound to the state; its two group boxes are placed
    // in the tool box below, the object itself stays out of sight.
    FSitePanel = new TSiteFactorPanel(state, this);
    FSitePanel->hide();

    FCollapsedStrip = new TCollapsedStrip(this);

    FExpanded = new QWidget(this);
    FExpanded->setObjectName(QStringLiteral("NavBarExpanded"));
    auto *header = new QWidget(FExpanded);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 4, 2, 4);
    auto *caption = new QLabel(NavBarCaption, header);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto *collapse = new QToolButton(header);
    collapse->setObjectName(QStringLiteral("btnNavBarCollapse"));
    collapse->setArrowType(Qt::LeftArrow);
    collapse->setAutoRaise(true);
    connect(collapse, &QToolButton::clicked, this, [this] { SetCollapsed(true); });
    headerLayout->addWidget(caption, 1);
    headerLayout->addWidget(collapse);

    FPanels = new QToolBox(FExpanded);
    FPanels->setObjectName(QStringLiteral("NavBarPanels"));
    QGroupBox *aquatic = FSitePanel->aquaticPanel();
    QGroupBox *terrestrial = FSitePanel->terrestrialPanel();
    // The tool box shows the panel captions; the group boxes need not repeat them.
    aquatic->setTitle(QString());
    aquatic->setFlat(true);
    terrestrial->setTitle(QString());
    terrestrial->setFlat(true);
    // Each panel keeps its check boxes together at the top, however tall the bar is.
    auto panel = [this](QGroupBox *content) {
        auto *page = new QWidget(FPanels);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        layout->addStretch(1);
        return page;
    };
    FPanels->addItem(panel(aquatic), QStringLiteral("Aquatisch ecosysteem "));
    FPanels->addItem(panel(terrestrial), QStringLiteral("Terrestrisch ecosysteem"));

    auto *expandedLayout = new QVBoxLayout(FExpanded);
    expandedLayout->setContentsMargins(0, 0, 0, 0);
    expandedLayout->addWidget(header);
    expandedLayout->addWidget(FPanels, 1);
    FExpanded->setMinimumWidth(210);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FCollapsedStrip);
    layout->addWidget(FExpanded);
    SetCollapsed(true);
}

void TNavBar::SetCollapsed(bool collapsed)
{
    FCollapsed = collapsed;
    FCollapsedStrip->setVisible(collapsed);
    FExpanded->setVisible(!collapsed);
}

void TNavBar::NavBarClick()
{
    if (FCollapsed)
        SetCollapsed(false);
}

void TNavBar::ShowFor(TEcoSystem eco)
{
    const bool terrestrial = eco == TEcoSystem::esTerrestrisch;
    const int active = terrestrial ? TerrestrialPanel : AquaticPanel;
    const int other = terrestrial ? AquaticPanel : TerrestrialPanel;
    // Enable and select first: a tool box moves away from a current item that gets disabled.
    FPanels->setItemEnabled(active, terrestrial || eco == TEcoSystem::esAquatisch);
    FPanels->setCurrentIndex(active);
    FPanels->setItemEnabled(other, false);
    SetCollapsed(true);
}

int TNavBar::ActivePanel() const
{
    return FPanels->currentIndex();
}

bool TNavBar::PanelEnabled(int panel) const
{
    return FPanels->isItemEnabled(panel);
}
