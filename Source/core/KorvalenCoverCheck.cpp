/*
 * Gathers cover cells that do not read as whole numbers during an import and turns them into one
 * warning. IsNonWhole judges each cell, Add counts every such cell but keeps only the first Quoted
 * of them, and Warning builds the message that Report shows.
 */
#include "KorvalenCoverCheck.h"

#include "GeneralFunctions.h"
#include "NumberFormat.h"

bool TNonWholeCovers::IsNonWhole(const QString &text)
{
    // A blank or whitespace-only cell is a plain absence and is not counted.
    return !text.trimmed().isEmpty() && !NumberFormat::IsInteger(text);
}

void TNonWholeCovers::Add(const QString &plot, const QString &species, const QString &text)
{
    ++FCount;
    // FCount keeps rising after the list is full, so the total stays exact.
    if (int(FFirst.size()) < Quoted)
        FFirst.push_back({plot, species, text});
}

QString TNonWholeCovers::Warning() const
{
    if (FCount == 0)
        return QString();
    QString text = FCount == 1
                       ? QStringLiteral("1 bedekking in de vegetatietabel is geen geheel getal")
                       : QStringLiteral("%1 bedekkingen in de vegetatietabel zijn geen geheel getal").arg(FCount);
    text += QStringLiteral(" (zoals r, +, 2a of 5%). Zulke bedekkingen tellen in de berekening als "
                           "afwezig; zet ze om in getallen om ze mee te laten tellen.");
    for (const TCell &cell : FFirst)
        text += QStringLiteral("\nopname %1, %2: '%3'").arg(cell.Plot, cell.Species, cell.Text);
    // With 8 cells counted and 5 quoted, this adds "en nog 3 andere".
    if (FCount > int(FFirst.size()))
        text += QStringLiteral("\nen nog %1 andere").arg(FCount - int(FFirst.size()));
    return text;
}

void TNonWholeCovers::Report() const
{
    if (FCount > 0)
        ShowWarning(Warning());
}
