// Reading the project workbook's vegetation table (sheet 1), map elements (sheet 2) and deleted
// plots (sheet 5) into the project state.
//
// A project can hold 20,000 plots by 2,000 species, nearly all of its cover cells empty. The grid
// therefore keeps no text per cover cell: the covers go into the sparse cover matrix, and a cell
// provider on the table derives a species row's cover text from it. Only what the matrix cannot
// say is stored in the grid: texts that are no canonical whole number ("r", "+", "03"). Whether
// an absent cover reads "0" or empty (both occur in tables, and the side grid and the exports
// show the difference) is kept per species row as the usual form plus the plots that differ.

#include "GeneralFunctions.h"
#include "KorvalenDatabase.h"
#include "KorvalenError.h"
#include "KorvalenProjectState.h"

#include "KorvalenCoverTexts.h"
#include "NumberFormat.h"
#include "UserInteraction.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

const QString StatusLoading = QStringLiteral("Tabel wordt geladen...");


// Shows the status and the progress while the table loads, and clears both however it ends.
class TLoadingStatus
{
public:
    TLoadingStatus()
    {
        UI().setProgressVisible(true);
        UI().setStatus(StatusLoading);
    }
    ~TLoadingStatus()
    {
        UI().setProgress(0);
        UI().setProgressVisible(false);
        UI().setStatus(QString());
    }
    TLoadingStatus(const TLoadingStatus &) = delete;
    TLoadingStatus &operator=(const TLoadingStatus &) = delete;
};

// Cells outside the used range read as empty.
QString CellText(const TSheet &sheet, int row1, int col1)
{
    if (row1 > sheet.RowCount() || col1 > sheet.ColCount())
        return QString();
    return sheet.CellText(row1, col1);
}

// A cover out of range, named as the user knows it: the species and the plot (the value of the
// first header row, or the plot's position when there is none). The row of the project workbook
// would mean nothing to the user, whose table was sorted into it.
[[noreturn]] void CoverOutOfRange(const TSheet &sheet, int row1, int col1, qint64 value)
{
    const int first = FindRowBelowMarker(sheet);
    QString plot = first > 2 ? CellText(sheet, 1, col1).trimmed() : QString();
    if (plot.isEmpty())
        plot = QString::number(col1 - 2);
    throw EKorvalenError(QStringLiteral("De bedekking %1 van %2 in opname %3 ligt niet tussen 0 en 255.")
                             .arg(value)
                             .arg(CellText(sheet, row1, 1), plot));
}

// One cover cell of sheet 1 as the loader sees it.
struct TCoverCell
{
    enum TKind { Empty, Whole, Other } Kind = Empty;
    int Value = 0;          // Whole: 0 .. 255
    bool Canonical = true;  // Whole: the cell reads exactly as the number's own text
    QString Text;           // Other, and Whole when not canonical: the cell's text
};

TCoverCell ReadCoverCell(const TSheet &sheet, TPackedCell cell, int row1, int col1)
{
    TCoverCell result;
    switch (cell.Kind()) {
    case TCellKind::Empty:
        return result;
    case TCellKind::Number: {
        const double v = cell.AsNumber();
        // A whole number cell reads as its digits; only those within the integer range count as
        // a whole number, as with any text.
        if (v == std::trunc(v) && std::fabs(v) < 2147483648.0) {
            const qint64 whole = qint64(v);
            if (whole < 0 || whole > 255)
                CoverOutOfRange(sheet, row1, col1, whole);
            result.Kind = TCoverCell::Whole;
            result.Value = int(whole);
            return result;
        }
        result.Kind = TCoverCell::Other;
        result.Text = TSheet::NumberText(v);
        return result;
    }
    case TCellKind::Text: {
        const QString text = sheet.TextOf(cell);
        int whole = 0;
        if (NumberFormat::ParseInt(text, whole)) {
            if (whole < 0 || whole > 255)
                CoverOutOfRange(sheet, row1, col1, whole);
            result.Kind = TCoverCell::Whole;
            result.Value = whole;
            result.Canonical = text == CoverTexts()[size_t(whole)];
            if (!result.Canonical)
                result.Text = text;
            return result;
        }
        result.Kind = TCoverCell::Other;
        result.Text = text;
        return result;
    }
    case TCellKind::Boolean:
        result.Kind = TCoverCell::Other;
        result.Text = sheet.DisplayText(cell);
        return result;
    }
    return result;
}

} // namespace

void TProjectState::LoadProjectTable(const QString &aFileName)
{
    const int P = FParamCount;
    TLoadingStatus status;
    TGridUpdate update(Vegtable);
    if (Hooks.ShowTablePage)
        Hooks.ShowTablePage();

    // The state holds only this workbook's table: nothing of another table before, and nothing
    // of this one when it cannot be read whole.
    const auto clearTable = [this] {
        Vegtable.Clear();
        FZQHeaders.clear();
        FZQHeaderRows = 3;
        FTableHeaderRows = 0;
        FPlots = 0;
        FSpecies = 0;
        FData.Clear();
        FDeletedPlots.clear();
        FKeyField.clear();
        FMapElements.clear();
        FLocalTypes.clear();
        FLocalNatTypes.clear();
    };
    clearTable();

    try {
        auto absent = std::make_shared<TAbsentCoverTexts>();
        InstallCoverTextProvider(*this, absent);
        TWorkbook workbook = LoadWorkbook(aFileName, WorkbookPassword());
        ReadTableSheet(workbook, *absent);
        if (!FShapefile.isEmpty())
            ReadMapElementsSheet(workbook);
        if (workbook.SheetCount() >= 5)
            ReadDeletedPlotsSheet(workbook);
    } catch (const std::exception &e) {
        // Half a project (covers missing from one species down, no map elements, some deleted
        // plots forgotten) would compute as if it were whole: the caller closes the project.
        const QString reason = ErrorText(e);
        clearTable();
        if (Hooks.ShowCounts)
            Hooks.ShowCounts(0, 0);
        throw EKorvalenError(reason);
    }

    // The state row shows the deleted plots.
    const int stateRow = FTableHeaderRows - 1;
    for (int c = 2 * P + 4; c < Vegtable.ColCount(); ++c) {
        TCellAttr &icon = Vegtable.EditAttr(c, stateRow);
        icon.ImageIndex = FDeletedPlots[ColToPlotIndex(c)] ? ImagePlotDeleted : ImagePlotInUse;
        icon.Alignment = 2;
    }

    if (Database)
        Database->LoadNationalTypes(*this);
    if (Hooks.ShowCounts)
        Hooks.ShowCounts(FPlots, FSpecies);
}

void TProjectState::ReadTableSheet(TWorkbook &workbook, TAbsentCoverTexts &absent)
{
    const int P = FParamCount;
    if (workbook.SheetCount() < 1)
        throw EKorvalenError(QStringLiteral("Geen correcte vegetatietabel voor KORVALEN v2!"));
    workbook.SetActiveSheet(1);
    const TSheet &sheet = workbook.Sheet(1);

    const int s = FindRowBelowMarker(sheet);
    const int H = s - 2;
    if (H > 255)
        throw EKorvalenError(QStringLiteral("%1 kopregels: meer dan 255").arg(H));
    if (H + P + 1 > 255)
        throw EKorvalenError(
            QStringLiteral("%1 kopregels en %2 standplaatsfactoren: meer dan 255 vaste rijen")
                .arg(H)
                .arg(P));
    const int m = FindLastIntegerColumn(sheet, s);
    if (m < 3)
        throw EKorvalenError(
            QStringLiteral("De eerste soort ('%1') heeft geen soortnummer.").arg(CellText(sheet, s, 1)));
    const int rowCount = sheet.RowCount();
    const int species = rowCount - s + 1;
    if (species < 0 || species > 65535)
        throw EKorvalenError(QStringLiteral("%1 soortregels: meer dan 65535").arg(species));

    // Every dimension is known and valid: only now does the state take them, all together.
    QStringList headers;
    for (int r = 1; r <= H; ++r)
        headers << CellText(sheet, r, 1);
    FZQHeaders = headers;
    FZQHeaderRows = uint8_t(H);
    FTableHeaderRows = uint8_t(H + P + 1);
    FPlots = uint32_t(m - 3);
    FSpecies = uint16_t(species);
    BuildTableHeaders();
    FData.Reset(FSpecies, FPlots);
    FDeletedPlots.assign(FPlots, false);
    absent = TAbsentCoverTexts(FSpecies);

    const int R = FTableHeaderRows;
    const int firstPlot = 2 * P + 4;
    for (uint32_t k = 1; k <= FPlots; ++k)
        for (int r = 1; r <= H; ++r)
            Vegtable.SetCells(2 * P + 3 + int(k), r - 1, CellText(sheet, r, int(k) + 2));

    for (int j = s; j <= rowCount; ++j) {
        const int g = R + j - s;
        Vegtable.SetCells(0, g, CellText(sheet, j, m));
        Vegtable.SetCells(1, g, QString::number(j - s));
        Vegtable.SetCells(2 * P + 2, g, CellText(sheet, j, 1));
        Vegtable.SetCells(2 * P + 3, g, CellText(sheet, j, m + 1));
    }

    TAbsentCoverTexts::TRuns zeros, empties;
    int shownPercent = -1;
    for (int j = s; j <= rowCount; ++j) {
        const int percent = int(qint64(j) * 100 / rowCount);
        if (percent != shownPercent)
            UI().setProgress(shownPercent = percent);
        const size_t species0 = size_t(j - s);
        const int g = R + j - s;
        const TSheet::TRowView cells = sheet.RowCells(j);
        zeros.clear();
        empties.clear();
        for (int c = 3; c <= m - 1; ++c) {
            const uint32_t plot = uint32_t(c - 3);
            const TPackedCell cell = size_t(c - 1) < cells.size() ? cells[size_t(c - 1)] : TPackedCell::Empty();
            const TCoverCell cover = ReadCoverCell(sheet, cell, j, c);
            switch (cover.Kind) {
            case TCoverCell::Empty:
                TAbsentCoverTexts::AddRun(empties, plot);
                break;
            case TCoverCell::Whole:
                if (cover.Value != 0)
                    FData.Set(species0, plot, uint8_t(cover.Value));
                if (!cover.Canonical)
                    Vegtable.SetCells(firstPlot + int(plot), g, cover.Text);
                else if (cover.Value == 0)
                    TAbsentCoverTexts::AddRun(zeros, plot);
                break;
            case TCoverCell::Other:
                Vegtable.SetCells(firstPlot + int(plot), g, cover.Text);
                break;
            }
        }
        TAbsentStretch stretch;
        if (TAbsentCoverTexts::MakeStretch(0, FPlots, zeros, empties, stretch))
            absent.SetRow(species0, {std::move(stretch)});
    }
    FData.ShrinkToFit();

    for (int c = firstPlot; c < Vegtable.ColCount(); ++c)
        Vegtable.SetColWidth(c, PlotColWidth);
}

void TProjectState::ReadMapElementsSheet(TWorkbook &workbook)
{
    if (workbook.SheetCount() < 2)
        throw EKorvalenError(QStringLiteral("De interne tabel bevat maar één sheet!"));
    workbook.SetActiveSheet(2);
    const TSheet &sheet = workbook.Sheet(2);
    FKeyField = CellText(sheet, 1, 1);
    for (int j = 2; j <= sheet.RowCount(); ++j) {
        const QString type = CellText(sheet, j, 2).trimmed();
        const QString coverText = CellText(sheet, j, 3);
        double cover = 0;
        if (!NumberFormat::ParseDouble(coverText, cover) || !std::isfinite(cover))
            throw EKorvalenError(QStringLiteral("Sheet 2, rij %1: '%2' is geen geldig getal").arg(j).arg(coverText));
        const QString name = CellText(sheet, j, 4).trimmed();
        const QString code = CellText(sheet, j, 5).trimmed();
        const QString dutch = CellText(sheet, j, 6).trimmed();
        int elementId = 0;
        if (NumberFormat::ParseInt(CellText(sheet, j, 1), elementId)) {
            TMapElement element;
            element.LocType = type;
            const int percent = NumberFormat::RoundHalfUp(cover);
            if (percent < 0 || percent > 255)
                throw EKorvalenError(
                    QStringLiteral("Sheet 2, rij %1: bedekking %2 ligt niet tussen 0 en 255").arg(j).arg(percent));
            element.CoverPerc = uint8_t(percent);
            element.LocTypeName = name;
            element.DORNTypeCode = CellText(sheet, j, 5);
            element.DORNTypeNameNED = CellText(sheet, j, 6);
            element.DornTypeNameWET = CellText(sheet, j, 7);
            double area = 0;
            if (!NumberFormat::ParseDouble(CellText(sheet, j, 9), area) || !std::isfinite(area))
                area = 0;
            element.Area = area;
            FMapElements[elementId].push_back(element);
        }
        if (!type.isEmpty() && !name.isEmpty() && FLocalTypes.count(type) == 0) {
            FLocalTypes[type] = name;
            FLocalNatTypes[type] = code + QStringLiteral(" - ") + dutch;
        }
    }
    if (FMapElements.empty())
        throw EKorvalenError(QStringLiteral("De interne tabel bevat geen informatie over de elementID's."));
}

void TProjectState::ReadDeletedPlotsSheet(TWorkbook &workbook)
{
    workbook.SetActiveSheet(5);
    const TSheet &sheet = workbook.Sheet(5);
    for (int r = 1; r <= sheet.RowCount(); ++r) {
        const QString text = CellText(sheet, r, 1);
        int k = 0;
        if (!NumberFormat::ParseInt(text, k))
            continue;
        if (k < 0 || uint32_t(k) >= FPlots)
            throw EKorvalenError(
                QStringLiteral("Sheet 5, rij %1: opname %2 bestaat niet (%3 opnamen)").arg(r).arg(k).arg(FPlots));
        FDeletedPlots[size_t(k)] = true;
    }
}

bool TProjectState::HoldsSavedChanges(const QString &aFileName)
{
    try {
        const TWorkbook workbook = LoadWorkbook(aFileName, WorkbookPassword());
        for (int sheet = 3; sheet <= std::min(workbook.SheetCount(), 5); ++sheet)
            if (workbook.Sheet(sheet).RowCount() > 0)
                return true;
    } catch (const std::exception &) {
    }
    return false;
}
