// The species' indicator values: the reference list from the reference database, the working
// list (from sheet 3 of the project workbook when the project was saved with changes, otherwise
// a copy of the reference list), their cells in the vegetation table, and the user's edits.

#include "GeneralFunctions.h"
#include "KorvalenDatabase.h"
#include "KorvalenError.h"
#include "KorvalenProjectState.h"
#include "NumberFormat.h"
#include "UserInteraction.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace {


// A weight as a table shows a plain number: "33", "12.5".
QString GeneralNumber(float value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15f)
        return QString::number(qint64(value));
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

TIndicator MissingIndicator()
{
    return TIndicator{float(MissingValue), float(MissingValue), false};
}

} // namespace

void TProjectState::LoadSpeciesIndicators(bool aUserValues)
{
    const int P = FParamCount;
    const int R = FTableHeaderRows;
    const size_t entries = size_t(std::max<int>(FEcoParams.ItemCount(), P));

    ClearSpeciesIndicatorsOrig();
    if (!FBatch.Active && aUserValues)
        ReadUserSpeciesIndicators();
    const bool fillWorking = FSpeciesIndicatorsUDF.empty();
    FPlotIndicators.clear();

    const float defaultWeight = FEcoParams.EcoSystem() == TEcoSystem::esTerrestrisch ? 33.0f : 13.0f;
    const QString defaultWeightText = GeneralNumber(defaultWeight);

    // Each indicator table is read whole when first needed, all of them within one read
    // transaction, and the species are looked up in what was read. The transaction is declared
    // first so that it ends after the tables' statements.
    std::unique_ptr<TSqlTransaction> read;
    std::vector<std::unique_ptr<TIndicatorTableRows>> tables(static_cast<size_t>(P));
    std::vector<TIndicatorRow> rows;
    auto tableName = [this](int i) {
        const QString name = FEcoParams.Items(i).DbTableName;
        if (!name.isEmpty())
            return name;
        if (FLandscapeIdx < 0 || FLandscapeIdx > 6)
            throw EKorvalenError(
                QStringLiteral("Landschapsindex %1 ligt niet tussen 0 en 6").arg(FLandscapeIdx));
        return QString::fromLatin1(PHTables[FLandscapeIdx]);
    };

    for (int r = R; r < Vegtable.RowCount(); ++r) {
        TSpeciesIndicators ref;
        ref.SpeciesNr = Vegtable.Cells(0, r);
        ref.Indicators.assign(entries, MissingIndicator());
        for (int i = 0; i < P; ++i) {
            TIndicator &ind = ref.Indicators[size_t(i)];
            ind = TIndicator{float(MissingValue), defaultWeight, false};
            Vegtable.SetCells(2 + 2 * i, r, QString());
            Vegtable.SetCells(3 + 2 * i, r, defaultWeightText);
            const QString table = tableName(i);
            if (ref.SpeciesNr.isEmpty())
                throw EKorvalenError(QStringLiteral("Speciesnr mag niet leeg zijn"));
            if (!Database)
                throw EKorvalenError(QStringLiteral("Er is geen referentiedatabase geopend"));
            std::unique_ptr<TIndicatorTableRows> &rowsOfTable = tables[size_t(i)];
            if (!rowsOfTable) {
                if (!read)
                    read = Database->BeginRead();
                rowsOfTable = std::make_unique<TIndicatorTableRows>(*Database, table);
            }
            rowsOfTable->Find(ref.SpeciesNr, rows);
            // With several rows the last decides the flag and the weight, and the value is the
            // last fixed row's.
            for (const TIndicatorRow &row : rows) {
                ind.Fixed = row.Fixed();
                ind.Weight = float(row.Gewicht);
                if (row.Fixed())
                    ind.Value = float(row.Value);
            }
            Vegtable.SetCells(3 + 2 * i, r, GeneralNumber(ind.Weight));
            if (ind.Fixed)
                Vegtable.SetCells(2 + 2 * i, r, FormatFactorValue(i, ind.Value));
        }
        FSpeciesIndicatorsOrig.push_back(ref);
        const size_t j = FSpeciesIndicatorsOrig.size() - 1;

        if (fillWorking) {
            FSpeciesIndicatorsUDF.push_back(ref);
            continue;
        }
        TSpeciesIndicators &work = FSpeciesIndicatorsUDF.at(j);
        if (work.SpeciesNr != ref.SpeciesNr)
            throw EKorvalenError(
                QStringLiteral("Verschil geconstateerd tussen originele en aangepaste tabel"));
        for (int i = 0; i < P; ++i) {
            TIndicator &w = work.Indicators.at(size_t(i));
            const TIndicator &o = ref.Indicators[size_t(i)];
            if (!w.Fixed) {
                Vegtable.SetCells(2 + 2 * i, r, QString());
                w.Value = float(MissingValue);
            }
            if (w.Weight != o.Weight)
                Vegtable.SetCells(3 + 2 * i, r,
                                  IsMissing(w.Weight) ? QString() : GeneralNumber(w.Weight));
            if (w.Value != o.Value)
                Vegtable.SetCells(2 + 2 * i, r,
                                  IsMissing(w.Value) ? QString()
                                                     : NumberFormat::FormatFixed(w.Value, 1));
        }
    }
    FitValueColumns();
}

void TProjectState::ReadUserSpeciesIndicators()
{
    const int P = FParamCount;
    const int R = FTableHeaderRows;
    const size_t entries = size_t(std::max<int>(FEcoParams.ItemCount(), P));
    TBusyCursor busy;
    const TWorkbook workbook = LoadWorkbook(FKorvalenVegTable, WorkbookPassword());
    if (workbook.SheetCount() < 3)
        return;
    const TSheet &sheet = workbook.Sheet(3);
    // A sheet without any cell holds no saved values. Anything else is read as the values saved
    // for this table, and must have their shape: one row per species row of the table, in the
    // table's order, with a Boolean and two numbers per site factor. Whether the first weight
    // happens to be -9999 says nothing about that.
    if (sheet.RowCount() == 0)
        return;

    const int speciesRows = std::max(0, Vegtable.RowCount() - R);
    try {
        if (sheet.RowCount() != speciesRows)
            throw EKorvalenError(QStringLiteral("Sheet 3: %1 rijen voor %2 soorten")
                                     .arg(sheet.RowCount())
                                     .arg(speciesRows));
        for (int r = 1; r <= sheet.RowCount(); ++r) {
            TSpeciesIndicators record;
            record.Indicators.assign(entries, MissingIndicator());
            record.SpeciesNr = sheet.CellText(r, 2);
            if (record.SpeciesNr.isEmpty())
                throw EKorvalenError(QStringLiteral("Sheet 3: geen soortnummer in column 2"));
            for (int i = 0; i < P; ++i) {
                TIndicator &ind = record.Indicators[size_t(i)];
                const int fixedCol = 3 * i + 3;
                if (sheet.Kind(r, fixedCol) != TCellKind::Boolean)
                    throw EKorvalenError(QStringLiteral("Sheet 3: geen Boolean in column %1").arg(fixedCol));
                ind.Fixed = sheet.Boolean(r, fixedCol);
                for (int col : {fixedCol + 1, fixedCol + 2}) {
                    if (sheet.Kind(r, col) != TCellKind::Number)
                        throw EKorvalenError(QStringLiteral("Sheet 3: geen getal in column %1").arg(col));
                }
                ind.Value = float(sheet.Number(r, fixedCol + 1));
                ind.Weight = float(sheet.Number(r, fixedCol + 2));
            }
            // Saved for another table (the species rows changed since): the values cannot be
            // matched to the species by position.
            if (record.SpeciesNr != Vegtable.Cells(0, R + r - 1))
                throw EKorvalenError(
                    QStringLiteral("Verschil geconstateerd tussen originele en aangepaste tabel"));
            FSpeciesIndicatorsUDF.push_back(std::move(record));
        }
    } catch (const std::exception &e) {
        ShowError(ErrorText(e));
        // Half a list cannot be matched to the species rows: start from the reference values.
        ClearSpeciesIndicatorsUDF();
    }
}

void TProjectState::EditIndicatorCell(uint16_t aRow, uint16_t aCol)
{
    const QString t = Vegtable.Cells(aCol, aRow);
    int s = 0;
    const QString indexText = Vegtable.Cells(1, aRow);
    if (!NumberFormat::ParseInt(indexText, s) || s < 0 || s > 65535)
        throw EKorvalenError(QStringLiteral("'%1' is geen soortindex").arg(indexText));
    const int i = aCol / 2 - 1;
    if (i < 0 || i >= FParamCount)
        throw EKorvalenError(QStringLiteral("Kolom %1 is geen indicatiewaarde of gewicht").arg(aCol));

    if (FRoundsDone > 0) {
        LoadSpeciesIndicators(false);
        ShowPlotIndicators(true);
        FRoundsDone = 0;
    }

    TIndicator &ind = FSpeciesIndicatorsUDF.at(size_t(s)).Indicators.at(size_t(i));
    const QString trimmed = t.trimmed();
    if (aCol % 2 == 1) {
        int weight = 0;
        if (trimmed.isEmpty())
            ind.Weight = float(MissingValue);
        else if (NumberFormat::ParseInt(trimmed, weight))
            ind.Weight = float(weight);
    } else {
        double value = 0;
        if (trimmed.isEmpty()) {
            ind.Value = float(MissingValue);
            ind.Fixed = false;
        } else if (NumberFormat::ParseDouble(trimmed, value) && std::isfinite(value)) {
            ind.Value = float(value);
            ind.Fixed = true;
        }
    }
    FChanged = true;
    // The cell shows what the user typed, also over the reload above.
    Vegtable.SetCells(aCol, aRow, t);
}

void TProjectState::chkEditClick(bool checked)
{
    EditMode = checked;
    // The view follows the fixed columns when it paints; the window gives the table the focus.
    Vegtable.FixedCols = checked ? 2 : 2 * FParamCount + 3;
}

void TProjectState::ClearSpeciesIndicatorsUDF()
{
    FSpeciesIndicatorsUDF.clear();
}

void TProjectState::ClearSpeciesIndicatorsOrig()
{
    FSpeciesIndicatorsOrig.clear();
}
