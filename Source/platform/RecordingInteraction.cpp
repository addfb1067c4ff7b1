/*
 * Stands in for the user in tests: every call appends a Call of kind, text and folder to Calls
 * through Record, and every question is answered from the front of its own scripted queue, with a
 * fixed fallback when that queue is empty. chooseSaveFileAndFilter goes through chooseSaveFile, so
 * it records one "savefile" call and uses one file answer before it takes a filter answer. Has and
 * Count only search the recorded calls, and Clear empties them while the queues keep their
 * answers.
 */
#include "RecordingInteraction.h"

#include <algorithm>

namespace {

// An empty queue is left as it is and gives the fallback. Otherwise the front is copied, then
// removed, so each scripted answer is used exactly once and in order.
template <typename T>
T TakeFront(std::deque<T> &queue, const T &whenEmpty)
{
    if (queue.empty())
        return whenEmpty;
    T answer = queue.front();
    queue.pop_front();
    return answer;
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

bool TRecordingInteraction::Has(const QString &kind, const QString &text) const
{
    return std::any_of(Calls.begin(), Calls.end(), [&](const Call &call) {
        return call.Kind == kind && call.Text == text;
    });
}

int TRecordingInteraction::Count(const QString &kind) const
{
    return static_cast<int>(std::count_if(Calls.begin(), Calls.end(),
                                          [&](const Call &call) { return call.Kind == kind; }));
}

void TRecordingInteraction::Clear()
{
    Calls.clear();
}

void TRecordingInteraction::Record(const QString &kind, const QString &text, const QString &folder)
{
    Calls.push_back(Call{kind, text, folder});
}

void TRecordingInteraction::showInfo(const QString &text)
{
    Record(QStringLiteral("info"), text);
}

void TRecordingInteraction::showWarning(const QString &text)
{
    Record(QStringLiteral("warning"), text);
}

void TRecordingInteraction::showError(const QString &text)
{
    Record(QStringLiteral("error"), text);
}

bool TRecordingInteraction::askYesNo(const QString &question)
{
    // The question is recorded before the answer is taken, so it shows in Calls even when no
    // answer was scripted.
    Record(QStringLiteral("ask"), question);
    return TakeFront(YesNoAnswers, false);
}

QString TRecordingInteraction::inputComboQuery(const QString &caption, const QString &,
                                               const QStringList &, const QString &)
{
    Record(QStringLiteral("combo"), caption);
    return TakeFront(ComboAnswers, QString());
}

QString TRecordingInteraction::chooseOpenFile(const QString &caption, const QString &folder,
                                              const QString &)
{
    Record(QStringLiteral("openfile"), caption, folder);
    return TakeFront(FileAnswers, QString());
}

QString TRecordingInteraction::chooseSaveFile(const QString &caption, const QString &proposedPath,
                                              const QString &, const QString &)
{
    Record(QStringLiteral("savefile"), caption, proposedPath);
    return TakeFront(FileAnswers, QString());
}

QString TRecordingInteraction::chooseSaveFileAndFilter(const QString &caption, const QString &proposedPath,
                                                       const QString &filter, const QString &defaultSuffix,
                                                       QString &chosenFilter)
{
    const QString file = chooseSaveFile(caption, proposedPath, filter, defaultSuffix);
    // A scripted filter answer is taken even when the file choice was cancelled. With an empty
    // queue, a cancelled choice (empty file) gives an empty filter, and a chosen file gives the
    // entry FilterEntryForFile picks for that name within the filter.
    chosenFilter = TakeFront(FilterAnswers, file.isEmpty() ? QString() : FilterEntryForFile(file, filter));
    return file;
}

QString TRecordingInteraction::chooseFolder(const QString &caption, const QString &folder)
{
    Record(QStringLiteral("folder"), caption, folder);
    return TakeFront(FolderAnswers, QString());
}

void TRecordingInteraction::setStatus(const QString &text)
{
    Record(QStringLiteral("status"), text);
}

void TRecordingInteraction::setProgressVisible(bool visible)
{
    Record(QStringLiteral("progressvisible"), Flag(visible));
}

void TRecordingInteraction::setProgress(int percent)
{
    Record(QStringLiteral("progress"), QString::number(percent));
}

void TRecordingInteraction::setBusyCursor(bool busy)
{
    Record(QStringLiteral("cursor"), Flag(busy));
}

void TRecordingInteraction::processEvents()
{
    Record(QStringLiteral("events"), QString());
}
