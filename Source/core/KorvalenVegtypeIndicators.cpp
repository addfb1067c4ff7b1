// Values per vegetation type after a run: the mean of the plot values of each type's plots, the
// user's own values per type from sheet 4 of the project workbook, and a record for every type
// of the map that has no plot.

#include "KorvalenError.h"
#include "KorvalenProjectState.h"
#include "NumberFormat.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <cmath>

void TProjectState::ComputeVegtypeIndicators()
{
    if (FShapefile.isEmpty())
        return;
    const int P = FParamCount;
    const size_t entries = size_t(std::max<int>(FEcoParams.ItemCount(), P));
    const int firstPlot = 2 * P + 4;

    std::map<QString, TCounts> counts;
    FVegtypeIndicators.clear();

    for (int col = firstPlot; col < Vegtable.ColCount(); ++col) {
        const size_t p = size_t(col - firstPlot);
        // The code as the cell holds it: "X" and "X " are two types, an empty cell is a type too.
        const QString code = Vegtable.Cells(col, 1);
        auto found = FVegtypeIndicators.find(code);
        if (found == FVegtypeIndicators.end()) {
            TIndicators sums;
            sums.ValueAvg.assign(entries, 0.0f);
            found = FVegtypeIndicators.emplace(code, std::move(sums)).first;
            counts[code].Value.assign(entries, 0);
        }
        std::vector<float> &sum = found->second.ValueAvg;
        std::vector<uint32_t> &n = counts[code].Value;
        const TIndicators &plot = FPlotIndicators.at(p);
        for (int i = 0; i < P; ++i) {
            const float v = plot.ValueAvg.at(size_t(i));
            if (IsMissing(v))
                continue;
            sum[size_t(i)] += v;
            ++n[size_t(i)];
        }
    }

    for (auto &[code, indicators] : FVegtypeIndicators) {
        const std::vector<uint32_t> &n = counts.at(code).Value;
        for (int i = 0; i < P; ++i) {
            // No plot of the type has a value for this factor: it has none either, rather than a
            // mean of 0 that every reader would take for a value.
            if (n[size_t(i)] == 0)
                indicators.ValueAvg[size_t(i)] = float(MissingValue);
            else
                indicators.ValueAvg[size_t(i)] /= float(n[size_t(i)]);
        }
    }

    ReadUserVegtypeIndicators();

    for (const auto &[code, name] : FLocalTypes) {
        (void)name;
        if (FVegtypeIndicators.count(code) != 0)
            continue;
        TIndicators record;
        record.ValueAvg.assign(entries, 0.0f);
        for (int i = 0; i < P; ++i)
            record.ValueAvg[size_t(i)] = float(MissingValue);
        const auto user = FVegtypeIndicatorsUdf.find(code);
        if (user != FVegtypeIndicatorsUdf.end())
            for (int i = 0; i < P && size_t(i) < user->second.ValueAvg.size(); ++i)
                record.ValueAvg[size_t(i)] = user->second.ValueAvg[size_t(i)];
        FVegtypeIndicators.emplace(code, std::move(record));
    }
}

void TProjectState::ReadUserVegtypeIndicators()
{
    const int P = FParamCount;
    const TWorkbook workbook = LoadWorkbook(FKorvalenVegTable, WorkbookPassword());
    if (workbook.SheetCount() <= 3)
        return;
    const TSheet &sheet = workbook.Sheet(4);
    for (int r = 1; r <= sheet.RowCount(); ++r) {
        const QString code = sheet.CellText(r, 1);
        if (code.isEmpty())
            continue;
        TIndicators record;
        record.ValueAvg.assign(size_t(P), float(MissingValue));
        for (int i = 0; i < P; ++i) {
            const QString text = sheet.CellText(r, i + 2);
            double value = 0;
            if (!NumberFormat::ParseDouble(text, value) || !NumberFormat::FitsSingle(value))
                throw EKorvalenError(QStringLiteral("Sheet 4, rij %1, kolom %2: '%3' is geen geldig getal")
                                         .arg(r)
                                         .arg(i + 2)
                                         .arg(text));
            record.ValueAvg[size_t(i)] = float(value);
        }
        // A value entered since the project was opened (or a row read before) stays.
        FVegtypeIndicatorsUdf.emplace(code, std::move(record));
    }
}
