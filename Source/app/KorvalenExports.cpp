/*
 * Turns the project state's vegetation table, computed plot indicators and statistics grids into
 * workbooks and text files, naming batch outputs after the batch table by replacing its ".csv"
 * ending. A grid export copies cells into a sheet shifted one column right and fills column 1 with
 * species numbers looked up by name. In a batch run with a class-bounds file it also adds ten
 * percentage columns and a total per species. The classes are counted before any cell is copied,
 * so bad bounds, a non-whole cover or a value outside the classes throw before anything is saved.
 * Plot values go either into one workbook or, in batch, into parts built on worker threads and
 * written as one delimited file.
 */
#include "KorvalenExports.h"

#include "DelimitedText.h"
#include "KorvalenCoverCheck.h"
#include "KorvalenError.h"
#include "NumberFormat.h"
#include "SafeSave.h"
#include "UserInteraction.h"
#include "WorkbookFile.h"
#include "WorkerPool.h"

#include <QDir>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// BatchOutput compares this without regard to case, and its length decides how much of the table
// name is cut off.
const QLatin1String CsvExtension(".csv");
// Looked for in the program folder; FindGroepenFile falls back to any file whose name differs from
// this only in case.
const QString GroepenFileName = QStringLiteral("Groepen.xlsx");
const QString ExcelFilter = QStringLiteral("Exceldocument (*.xlsx)");
const QString ExcelSuffix = QStringLiteral(".xlsx");
const QString SaveCaption = QStringLiteral("Opslaan als");

// The species statistics and the species list are laid out for this many site factors at least.
constexpr int SpeciesListFactors = 3;

// Fill colours of the class percentages, and the font colour that hides a 0.
constexpr uint32_t FillFrom75 = 0x008000;   // 0, 128, 0
constexpr uint32_t FillFrom50 = 0x33CC33;   // 51, 204, 51
constexpr uint32_t FillFrom25 = 0x66FF33;   // 102, 255, 51
// Besides being the palest fill, AddClassColumns uses this as the font colour of a 0, so the
// number blends into its cell.
constexpr uint32_t FillBelow25 = 0xCCFFCC;  // 204, 255, 204

// Replaces only the trailing ".csv", matched without regard to case: "D:/data/veg.CSV" with
// "_Indicatiewaarden.csv" gives "D:/data/veg_Indicatiewaarden.csv". Any other ending throws.
QString BatchOutput(const QString &table, const QString &replacement)
{
    if (!table.endsWith(CsvExtension, Qt::CaseInsensitive))
        throw EKorvalenError(
            QStringLiteral("De vegetatietabel '%1' eindigt niet op .csv").arg(table));
    return table.left(table.size() - CsvExtension.size()) + replacement;
}

// A cell's text as a spreadsheet reads it: a decimal number with "." becomes a number.
TCellValue CellValueOfText(const QString &text)
{
    // An empty grid cell stays empty in the sheet; TableWorkbook writes nothing for it.
    if (text.isEmpty())
        return TCellValue();
    double value = 0;
    // A parse that yields a non-finite value is kept as text, so only finite numbers reach the
    // sheet as numbers.
    if (NumberFormat::ParseDouble(text, value) && std::isfinite(value))
        return TCellValue::FromNumber(value);
    return TCellValue::FromText(text);
}

// A cell that shows an image counts as marked; a cell without attributes has none. TableWorkbook
// writes "x" for a marked cell.
bool CellHasImage(const TStringGrid &grid, int col, int row)
{
    const TCellAttr *attr = grid.Attr(col, row);
    return attr && attr->ImageIndex >= 0;
}

// Species list fields are joined by commas without quoting; only a field that would break the
// line (a comma, a quote, a line break in a name) is quoted, so every line keeps its twelve
// fields.
QString CsvField(const QString &text)
{
    // Example: a name a,b becomes "a,b" in quotes, and x"y becomes x""y in quotes; a plain name
    // passes unchanged.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Truncates toward zero: 2.9 gives "2" and -2.9 gives "-2". Used for the weights in the species
// list.
QString WholeNumberText(double value)
{
    return QString::number(qint64(std::trunc(value)));
}

} // namespace

// --- names and class bounds --------------------------------------------------------------------

const QStringList &BatchStatisticsCaptions()
{
    static const QStringList captions = {
        QStringLiteral("pH - H2O"),           QStringLiteral("Trofie - landelijk"),
        QStringLiteral("GVG - landelijk"),    QStringLiteral("GLG - hoogveen"),
        QStringLiteral("Saliniteit - Wadden"), QStringLiteral("Kwel - Hogere zandgronden"),
    };
    return captions;
}

QString BatchPlotValuesPath(const QString &table)
{
    return BatchOutput(table, QStringLiteral("_Indicatiewaarden.csv"));
}

QString BatchSpeciesValuesPath(const QString &table)
{
    return BatchOutput(table, QStringLiteral("_Indicatorwaarden_Soorten.csv"));
}

QString BatchStatisticsPath(const QString &table, const QString &caption)
{
    return BatchOutput(table, QStringLiteral("_Stats_") + caption + ExcelSuffix);
}

// An empty path means the current directory. The exact name is tried first; otherwise the files,
// hidden ones included, are scanned in name order and the first match without regard to case wins.
QString FindGroepenFile(const QString &applicationPath)
{
    const QDir folder(applicationPath.isEmpty() ? QStringLiteral(".") : applicationPath);
    if (QFileInfo(folder.filePath(GroepenFileName)).isFile())
        return folder.filePath(GroepenFileName);
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : files)
        if (name.compare(GroepenFileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return QString();
}

TClassBounds ReadClassBounds(const QString &fileName, const QString &sheetName)
{
    TClassBounds bounds;
    bounds.FileName = fileName;
    bounds.SheetName = sheetName;
    const TWorkbook workbook = LoadWorkbook(fileName);
    const int index = workbook.SheetIndex(sheetName);
    // A sheet index of 0 is taken to mean that no sheet has this name.
    if (index == 0)
        throw EKorvalenError(
            QStringLiteral("Het blad '%1' ontbreekt in '%2'").arg(sheetName, fileName));
    const TSheet &sheet = workbook.Sheet(index);
    // Bound has eleven slots, so column A, rows 1 to 11 (row k + 1, column 1), is read.
    for (int k = 0; k < int(bounds.Bound.size()); ++k) {
        double value = 0;
        bool ok = false;
        // A number cell is taken as it is. A text cell is parsed with "." as the decimal point, so
        // a typed "7.5" also counts. Any other kind of cell fails.
        switch (sheet.Kind(k + 1, 1)) {
        case TCellKind::Number:
            value = sheet.Number(k + 1, 1);
            ok = true;
            break;
        case TCellKind::Text:
            ok = NumberFormat::ParseDouble(sheet.Text(k + 1, 1), value);
            break;
        default:
            break;
        }
        if (!ok || !std::isfinite(value))
            throw EKorvalenError(QStringLiteral("Cel A%1 van blad '%2' in '%3' bevat geen getal ('%4')")
                                     .arg(k + 1)
                                     .arg(sheetName, fileName, sheet.CellText(k + 1, 1)));
        // The bounds must rise strictly. Equal neighbours fail as well, because !(value >
        // previous) holds for them.
        if (k > 0 && !(value > bounds.Bound[size_t(k - 1)]))
            throw EKorvalenError(
                QStringLiteral("De klassengrenzen in A1 tot en met A11 van blad '%1' in '%2' zijn niet oplopend")
                    .arg(sheetName, fileName));
        bounds.Bound[size_t(k)] = value;
    }
    return bounds;
}

// Searches from the top bound down and returns one past the first bound below x. With bounds 0,
// 10, ..., 100, x = 15 stops at bound 10 (index 1) and gives 2. Because the comparison is strict,
// x = 10 gives 1. x = 0 gives 0, and x = 150 gives 11.
uint8_t ClassOf(double x, const TClassBounds &bounds)
{
    for (int j = int(bounds.Bound.size()) - 1; j >= 0; --j)
        if (bounds.Bound[size_t(j)] < x)
            return uint8_t(j + 1);
    return 0;
}

// --- exports -----------------------------------------------------------------------------------

TKorvalenExports::TKorvalenExports(const TProjectState &state, TExportContext context)
    : FState(state), FContext(std::move(context))
{
}

QString TKorvalenExports::ExportTable(const TStringGrid &aGrid, int aStartCol, const QString &aGridName)
{
    // In batch, the tab caption names both the output file and the sheet of Groepen.xlsx whose
    // bounds are used.
    if (FState.FBatch.Active) {
        const QString caption = FContext.StatsSpeciesTabCaption;
        const QString file = BatchStatisticsPath(FState.FBatch.Vegtable, caption);
        ExportTableToWorkbook(aGrid, aStartCol, file, caption);
        return file;
    }
    // Example: project "Duin" and page " Statistiek soorten " propose "Duin- Statistiek soorten ".
    // A grid name containing "Plots" appends "-opnamen".
    QString name = FContext.Project + QLatin1Char('-') + FContext.ActivePageCaption;
    if (aGridName.contains(QLatin1String("Plots")))
        name += QStringLiteral("-opnamen");
    const QString proposed = FContext.SaveFolder.isEmpty() ? name : QDir(FContext.SaveFolder).filePath(name);
    const QString file = UI().chooseSaveFile(SaveCaption, proposed, ExcelFilter, ExcelSuffix);
    if (file.isEmpty())
        return QString();
    // Interactive exports pass no sheet name; TableWorkbook only groups in a batch run anyway.
    ExportTableToWorkbook(aGrid, aStartCol, file, QString());
    return file;
}

void TKorvalenExports::ExportTableToWorkbook(const TStringGrid &aGrid, int aStartCol,
                                             const QString &aFileName, const QString &aSheetName)
{
    // Set before the workbook is built so that CountClasses can name in its messages the file that
    // will not be written.
    FOutputName = aFileName;
    const TWorkbook workbook = TableWorkbook(aGrid, aStartCol, aSheetName);
    SaveWorkbook(workbook, aFileName);
}

TWorkbook TKorvalenExports::TableWorkbook(const TStringGrid &aGrid, int aStartCol, const QString &aSheetName)
{
    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet();
    // A negative start column is treated as 0.
    const int start = std::max(0, aStartCol);

    // The class grouping is read first: a broken "Groepen.xlsx" or a value outside its classes
    // must stop this export before anything is written.
    bool grouping = false;
    TClassBounds bounds;
    TClassCounters counters;
    if (FState.FBatch.Active) {
        // Without Groepen.xlsx the export simply has no class columns. With it, any failure while
        // reading the bounds throws.
        const QString groepen = FindGroepenFile(FContext.ApplicationPath);
        if (!groepen.isEmpty()) {
            bounds = ReadClassBounds(groepen, aSheetName);
            // The grid holds the statistics of the selected tab; its site factor is the one
            // whose plot values are classed.
            int factor = FContext.StatsSpeciesFactor >= 0 ? FContext.StatsSpeciesFactor : FState.StatsSpeciesTab;
            if (factor < 0 || factor >= FState.FParamCount)
                throw EKorvalenError(
                    QStringLiteral("Geen standplaatsfactor gekozen voor de klassen van blad '%1'").arg(aSheetName));
            // When TableWorkbook is called directly, without a file name, the messages name the
            // sheet instead.
            counters = CountClasses(bounds, factor, FOutputName.isEmpty() ? aSheetName : FOutputName);
            grouping = true;
        }
    }

    for (int r = 0; r < aGrid.RowCount(); ++r) {
        for (int c = start; c < aGrid.ColCount(); ++c) {
            // Sheet rows and columns count from 1. Grid column aStartCol lands in sheet column 2,
            // which leaves column 1 for AddSpeciesNumbers.
            const int col1 = c - start + 2;
            if (CellHasImage(aGrid, c, r)) {
                sheet.SetText(r + 1, col1, QStringLiteral("x"));
                continue;
            }
            const TCellValue value = CellValueOfText(aGrid.Cells(c, r));
            if (value.Kind != TCellKind::Empty)
                sheet.SetValue(r + 1, col1, value);
        }
    }
    // The last sheet column holding copied cells: 8 grid columns copied from start 2 end in column
    // 7. The value is 1 when nothing is copied.
    const int lastCopiedCol = std::max(1, aGrid.ColCount() - start + 1);

    // The class columns follow the copied ones directly. With 7 copied columns, the ten classes
    // take columns 8 to 17 and the total takes 18.
    if (grouping)
        AddClassColumns(sheet, lastCopiedCol + 1, bounds, counters);
    AddSpeciesNumbers(sheet);
    // Only the copied columns are autofitted; the class and total columns keep their width.
    for (int col = 1; col <= lastCopiedCol; ++col)
        sheet.AutofitColumn(col, 1.2);
    return workbook;
}

TKorvalenExports::TClassCounters TKorvalenExports::CountClasses(const TClassBounds &bounds, int factor,
                                                                const QString &outputName) const
{
    const int P = FState.FParamCount;
    const uint32_t plots = FState.FPlots;
    // The Vegtable row that holds this factor's value for each plot column.
    const int valueRow = FState.PlotValueRow(factor);

    // The values as the table shows them (one decimal, none for some factors) are classed, so a
    // class boundary means the same on screen and in the workbook. A plot without a value counts
    // in no class; a value of -1 is an ordinary value.
    std::vector<double> value(plots, 0);
    std::vector<bool> hasValue(plots, false);
    // The loop stops at the first plot whose column or value row lies outside the grid. That plot
    // and all later ones keep hasValue false and count in no class.
    for (uint32_t p = 0; p < plots; ++p) {
        const int col = FState.PlotColumn(p);
        if (col >= FState.Vegtable.ColCount() || valueRow >= FState.Vegtable.RowCount())
            break;
        double v = 0;
        const QString text = FState.Vegtable.Cells(col, valueRow);
        if (!text.isEmpty() && NumberFormat::ParseDouble(text, v)) {
            value[p] = v;
            hasValue[p] = true;
        }
    }

    TClassCounters counters;
    // The species name column at 2P + 2; with three factors this is column 8.
    const int nameCol = 2 * P + 2;
    for (int r = FState.FTableHeaderRows; r < FState.Vegtable.RowCount(); ++r) {
        const QString name = FState.Vegtable.Cells(nameCol, r);
        if (counters.count(name))
            continue; // the first row of a name decides
        int index = -1;
        // Column 1 holds the index into FData. A row without a valid index gets no counters, so
        // AddClassColumns leaves its class cells empty.
        if (!NumberFormat::ParseInt(FState.Vegtable.Cells(1, r), index) || index < 0
            || size_t(index) >= FState.FData.Species())
            continue;
        // A cover that is no whole number ("r", "+") has no amount to add to a class: the
        // shares would leave it out without a word, so the export stops at the first one in a
        // plot that is classed.
        int nonWhole = -1;
        QString nonWholeText;
        // Only written cells from the first plot column on are visited. The leftmost non-whole
        // cover among plots with a value is reported, whatever order the cells come in.
        FState.Vegtable.ForEachWrittenCell(r, FState.PlotColumn(0), [&](int col, const QString &text) {
            const uint32_t p = FState.ColToPlotIndex(col);
            if (p < plots && hasValue[p] && TNonWholeCovers::IsNonWhole(text)
                && (nonWhole < 0 || col < nonWhole)) {
                nonWhole = col;
                nonWholeText = text;
            }
        });
        if (nonWhole >= 0)
            throw EKorvalenError(
                QStringLiteral("De bedekking '%1' van %2 in opname '%3' is geen geheel getal en kan in "
                               "geen klasse worden geteld; '%4' is niet geschreven")
                    .arg(nonWholeText, name, FState.Vegtable.Cells(nonWhole, 0), outputName));

        // Index k - 1 holds class k.
        std::array<uint64_t, 10> sums{};
        const TCoverMatrix::TRow &row = FState.FData.Row(size_t(index));
        for (size_t n = 0; n < row.Plot.size(); ++n) {
            const uint32_t p = row.Plot[n];
            // Plots without a value and zero covers add nothing, so a species with no cover in any
            // valued plot gets all-zero sums.
            if (p >= plots || !hasValue[p] || row.Cover[n] == 0)
                continue;
            const uint8_t k = ClassOf(value[p], bounds);
            // ClassOf gives 0 at or below b0 and 11 above b10. Either ends the export, and the
            // message names the value as shown, the plot number from row 0, the range of the
            // bounds and the output.
            if (k < 1 || k > 10)
                throw EKorvalenError(
                    QStringLiteral("De waarde %1 van opname '%2' valt buiten de klassen %3 tot en met %4 "
                                   "van blad '%5' in '%6'; '%7' is niet geschreven")
                        .arg(FState.Vegtable.Cells(FState.PlotColumn(p), valueRow),
                             FState.Vegtable.Cells(FState.PlotColumn(p), 0),
                             TSheet::NumberText(bounds.Bound.front()),
                             TSheet::NumberText(bounds.Bound.back()), bounds.SheetName,
                             bounds.FileName, outputName));
            sums[size_t(k - 1)] += row.Cover[n];
        }
        // Stored even when every sum is zero; AddClassColumns then writes a total of 0 and 0
        // percent in each class.
        counters.emplace(name, sums);
    }
    return counters;
}

void TKorvalenExports::AddClassColumns(TSheet &sheet, int firstCol, const TClassBounds &bounds,
                                       const TClassCounters &counters) const
{
    // Headings are built from neighbouring bounds without decimals: bounds 0 and 10 give "0 - 10".
    // b10 appears only as the upper end of class 10.
    for (int k = 1; k <= 10; ++k)
        sheet.SetText(1, firstCol + k - 1,
                      NumberFormat::FormatFixed(bounds.Bound[size_t(k - 1)], 0) + QStringLiteral(" - ")
                          + NumberFormat::FormatFixed(bounds.Bound[size_t(k)], 0));
    const int totalCol = firstCol + 10;
    sheet.SetText(1, totalCol, QStringLiteral("Totaal"));

    const int rows = sheet.RowCount();
    for (int row = 2; row <= rows; ++row) {
        // A species is matched by the text of sheet column 2, the first copied grid column. A row
        // whose text is no counted name gets no class cells.
        const auto found = counters.find(sheet.Text(row, 2));
        if (found == counters.end())
            continue;
        const std::array<uint64_t, 10> &sums = found->second;
        uint64_t total = 0;
        for (uint64_t s : sums)
            total += s;
        sheet.SetNumber(row, totalCol, double(total));
        for (int k = 1; k <= 10; ++k) {
            // Each class is rounded half up on its own, so a row need not add up to 100: sums 1,
            // 1, 1 of 3 give 33 each, 99 in all.
            const int p = total == 0 ? 0
                                     : NumberFormat::RoundHalfUp(double(sums[size_t(k - 1)]) * 100.0 / double(total));
            TCellFormat format;
            format.HasFillColor = true;
            // 75 percent or more gets the darkest fill, then 50, then 25, and the palest fill
            // below 25.
            format.FillColor = p >= 75 ? FillFrom75 : p >= 50 ? FillFrom50 : p >= 25 ? FillFrom25 : FillBelow25;
            format.Alignment = THorizontalAlignment::Center;
            if (p == 0) {
                format.HasFontColor = true;
                format.FontColor = FillBelow25;
            }
            sheet.SetNumber(row, firstCol + k - 1, p);
            sheet.SetFormat(row, firstCol + k - 1, format);
        }
    }
}

void TKorvalenExports::AddSpeciesNumbers(TSheet &sheet) const
{
    // The same name column that CountClasses uses.
    const int nameCol = 2 * FState.FParamCount + 2;
    std::unordered_map<QString, int> numbers;
    for (int r = FState.FTableHeaderRows; r < FState.Vegtable.RowCount(); ++r) {
        const QString text = FState.Vegtable.Cells(0, r);
        if (text.isEmpty())
            continue;
        int number = 0;
        if (!NumberFormat::ParseInt(text, number))
            throw EKorvalenError(QStringLiteral("Het soortnummer '%1' van '%2' is geen geheel getal")
                                     .arg(text, FState.Vegtable.Cells(nameCol, r)));
        // For a repeated name, emplace keeps the number of its first row.
        numbers.emplace(FState.Vegtable.Cells(nameCol, r), number);
    }
    // The heading of column 1, which TableWorkbook left free.
    sheet.SetText(1, 1, QStringLiteral("Soortnummer"));
    const int rows = sheet.RowCount();
    for (int row = 2; row <= rows; ++row) {
        const auto found = numbers.find(sheet.Text(row, 2));
        if (found != numbers.end())
            sheet.SetNumber(row, 1, found->second);
    }
}

void TKorvalenExports::AddPlotValuesHeader(TSheet &sheet) const
{
    const int P = FState.FParamCount;
    // The label is taken from row 0 of the name column.
    sheet.SetText(1, 1, FState.Vegtable.Cells(2 * P + 2, 0));
    for (int i = 0; i < P; ++i)
        sheet.SetText(1, i + 2, FState.FEcoParams.Items(i).Caption);
}

int TKorvalenExports::AddPlotValueRows(TSheet &sheet, int row, uint32_t first, uint32_t last) const
{
    const int P = FState.FParamCount;
    // A row is put in whole: hundreds of thousands of plots, one cell at a time, would cost more
    // than writing them.
    for (uint32_t p = first; p < last; ++p) {
        // A plot's number is in row 0 of its column.
        const QString number = FState.Vegtable.Cells(FState.PlotColumn(p), 0);
        if (number.isEmpty())
            throw EKorvalenError(QStringLiteral("Opname %1 (kolom %2) heeft geen opnamenummer")
                                     .arg(p + 1)
                                     .arg(FState.PlotColumn(p)));
        // Plots of an additional table are marked "$" and are not reported.
        if (number.startsWith(QLatin1Char('$')))
            continue;
        // row counts only the rows written, so a "$" plot leaves no gap. When every plot is
        // skipped, the row passed in is returned.
        ++row;
        std::vector<TPackedCell> cells;
        cells.reserve(size_t(P) + 1);
        cells.push_back(sheet.PackText(number));
        // A plot with no computed indicators, or with fewer than P values, gets MissingValue in
        // the cells left over.
        const TIndicators *values = p < FState.FPlotIndicators.size() ? &FState.FPlotIndicators[p] : nullptr;
        for (int i = 0; i < P; ++i) {
            float v = float(MissingValue);
            if (values && size_t(i) < values->ValueAvg.size())
                v = values->ValueAvg[size_t(i)];
            // Other values are rounded half to even at two decimals; a missing value is written as
            // MissingValue itself.
            cells.push_back(TPackedCell::Number(IsMissing(v) ? double(MissingValue) : NumberFormat::RoundHalfEven(v, 2)));
        }
        sheet.SetRowCells(row, std::move(cells));
    }
    return row;
}

TWorkbook TKorvalenExports::PlotValuesWorkbook()
{
    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet();
    AddPlotValuesHeader(sheet);
    AddPlotValueRows(sheet, 1, 0, FState.FPlots);
    return workbook;
}

void TKorvalenExports::WritePlotValuesText(const QString &file) const
{
    // The sheet in parts of so many plots, each part made by one thread; the text writer puts
    // their rows one after the other, so the file is the one the whole sheet would give.
    constexpr uint32_t PlotsPerPart = 16384;
    const uint32_t plots = FState.FPlots;
    // Rounds up: 40000 plots give 3 parts, [0, 16384), [16384, 32768) and [32768, 40000). Zero
    // plots give one part that holds only the header.
    const uint32_t count = std::max<uint32_t>(1, (plots + PlotsPerPart - 1) / PlotsPerPart);
    std::vector<TSheet> parts(count);
    const auto makeParts = [&](uint32_t begin, uint32_t end) {
        for (uint32_t k = begin; k < end; ++k) {
            // Part 0 starts with the header in row 1. Every part numbers its own rows from 1, and
            // the writer appends the parts in order.
            int row = 0;
            if (k == 0) {
                AddPlotValuesHeader(parts[k]);
                row = 1;
            }
            AddPlotValueRows(parts[k], row, k * PlotsPerPart, std::min(plots, (k + 1) * PlotsPerPart));
        }
    };
    // A plot without a number fails its part; the pool reports the lowest failing part, so the
    // plot reported is the first one a single pass over the plots would meet.
    const int threads = count > 1 ? TWorkerPool::ThreadsFor(FState.Threads, int(count)) : 1;
    // The pool is used only when there is more than one part and ThreadsFor allows more than one
    // thread.
    if (threads > 1) {
        TWorkerPool pool(threads);
        pool.Run(count, 1, makeParts);
    } else {
        makeParts(0, count);
    }
    // The pointers are collected after every part is finished; parts is not resized afterwards, so
    // they stay valid.
    std::vector<const TSheet *> sheets;
    for (const TSheet &part : parts)
        sheets.push_back(&part);
    TDelimitedWriteOptions options;
    options.Threads = FState.Threads;
    TDelimitedText::Write(sheets, file, options);
}

QString TKorvalenExports::ExportIndicatorValuesPerPlot()
{
    if (FState.FBatch.Active) {
        // TAB-separated text, as the name's extension selects it.
        const QString file = BatchPlotValuesPath(FState.FKorvalenVegTable);
        FOutputName = file;
        WritePlotValuesText(file);
        return file;
    }
    const QString name = FContext.Project + QStringLiteral(" - Indicatiewaarden");
    const QString proposed = FContext.SaveFolder.isEmpty() ? name : QDir(FContext.SaveFolder).filePath(name);
    const QString file = UI().chooseSaveFile(SaveCaption, proposed, ExcelFilter, ExcelSuffix);
    if (file.isEmpty())
        return QString();
    FOutputName = file;
    SaveWorkbook(PlotValuesWorkbook(), file);
    return file;
}

QString TKorvalenExports::ExportSpeciesIndicatorValues()
{
    const int P = FState.FParamCount;
    // The species list has three fixed factor column groups, so fewer factors throw before
    // anything is written.
    if (P < SpeciesListFactors)
        throw EKorvalenError(QStringLiteral("De soortenlijst vraagt om minstens %1 standplaatsfactoren").arg(SpeciesListFactors));
    const QString file = BatchSpeciesValuesPath(FState.FBatch.Vegtable);
    FOutputName = file;

    QString text = QStringLiteral(
        "Soortnummer,Soortnaam,pH,pH_vast,pH_weegwaarde,Trofie,Trofie_vast,Trofie_weegwaarde,"
        "GVG,GVG_vast,GVG_weegwaarde,n\r\n");
    const int nameCol = 2 * P + 2;
    for (int r = FState.FTableHeaderRows; r < FState.Vegtable.RowCount(); ++r) {
        int index = -1;
        // A row whose column 1 is no integer, such as a header row, is skipped silently. An
        // integer outside FSpeciesIndicatorsOrig or FData throws.
        if (!NumberFormat::ParseInt(FState.Vegtable.Cells(1, r), index))
            continue;
        if (index < 0 || size_t(index) >= FState.FSpeciesIndicatorsOrig.size()
            || size_t(index) >= FState.FData.Species())
            throw EKorvalenError(QStringLiteral("Soortindex %1 in rij %2 ligt buiten de soortenlijst").arg(index).arg(r));
        // The fixed flags and weights come from the original species indicators; the values
        // themselves come from grid columns 2, 4 and 6.
        const TSpeciesIndicators &reference = FState.FSpeciesIndicatorsOrig[size_t(index)];
        QStringList fields;
        fields << CsvField(FState.Vegtable.Cells(0, r)) << CsvField(FState.Vegtable.Cells(nameCol, r));
        for (int i = 0; i < SpeciesListFactors; ++i) {
            const TIndicator &ind = reference.Indicators.at(size_t(i));
            fields << CsvField(FState.Vegtable.Cells(2 + 2 * i, r))
                   << QString::number(ind.Fixed ? 1 : 0) << WholeNumberText(ind.Weight);
        }
        // n is the number of plots in the species' cover row.
        fields << QString::number(FState.FData.Row(size_t(index)).Plot.size());
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }

    // Lines end in CRLF and the text is encoded as Windows-1252. When Qt has no such codec,
    // Latin-1 is used instead.
    QTextCodec *codec = QTextCodec::codecForName("Windows-1252");
    TSafeSave::SaveBytes(file, codec ? codec->fromUnicode(text) : text.toLatin1());
    return file;
}
