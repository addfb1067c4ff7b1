// The messages of the project dialog open over it. The dialog stays on top of every other window
// and is a tool window, which a window system need not activate: a message that went to the active
// window, or to none, opened under the dialog and blocked it, and the program looked frozen.

#include "DialogWatch.h"
#include "GuiInteraction.h"
#include "KorvalenOpenProjectForm.h"
#include "MapSourcesFixture.h"
#include "ShapefileDamage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace MapSourcesFixture;
using namespace VegtableFixture;

TEST(ProjectDialogMessages, TheDamagedMapMessageAtOpslaanOpensOverTheDialog)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapProject project;
    const QString folder = project.PathOf(QStringLiteral("Projecten"));
    QDir().mkpath(folder);
    const QString table = project.PathOf(QStringLiteral("t.csv"));
    WriteText(table,
              {{"Releve nr", "", "1", "2"},
               {"* Loc_type", "", "t1", "t2"},
               {"_KORVALEN2_"},
               {"Calluna vulgaris", "", "5", "", "1001", "Struikhei"}},
              QLatin1Char('\t'));
    // A free-format map whose first two index entries are swapped: each sends its record's
    // attributes to the other's shape.
    const QString base = project.PathOf(QStringLiteral("kaart"));
    WriteShapefile(base + QStringLiteral(".shp"),
                   {Field("elmid", TVectorFieldType::Integer, 9), Field("T1", TVectorFieldType::Integer, 4),
                    Field("T2", TVectorFieldType::Integer, 4)},
                   {{1, 70, 30}, {2, 60, 40}, {3, 50, 50}});
    auto damaged = ShapefileDamage::TShapefileBytes::Load(base);
    damaged.SwapIndex(0, 1);
    damaged.Write(base);

    TGuiInteraction gui;
    TScopedInteraction scope(gui);
    QWidget mainWindow;
    mainWindow.resize(600, 400);
    mainWindow.show();
    QApplication::setActiveWindow(&mainWindow);

    const QWidget *dialog = nullptr;
    const QWindow *dialogWindow = nullptr;
    TDialogWatch watch([&](QDialog &shown) {
        if (auto *form = qobject_cast<TformKorvalenOpenProject *>(&shown)) {
            dialog = form;
            dialogWindow = form->windowHandle();
            // As a window system may: the activation stays with the main window when a tool
            // window comes up, or goes back to it when a dialog closes.
            QApplication::setActiveWindow(&mainWindow);
            form->radGrpProject->SetItemIndex(3);
            form->edtProjectName->setText(QStringLiteral("Heide"));
            form->edtVegTable->setText(table);
            form->edtShapefile->setText(base + QStringLiteral(".shp"));
            form->cmxLandscape->setCurrentIndex(1);
            form->btnSave->click();
        } else if (auto *combo = shown.findChild<QComboBox *>(QStringLiteral("cmbChoice"))) {
            combo->setEditText(QStringLiteral("T1"));
            shown.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            QApplication::setActiveWindow(&mainWindow);
        }
    });
    TProjectDialogRequest request;
    request.New = true;
    request.Database = project.Db.get();
    request.MyDocumentsPath = [&folder] { return folder + QLatin1Char('/'); };
    RunOpenProjectDialog(request);

    // The dialog itself, its question for the first type, and the message about the map.
    ASSERT_EQ(watch.Shown.size(), 3u);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(watch.Shown[0].Owner, &mainWindow);
    EXPECT_EQ(watch.Shown[1].Title, QStringLiteral("Selecteer eerste lokale type"));
    const TShownDialog &message = watch.Shown[2];
    EXPECT_TRUE(message.Icon == QMessageBox::Warning || message.Icon == QMessageBox::Critical);
    EXPECT_TRUE(message.Text.contains(QStringLiteral("kaart"))) << message.Text.toStdString();
    for (const TShownDialog *shown : {&watch.Shown[1], &watch.Shown[2]}) {
        SCOPED_TRACE(shown->Title.toStdString());
        EXPECT_EQ(shown->Owner, dialog);
        EXPECT_EQ(shown->TransientParent, dialogWindow);
        EXPECT_TRUE(shown->OnTop) << "under the dialog, which stays on top";
        EXPECT_TRUE(shown->Modal);
        EXPECT_TRUE(shown->HoldsInput);
    }
}
