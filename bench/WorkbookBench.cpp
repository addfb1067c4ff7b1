// Speed and memory of the workbook layer on a project-sized sheet.
//
//   build/bench/bench_workbook                               all cases
//   build/bench/bench_workbook --benchmark_filter=ReadXlsx   only the xlsx reading
//
// The sheet: 3,000 rows x 2,000 columns = 6 million cells, small whole numbers as in a table of
// covers, with one decimal number in every 50. The files are written once into a temporary
// folder by a child process, so that the peak memory reported by the reading cases (ru_maxrss
// of this process) is that of reading, not of building the sheet. The goal for xlsx reading is
// at least 3 million cells per second on one core.

#include "BenchSupport.h"
#include "DelimitedText.h"
#include "Workbook.h"
#include "XlsxReader.h"
#include "XlsxWriter.h"
#include "ZipFixture.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

const int Rows = 3000;
const int Cols = 2000;

TWorkbook MakeWorkbook()
{
    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet(QStringLiteral("Tabel"));
    uint32_t state = 12345;
    for (int r = 1; r <= Rows; ++r) {
        std::vector<TPackedCell> row(size_t(Cols), TPackedCell::Empty());
        for (int c = 0; c < Cols; ++c) {
            state = state * 1664525u + 1013904223u;
            const uint32_t x = state >> 8;
            row[size_t(c)] = TPackedCell::Number(x % 50 == 0 ? double(x % 1000) / 8.0 : double(x % 10));
        }
        sheet.SetRowCells(r, std::move(row));
    }
    return workbook;
}

struct TFiles
{
    QTemporaryDir Dir;
    QString Xlsx;
    QString Text;
};

const TFiles &Files()
{
    static TFiles files;
    static bool made = false;
    if (!made) {
        files.Xlsx = files.Dir.filePath(QStringLiteral("tabel.xlsx"));
        files.Text = files.Dir.filePath(QStringLiteral("tabel.txt"));
        const pid_t child = fork();
        if (child == 0) {
            const TWorkbook workbook = MakeWorkbook();
            TXlsxWriter::WriteFile(workbook, files.Xlsx);
            TDelimitedText::WriteTabUtf8(workbook.Sheet(1), files.Text);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "could not write the benchmark files\n");
            std::exit(1);
        }
        made = true;
    }
    return files;
}

using BenchSupport::PeakMemory;

void CellRate(benchmark::State &state)
{
    state.counters["cells_per_s"] =
        benchmark::Counter(double(Rows) * Cols, benchmark::Counter::kIsIterationInvariantRate);
}

void ReadXlsx(benchmark::State &state)
{
    const QString path = Files().Xlsx;
    for (auto _ : state) {
        TWorkbook workbook = TXlsxReader::ReadFile(path);
        if (workbook.Sheet(1).RowCount() != Rows || workbook.Sheet(1).ColCount() != Cols)
            state.SkipWithError("sheet read with the wrong size");
        benchmark::DoNotOptimize(workbook);
    }
    CellRate(state);
    PeakMemory(state);
}
BENCHMARK(ReadXlsx)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadDelimitedText(benchmark::State &state)
{
    const QString path = Files().Text;
    for (auto _ : state) {
        TSheet sheet;
        TDelimitedText::Read(path, QLatin1Char('\t'), sheet);
        if (sheet.RowCount() != Rows || sheet.ColCount() != Cols)
            state.SkipWithError("sheet read with the wrong size");
        benchmark::DoNotOptimize(sheet);
    }
    CellRate(state);
    PeakMemory(state);
}
BENCHMARK(ReadDelimitedText)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing includes building nothing: the workbook is made before the timing.
void WriteXlsx(benchmark::State &state)
{
    const TWorkbook workbook = MakeWorkbook();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("uit.xlsx"));
    for (auto _ : state)
        TXlsxWriter::WriteFile(workbook, path);
    CellRate(state);
    PeakMemory(state);
}
BENCHMARK(WriteXlsx)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read-back that decides whether a written workbook counts as saved: every part inflated and
// parsed whole by expat, the rows, cells and text characters of the sheet counted. It comes on top
// of every save.
void CheckXlsx(benchmark::State &state)
{
    const QString path = Files().Xlsx;
    const TXlsxContents written{{Rows, qint64(Rows) * Cols}};
    for (auto _ : state) {
        const QString problem = TXlsxWriter::CheckPackage(path, written);
        if (!problem.isEmpty())
            state.SkipWithError(problem.toUtf8().constData());
    }
    CellRate(state);
}
BENCHMARK(CheckXlsx)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Cells far apart: 8 sheets of 20,000 rows, each row with a cell in the first and in the last
// column (16,384), and a cell in the last row (1,048,576). Read in a child process, so that its
// peak memory is that of this reading alone; the goal is memory that follows the 320,000 cells,
// not the 2.7 billion positions between them.
void ReadFarApartCells(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ver.xlsx"));
    const int sheets = 8, rows = 20000;
    {
        std::string workbookXml = "<workbook xmlns:r=\"r\"><sheets>";
        std::string rels = "<Relationships>";
        for (int s = 1; s <= sheets; ++s) {
            workbookXml += "<sheet name=\"S" + std::to_string(s) + "\" r:id=\"rId" + std::to_string(s) + "\"/>";
            rels += "<Relationship Id=\"rId" + std::to_string(s) + "\" Type=\"x/worksheet\" Target=\"worksheets/s.xml\"/>";
        }
        workbookXml += "</sheets></workbook>";
        rels += "</Relationships>";
        std::string sheet = "<worksheet><sheetData>";
        for (int r = 1; r <= rows; ++r)
            sheet += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r)
                     + "</v></c><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
        sheet += "<row r=\"1048576\"><c r=\"XFD1048576\"><v>9</v></c></row></sheetData></worksheet>";
        if (!WriteZip(path, {{"xl/workbook.xml", workbookXml}, {"xl/_rels/workbook.xml.rels", rels},
                             {"xl/worksheets/s.xml", sheet}})) {
            state.SkipWithError("could not write the workbook");
            return;
        }
    }
    double childPeakMB = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const TWorkbook workbook = TXlsxReader::ReadFile(path);
            std::_Exit(workbook.SheetCount() == sheets && workbook.Sheet(sheets).RowCount() == 1048576 ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the workbook was read wrongly");
        childPeakMB = double(usage.ru_maxrss) / 1024.0;
    }
    state.counters["child_peak_MB"] = childPeakMB;
    state.counters["cells"] = double(sheets) * (2 * rows + 1);
}
BENCHMARK(ReadFarApartCells)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
