/*
 * Builds the text lines printed below a map image: the date, project, database version and
 * iteration count, then three summaries of user changes for one site factor. Kinds 1 and 2 compare
 * each species' user-edited indicators with the originals at the same index. Kind 3 lists every
 * value present in the user's vegetation-type table.
 */
#include "MapSummary.h"

#include "KorvalenProjectState.h"
#include "NumberFormat.h"

#include <cmath>

namespace {

const TIndicator *IndicatorAt(const std::vector<TSpeciesIndicators> &list, size_t species, int factor)
{
    // Returns null when the species index or the factor lies outside the lists, so the caller
    // skips that species.
    if (species >= list.size() || factor < 0 || size_t(factor) >= list[species].Indicators.size())
        return nullptr;
    return &list[species].Indicators[size_t(factor)];
}

QString DutchName(const TProjectState &state, size_t species)
{
    const int row = state.SpeciesRow(int(species));
    // The Dutch name's column comes after the parameter columns; with FParamCount 4 it is column
    // 11.
    const int col = 2 * state.FParamCount + 3;
    if (row >= state.Vegtable.RowCount() || col >= state.Vegtable.ColCount())
        return QString();
    return state.Vegtable.Cells(col, row);
}

} // namespace

QString BuildMapSummary(const TProjectState &state, int factor, int kind)
{
    QStringList entries;
    if (kind == 1 || kind == 2) {
        for (size_t i = 0; i < state.FSpeciesIndicatorsUDF.size(); ++i) {
            const TIndicator *w = IndicatorAt(state.FSpeciesIndicatorsUDF, i, factor);
            const TIndicator *r = IndicatorAt(state.FSpeciesIndicatorsOrig, i, factor);
            // A species missing from either list, or without this factor, is left out of the
            // summary.
            if (!w || !r)
                continue;
            if (kind == 1) {
                if (w->Fixed && w->Value != r->Value)
                    entries << DutchName(state, i) + QStringLiteral(": ") + NumberFormat::FormatFixed(w->Value, 2);
                else if (w->Fixed != r->Fixed)
                    entries << DutchName(state, i) + QStringLiteral(": -");
            } else if (w->Weight != r->Weight) {
                // The weight is cut toward zero, not rounded: 3.7 shows as 3.
                entries << DutchName(state, i) + QStringLiteral(": ")
                               + QString::number(qlonglong(std::trunc(double(w->Weight))));
            }
        }
    } else if (kind == 3) {
        for (const auto &[code, values] : state.FVegtypeIndicatorsUdf) {
            if (factor < 0 || size_t(factor) >= values.ValueAvg.size() || IsMissing(values.ValueAvg[size_t(factor)]))
                continue;
            entries << code + QStringLiteral(": ") + NumberFormat::FormatFixed(values.ValueAvg[size_t(factor)], 2);
        }
    }
    // Any kind other than 1, 2 or 3 also gives "geen".
    return entries.isEmpty() ? QStringLiteral("geen") : entries.join(QStringLiteral(", "));
}

QStringList MapSummaryLines(const TProjectState &state, int factor, const QString &project,
                            const QString &databaseVersion, const QDate &date)
{
    return {NumberFormat::FormatDate(date) + QStringLiteral("; kartering: ") + project + QStringLiteral("; ")
                + databaseVersion + QStringLiteral("; aantal iteraties: ") + QString::number(state.FRoundsDone),
            QStringLiteral("Aanpassing indicaties: ") + BuildMapSummary(state, factor, 1),
            QStringLiteral("Aanpassing weegwaarden: ") + BuildMapSummary(state, factor, 2),
            QStringLiteral("Aanpassing vegetatietypen: ") + BuildMapSummary(state, factor, 3)};
}
