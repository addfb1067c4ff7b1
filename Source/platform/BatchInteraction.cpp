#include "BatchInteraction.h"

#include <QRegularExpression>
#include <cstdio>

namespace {

// One message, one line: a log reader (or grep) must be able to rely on that, so line breaks
// inside a message are folded into single blanks.
void WriteLine(const QString &prefix, const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QString line = text;
    line.replace(lineBreaks, QStringLiteral(" "));
    const QByteArray bytes = (prefix + line.trimmed() + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void TBatchInteraction::showInfo(const QString &text)
{
    WriteLine(QStringLiteral("Information: "), text);
}

void TBatchInteraction::showWarning(const QString &text)
{
    WriteLine(QStringLiteral("Warning: "), text);
}

void TBatchInteraction::showError(const QString &text)
{
    WriteLine(QStringLiteral("Error: "), text);
}

bool TBatchInteraction::askYesNo(const QString &question)
{
    WriteLine(QStringLiteral("Confirm: "), question + QStringLiteral(" -> No"));
    return false;
}

QString TBatchInteraction::inputComboQuery(const QString &, const QString &, const QStringList &,
                                           const QString &defaultText)
{
    return defaultText;
}

QString TBatchInteraction::chooseOpenFile(const QString &, const QString &, const QString &)
{
    return QString();
}

QString TBatchInteraction::chooseSaveFile(const QString &, const QString &, const QString &,
                                          const QString &)
{
    return QString();
}

QString TBatchInteraction::chooseFolder(const QString &, const QString &)
{
    return QString();
}

void TBatchInteraction::setStatus(const QString &text)
{
    // An empty text only clears the status pane; there is nothing to clear on stderr.
    if (!text.isEmpty())
        WriteLine(QString(), text);
}

void TBatchInteraction::setProgressVisible(bool) {}

void TBatchInteraction::setProgress(int) {}

void TBatchInteraction::setBusyCursor(bool) {}

void TBatchInteraction::processEvents() {}
