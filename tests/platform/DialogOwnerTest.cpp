// Every message and dialog of the desktop interaction opens over the window the user is in, also
// when the window system has not made that window the active one: a tool window that stays on top
// (as the project dialog) is not always activated, and a message that then belongs to no window,
// or to the main window, lands under it and blocks it.
#include "DialogWatch.h"
#include "GuiInteraction.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// The program's windows as a test sets them up: a main window, and windows the test adds.
struct TWindows
{
    TWindows()
    {
        Main.setWindowTitle(QStringLiteral("Korvalen"));
        Main.resize(400, 300);
        Main.show();
    }
    ~TWindows() { QApplication::setActiveWindow(nullptr); }

    // A dialog as the project dialog is made: a tool window that stays on top of the main window.
    std::unique_ptr<QDialog> OnTopTool(bool modal)
    {
        auto dialog = std::make_unique<QDialog>(&Main, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                                                           | Qt::WindowCloseButtonHint);
        dialog->setWindowTitle(QStringLiteral(" Korvalenproject"));
        dialog->setModal(modal);
        dialog->show();
        return dialog;
    }

    QWidget Main;
};

// Each way the interaction opens a dialog.
struct TOpening
{
    const char *Name;
    std::function<void(TGuiInteraction &, const QString &folder)> Open;
};

const std::vector<TOpening> &Openings()
{
    static const std::vector<TOpening> openings = {
        {"information", [](TGuiInteraction &g, const QString &) { g.showInfo(QStringLiteral("Klaar")); }},
        {"warning", [](TGuiInteraction &g, const QString &) { g.showWarning(QStringLiteral("Het GIS-bestand is beschadigd")); }},
        {"error", [](TGuiInteraction &g, const QString &) { g.showError(QStringLiteral("Bestand niet aangetroffen")); }},
        {"question", [](TGuiInteraction &g, const QString &) { g.askYesNo(QStringLiteral("Overschrijven?")); }},
        {"one-choice query",
         [](TGuiInteraction &g, const QString &) {
             g.inputComboQuery(QStringLiteral("Selecteer eerste lokale type"), QStringLiteral("Selecteer"),
                               {QStringLiteral("T1"), QStringLiteral("T2")}, QString());
         }},
        {"file to open",
         [](TGuiInteraction &g, const QString &folder) {
             g.chooseOpenFile(QStringLiteral("Opnamentabel"), folder, QStringLiteral("Tekst (*.csv)"));
         }},
        {"file to save",
         [](TGuiInteraction &g, const QString &folder) {
             g.chooseSaveFile(QStringLiteral("Opslaan"), folder + QStringLiteral("/tabel.csv"), QStringLiteral("Tekst (*.csv)"),
                              QStringLiteral("csv"));
         }},
        {"file and format to save",
         [](TGuiInteraction &g, const QString &folder) {
             QString chosen;
             g.chooseSaveFileAndFilter(QStringLiteral("Opslaan als"), folder + QStringLiteral("/kaart"),
                                       QStringLiteral("Shapefile (*.shp);;KML (*.kml)"), QStringLiteral("shp"), chosen);
         }},
        {"folder", [](TGuiInteraction &g, const QString &folder) { g.chooseFolder(QStringLiteral("Projectenfolder"), folder); }},
    };
    return openings;
}

} // namespace

// The modal dialog on top owns every message: the message is shown above it (its transient parent,
// on top as it is), modal, and holds the input; wherever the window system left the activation.
TEST(DialogOwner, EveryMessageAndChoiceOpensOverTheModalDialogThatStaysOnTop)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TGuiInteraction gui;
    TWindows windows;
    // Where the window system left the activation when the tool window came up.
    const struct
    {
        const char *Name;
        QWidget *Active;
    } activations[] = {{"nothing active", nullptr}, {"the main window kept the activation", &windows.Main}};
    for (const auto &activation : activations) {
        SCOPED_TRACE(activation.Name);
        const auto project = windows.OnTopTool(true);
        QApplication::setActiveWindow(activation.Active);
        for (const TOpening &opening : Openings()) {
            SCOPED_TRACE(opening.Name);
            TDialogWatch watch;
            opening.Open(gui, dir.path());
            ASSERT_EQ(watch.Shown.size(), 1u);
            const TShownDialog &shown = watch.Shown.front();
            EXPECT_EQ(shown.Owner, project.get());
            EXPECT_EQ(shown.TransientParent, project->windowHandle());
            EXPECT_TRUE(shown.OnTop) << "a dialog under a window that stays on top is hidden by it";
            EXPECT_TRUE(shown.Modal);
            EXPECT_TRUE(shown.HoldsInput);
        }
    }
}

// Without a modal dialog: the active window; with none active, the window that stays on top rather
// than the main window beneath it; never a hidden window; and with no window shown, a message still
// shows, on its own.
TEST(DialogOwner, WithoutAModalDialogTheActiveWindowThenTheOneOnTopButNeverAHiddenOne)
{
    TGuiInteraction gui;
    TWindows windows;
    QWidget hidden;
    hidden.resize(1, 1);
    const auto tool = windows.OnTopTool(false);

    struct TCase
    {
        const char *Name;
        QWidget *Active;
        bool MainShown, ToolShown;
        const QWidget *Owner;
    };
    const TCase cases[] = {
        {"the main window active", &windows.Main, true, true, &windows.Main},
        {"the tool window active", tool.get(), true, true, tool.get()},
        {"nothing active: the window on top", nullptr, true, true, tool.get()},
        {"nothing active, no window on top: the main window", nullptr, true, false, &windows.Main},
        {"a hidden window active", &hidden, true, true, tool.get()},
        {"no window shown", nullptr, false, false, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        windows.Main.setVisible(c.MainShown);
        tool->setVisible(c.ToolShown);
        QApplication::setActiveWindow(c.Active);
        TDialogWatch watch;
        gui.showWarning(QStringLiteral("Het GIS-bestand is beschadigd"));
        ASSERT_EQ(watch.Shown.size(), 1u);
        EXPECT_EQ(watch.Shown.front().Owner, c.Owner);
        EXPECT_EQ(watch.Shown.front().OnTop, c.Owner == tool.get());
        EXPECT_TRUE(watch.Shown.front().HoldsInput);
    }
}
