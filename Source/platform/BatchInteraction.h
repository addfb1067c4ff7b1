#pragma once
// The interaction of a run without a display. Every message becomes one line on stderr, and
// nothing ever waits for an answer: an unattended run must not hang on a question nobody sees,
// so questions are answered No, choices are declined and the one-choice query keeps its
// default. stdin is never read.

#include "UserInteraction.h"

class TBatchInteraction : public IUserInteraction
{
public:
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

    void setStatus(const QString &text) override;
    void setProgressVisible(bool visible) override;
    void setProgress(int percent) override;
    void setBusyCursor(bool busy) override;
    void processEvents() override;
};
