// The comparison windows from the main window's menu: offered unless an aquatic project is open,
// one window of each kind, opened without touching the site factors of the main window, and a
// window that is computing its grid holds up the closing of the program.

#include "../app/FormProjectFixture.h"
#include "KorvalenCompareMaps.h"
#include "KorvalenForm.h"
#include "QvxFixture.h"
#include "RecordingInteraction.h"
#include "SettingsStore.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace QvxFixture;

TEST(TCompareMapsForm, MainWindowOpensTheComparisonWindows)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapsFixture maps;
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    QTemporaryDir dir;
    const QString appDir = dir.filePath(QStringLiteral("program"));
    const QString projectsDir = dir.filePath(QStringLiteral("projecten"));
    QDir().mkpath(appDir);
    QDir().mkpath(projectsDir);
    BatchFixture::MakeReferenceDatabase(appDir);
    MapsFixture::WriteAvl(appDir + QStringLiteral("/legenda/ph_verschil.avl"),
                          {{-100, 100, QStringLiteral("alles"), QColor(200, 0, 0)}});
    OpenSettings()->setValue(QStringLiteral("Algemeen/Projectenfolder"), projectsDir);
    const QString left = dir.filePath(QStringLiteral("links.shp")), right = dir.filePath(QStringLiteral("rechts.shp"));
    WriteQvx(left, {Square(150000, 450000, 100, PhOnly(5))});
    WriteQvx(right, {Square(150000, 450000, 100, PhOnly(6))});

    {
        TformKorvalen form(QStringList(), appDir);
        form.updateActions();
        ASSERT_TRUE(form.actCompareMapsCalc->isEnabled());
        ASSERT_TRUE(form.actCompareMapVisual->isEnabled());
        form.FShapefilesForComparison = QStringList{left, right};
        form.actCompareMapsCalc->trigger();
        form.actCompareMapVisual->trigger();
        auto *calc = form.findChild<TformKorvalenCompareMaps *>(QStringLiteral("formKorvalenCompareMapsCalc"));
        auto *visual = form.findChild<TformKorvalenCompareMaps *>(QStringLiteral("formKorvalenCompareMapsVisual"));
        ASSERT_TRUE(calc && visual);
        // The second window opens offset from the first, not hidden right under it.
        const QPoint offset = visual->frameGeometry().topLeft() - calc->frameGeometry().topLeft();
        EXPECT_TRUE(offset.x() >= 30 && offset.y() >= 30) << offset.x() << "," << offset.y();
        EXPECT_TRUE(TWindowPlacement::AvailableArea(visual).contains(visual->frameGeometry()));
        EXPECT_EQ(calc->Mode(), TCompareModes::cmCalculate);
        EXPECT_EQ(visual->Mode(), TCompareModes::cmVisual);
        EXPECT_EQ(visual->edtShapefile1->text(), left);
        // The windows read the result maps with their own list of the six terrestrial factors.
        EXPECT_EQ(calc->EcoParams().ItemCount(), 6);
        EXPECT_EQ(form.State().FEcoParams.ItemCount(), 0);
        EXPECT_EQ(form.State().FEcoParams.EcoSystem(), TEcoSystem::esNone);

        // While the grid is computed the program does not close.
        bool closedWhileScanning = true;
        QTimer::singleShot(0, &form, [&] { closedWhileScanning = form.close(); });
        struct : TRecordingInteraction
        {
            void processEvents() override { QCoreApplication::processEvents(); }
        } pumping;
        {
            TScopedInteraction pump(pumping);
            calc->actBerekenVerschil->trigger();
        }
        EXPECT_FALSE(closedWhileScanning);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form.findChild<TformKorvalenCompareMaps *>(QStringLiteral("formKorvalenCompareMapsCalc")));

        // An aquatic project does not offer the comparison.
        form.State().FEcoParams.Load(TEcoSystem::esAquatisch);
        form.updateActions();
        EXPECT_FALSE(form.actCompareMapsCalc->isEnabled());
        EXPECT_FALSE(form.actCompareMapVisual->isEnabled());
    }
    OpenSettings()->remove(QStringLiteral("Algemeen/Projectenfolder"));
}
