/*
 * Routes all user interaction through one installable pointer: UI() returns the installed
 * interaction or a batch one made on first use, and SetUserInteraction or TScopedInteraction
 * replace it. The filter helpers pull suffixes out of filter entries and match a file name against
 * them; the default chooseSaveFileAndFilter uses them to say which entry the chosen name fits.
 */
#include "UserInteraction.h"

#include "BatchInteraction.h"

#include <QRegularExpression>

#include <atomic>

namespace {

// A function-local static, so UI() also works from other static initialisers.
IUserInteraction &DefaultInteraction()
{
    static TBatchInteraction batch;
    return batch;
}

// nullptr means "nothing installed": the batch interaction answers.
std::atomic<IUserInteraction *> gInstalled{nullptr};

} // namespace

IUserInteraction &UI()
{
    // Loaded once so the null check and the returned reference use the same pointer.
    IUserInteraction *installed = gInstalled.load();
    return installed ? *installed : DefaultInteraction();
}

void SetUserInteraction(IUserInteraction *interaction)
{
    gInstalled.store(interaction);
}

TScopedInteraction::TScopedInteraction(IUserInteraction &interaction) : TScopedInstall(gInstalled, &interaction) {}

QString IUserInteraction::chooseSaveFileAndFilter(const QString &caption, const QString &proposedPath,
                                                  const QString &filter, const QString &defaultSuffix,
                                                  QString &chosenFilter)
{
    const QString file = chooseSaveFile(caption, proposedPath, filter, defaultSuffix);
    // A cancelled choice leaves chosenFilter empty.
    chosenFilter = file.isEmpty() ? QString() : FilterEntryForFile(file, filter);
    return file;
}

QStringList FilterSuffixes(const QString &filterEntry)
{
    // "Shapefile (*.shp *.SHP)" gives "shp" and "SHP"; "*.*" gives nothing, because the suffix may
    // not contain '*'.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;()*]+)"));
    QStringList suffixes;
    for (auto match = pattern.globalMatch(filterEntry); match.hasNext();)
        suffixes << match.next().captured(1);
    return suffixes;
}

QString FilterEntryForFile(const QString &file, const QString &filter)
{
    const QStringList entries = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (const QString &entry : entries)
        for (const QString &suffix : FilterSuffixes(entry))
            if (file.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
                return entry;
    // When filter has no entries, value(0) returns an empty string.
    return entries.value(0);
}
