#pragma once
// The interaction of the tests: remembers every call in order and answers from scripted
// queues, so a test can both drive a question-asking routine and check what the user saw.

#include "UserInteraction.h"

#include <deque>
#include <vector>

class TRecordingInteraction : public IUserInteraction
{
public:
    // Kind is one of "info", "warning", "error", "ask", "combo", "openfile", "savefile",
    // "folder", "status", "progress", "progressvisible", "cursor", "events". Text is the
    // message, the question, the caption of a choice, the status text, the percentage, or
    // "1"/"0" for the progress display and the busy cursor.
    struct Call
    {
        QString Kind;
        QString Text;
        QString Folder; // where a file or folder choice starts (the proposed path of a save)
    };
    std::vector<Call> Calls;

    // Answers are taken from the front. An exhausted queue answers No or an empty text, the
    // same as a user who cancels, so a test that forgets an answer sees the cautious path.
    std::deque<bool> YesNoAnswers;
    std::deque<QString> ComboAnswers;
    std::deque<QString> FileAnswers; // for both open and save choices
    std::deque<QString> FolderAnswers;
    // The filter entry chosen with a save file, for chooseSaveFileAndFilter (recorded as a
    // "savefile" call). An exhausted queue leaves the dialog's first entry, as a user who does
    // not touch the format does, unless the name's extension is that of another entry.
    std::deque<QString> FilterAnswers;

    bool Has(const QString &kind, const QString &text) const;
    int Count(const QString &kind) const;
    void Clear(); // forgets the calls; scripted answers stay

    void showInfo(const QString &text) override;
    void showWarning(const QString &text) override;
    void showError(const QString &text) override;
    bool askYesNo(const QString &question) override;
    QString inputComboQuery(const QString &caption, const QString &prompt,
                            const QStringList &choices, const QString &defaultText) override;

    QString chooseOpenFile(const QString &caption, const QString &folder,
                           const QString &filter) override;
    QString chooseSaveFile(const QString &caption, const QString &proposedPath,
                           const QString &filter, const QString &defaultSuffix) override;
    QString chooseFolder(const QString &caption, const QString &folder) override;
    QString chooseSaveFileAndFilter(const QString &caption, const QString &proposedPath,
                                    const QString &filter, const QString &defaultSuffix,
                                    QString &chosenFilter) override;

    void setStatus(const QString &text) override;
    void setProgressVisible(bool visible) override;
    void setProgress(int percent) override;
    void setBusyCursor(bool busy) override;
    void processEvents() override;

private:
    void Record(const QString &kind, const QString &text, const QString &folder = QString());
};
