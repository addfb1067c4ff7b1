#pragma once
// The interaction of the desktop program: modal Qt dialogs for the message boxes, the
// one-choice query and the file and folder choices, each over the window the user is in
// (DialogOwner). Status, progress and the busy cursor are the main window's business; it plugs
// itself in through the On... hooks.

#include "UserInteraction.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

class TGuiInteraction : public IUserInteraction
{
public:
    TGuiInteraction() = default;
    ~TGuiInteraction() override; // gives back a busy cursor still shown
    TGuiInteraction(const TGuiInteraction &) = delete;
    TGuiInteraction &operator=(const TGuiInteraction &) = delete;

    // Set by the main window; an unset hook makes the call do nothing.
    std::function<void(const QString &)> OnStatus;
    std::function<void(bool)> OnProgressVisible;
    std::function<void(int)> OnProgress;

    void showInfo(const QString &text) override;
    void showWarning(const QString &text) override;
    void showError(const QString &text) override;
    bool askYesNo(const QString &question) override;
    QString inputComboQuery(const QString &caption, const QString &prompt,
                            const QStringList &choices, const QString &defaultText) override;

    // Filters in Qt's form: "Werkmappen (*.xlsx);;Alle bestanden (*)".
    QString chooseOpenFile(const QString &caption, const QString &folder,
                           const QString &filter) override;
    // defaultSuffix without or with its dot ("csv" or ".csv"); added when the chosen name has
    // no extension.
    QString chooseSaveFile(const QString &caption, const QString &proposedPath,
                           const QString &filter, const QString &defaultSuffix) override;
    QString chooseFolder(const QString &caption, const QString &folder) override;
    // The extension the dialog adds to a name without one is that of the filter selected.
    QString chooseSaveFileAndFilter(const QString &caption, const QString &proposedPath,
                                    const QString &filter, const QString &defaultSuffix,
                                    QString &chosenFilter) override;

    void setStatus(const QString &text) override;
    void setProgressVisible(bool visible) override;
    void setProgress(int percent) override;
    // Not a counter: true shows the busy cursor, false takes it away, repeats change nothing.
    // Each true is matched by exactly one restore, so other override cursors are left alone.
    void setBusyCursor(bool busy) override;
    void processEvents() override;

private:
    bool FBusy = false;
};

// The room a window system takes beside a window's title in its title bar (the window's icon and
// its buttons); a message box is at least its title, in bold, plus this wide.
constexpr int TitleBarDecoration = 160;

// The one-choice query dialog, built but not shown, laid out in dialog units of its font:
// a word-wrapped prompt label "lblPrompt", an editable combo box "cmbChoice" (nothing selected,
// the default text in its edit part, 25 visible items) and the buttons "btnOK" (default,
// accepts) and "btnCancel" (rejects). Centred on the screen of the parent, or the primary one;
// above a parent that stays on top.
std::unique_ptr<QDialog> BuildInputComboDialog(const QString &caption, const QString &prompt,
                                               const QStringList &choices,
                                               const QString &defaultText,
                                               QWidget *parent = nullptr);
