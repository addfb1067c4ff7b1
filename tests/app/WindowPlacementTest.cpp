// Where windows open: within the free area of the screen always, centred on the window they
// belong to when nothing was stored, and a stored place brought back on the screen when the
// screen is smaller now than when it was stored.

#include "SettingsStore.h"
#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString Name = QStringLiteral("formPlaatsingTest");

std::string Text(const QRect &r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

class WindowPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenSettings()->remove(Name);
        Area = QGuiApplication::primaryScreen()->availableGeometry();
        Owner.setGeometry(Area.x() + 40, Area.y() + 30, Area.width() / 2, Area.height() / 2);
        Owner.show();
    }
    void TearDown() override { OpenSettings()->remove(Name); }

    // A window of the owner, placed as the program places its windows, and shown.
    std::unique_ptr<QWidget> Open(const QSize &size)
    {
        auto window = std::make_unique<QWidget>(&Owner, Qt::Window);
        window->setObjectName(Name);
        window->resize(size);
        TWindowPlacement::Attach(window.get());
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    QRect Area;
    QWidget Owner;
};

} // namespace

TEST_F(WindowPlacementTest, WithoutAStoredPlaceAWindowOpensCentredOnItsOwner)
{
    const auto window = Open(QSize(200, 150));
    EXPECT_TRUE(Area.contains(window->frameGeometry())) << Text(window->frameGeometry());
    EXPECT_LE((window->frameGeometry().center() - Owner.frameGeometry().center()).manhattanLength(), 4);

    // Larger than the screen: as large as the screen, on it.
    window->close();
    OpenSettings()->remove(Name);
    const auto large = Open(Area.size() + QSize(600, 400));
    EXPECT_TRUE(Area.contains(large->frameGeometry())) << Text(large->frameGeometry());
}

TEST_F(WindowPlacementTest, AStoredPlaceIsBroughtBackOnTheScreen)
{
    // Places stored on a larger screen, or on a second screen that is gone.
    const QRect stored[] = {QRect(Area.right() + 300, Area.bottom() + 200, 500, 400),
                            QRect(Area.right() - 100, Area.y() + 50, 500, 400),
                            QRect(Area.x() + 20, Area.y() + 20, Area.width() + 800, Area.height() + 500),
                            QRect(-2000, -1500, 400, 300)};
    for (const QRect &place : stored) {
        SCOPED_TRACE(Text(place));
        {
            QWidget before(&Owner, Qt::Window);
            before.setObjectName(Name);
            before.setGeometry(place);
            TWindowPlacement::Save(&before);
        }
        const auto window = Open(QSize(300, 200));
        EXPECT_TRUE(Area.contains(window->frameGeometry())) << Text(window->frameGeometry());
        window->close();
    }

    // A place on the screen is kept as it was.
    {
        QWidget before(&Owner, Qt::Window);
        before.setObjectName(Name);
        before.setGeometry(Area.x() + 60, Area.y() + 70, 250, 180);
        TWindowPlacement::Save(&before);
    }
    const auto window = Open(QSize(300, 200));
    EXPECT_EQ(window->geometry(), QRect(Area.x() + 60, Area.y() + 70, 250, 180));
}

// Two windows of one kind, each centred on the owner, would open one exactly over the other: the
// second opens offset from the first, whole on the screen, also when the first fills it.
TEST_F(WindowPlacementTest, ASecondWindowOpensOffsetFromTheFirst)
{
    for (const QSize size : {QSize(300, 200), Area.size()}) {
        const auto first = Open(size);
        auto second = std::make_unique<QWidget>(&Owner, Qt::Window);
        second->setObjectName(Name + QStringLiteral("2"));
        second->resize(size);
        TWindowPlacement::Attach(second.get());
        TWindowPlacement::OffsetFrom(second.get(), first.get());
        second->show();
        QCoreApplication::processEvents();
        const QPoint offset = second->frameGeometry().topLeft() - first->frameGeometry().topLeft();
        EXPECT_GE(offset.x(), 30) << Text(first->frameGeometry()) << " / " << Text(second->frameGeometry());
        EXPECT_GE(offset.y(), 30) << Text(first->frameGeometry()) << " / " << Text(second->frameGeometry());
        EXPECT_TRUE(Area.contains(second->frameGeometry())) << Text(second->frameGeometry());
        OpenSettings()->remove(Name + QStringLiteral("2"));
    }
    // A window elsewhere stays where it is.
    const auto first = Open(QSize(200, 150));
    QWidget third(&Owner, Qt::Window);
    third.resize(200, 150);
    third.move(Area.topLeft());
    const QPoint at = third.pos();
    TWindowPlacement::OffsetFrom(&third, first.get());
    EXPECT_EQ(third.pos(), at);
}
