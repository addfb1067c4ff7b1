// The map comparison on large result maps: two generated QVX-tool maps of 20,000 polygons each
// over 5 km x 5 km, compared at a grid of 5 m (1,000,000 candidate cells).
//
//   build/bench/bench_compare                                      every case
//   build/bench/bench_compare --benchmark_filter=CalcDifference    the target alone (its own peak)
//
// CalcDifference_5km_5m: "Bereken verschil" in the difference window, from the press of the button
// until "Verschilkaart" holds every cell (both maps read, the grid scanned, the layer made; the
// first drawing comes after). Target: at most 3 s, peak memory at most 1 GB.
// Scan_5km_5m: the scan alone on maps already read. Piece_500m_Candidates and
// Piece_500m_EveryMetre: a 500 m x 500 m piece of the same maps, by the candidate cells and by the
// plain walk over every whole metre with the event loop run at each (the two must find
// the same cells).

#include "BenchSupport.h"
#include "ComparisonMap.h"
#include "DifferenceLayer.h"
#include "DifferenceScan.h"
#include "KorvalenCompareMapsCalc.h"
#include "KorvalenMapsImpl.h"
#include "QvxFixture.h"
#include "RecordingInteraction.h"
#include "WidgetBenchMain.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <qgsvectorlayer.h>

#include <memory>
#include <random>

using namespace QvxFixture;

namespace {

const double X0 = 150000, Y0 = 450000;

// nx x ny quadrilaterals over the rectangle, their inner corners moved by up to a fifth of a
// side, every factor valued but one polygon in ten without pH.
std::vector<TQvxPolygon> Tessellation(double width, double height, int nx, int ny, unsigned seed)
{
    std::mt19937 random(seed);
    const double dx = width / nx, dy = height / ny;
    auto shift = [&random](double side) { return (int(random() % 41) - 20) / 100.0 * side; };
    std::vector<std::vector<QPointF>> corner(size_t(nx + 1), std::vector<QPointF>(size_t(ny + 1)));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            corner[size_t(i)][size_t(j)] = QPointF(X0 + i * dx + (i % nx ? shift(dx) : 0),
                                                  Y0 + j * dy + (j % ny ? shift(dy) : 0));
    std::vector<TQvxPolygon> polygons;
    polygons.reserve(size_t(nx * ny));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            TQvxPolygon p;
            p.Rings << TRing{corner[size_t(i)][size_t(j)], corner[size_t(i)][size_t(j + 1)],
                             corner[size_t(i + 1)][size_t(j + 1)], corner[size_t(i + 1)][size_t(j)]};
            p.LocType = QStringLiteral("T%1").arg(random() % 60);
            p.LocTypeName = QStringLiteral("Lokaal type ") + p.LocType;
            p.LanType = QStringLiteral("%1A%2").arg(random() % 40).arg(random() % 9);
            p.LanTypeName = QStringLiteral("Landelijk type ") + p.LanType;
            for (size_t f = 0; f < 6; ++f)
                p.Values[f] = (random() % 1000) / 100.0 + f * 10;
            if (random() % 10 == 0)
                p.Values[0] = MissingValue;
            polygons.push_back(p);
        }
    return polygons;
}

struct TMaps
{
    TMaps()
    {
        SetKorvalenMaps(&KorvalenMapsImplementation());
        EnsureQgis();
        Left = Dir.filePath(QStringLiteral("links.shp"));
        Right = Dir.filePath(QStringLiteral("rechts.shp"));
        WriteQvx(Left, Tessellation(5000, 5000, 100, 200, 1));   // 50 x 25 m
        WriteQvx(Right, Tessellation(5000, 5000, 200, 100, 2));  // 25 x 50 m
        PieceLeft = Dir.filePath(QStringLiteral("stuk_links.shp"));
        PieceRight = Dir.filePath(QStringLiteral("stuk_rechts.shp"));
        WriteQvx(PieceLeft, Tessellation(500, 500, 10, 20, 3));
        WriteQvx(PieceRight, Tessellation(500, 500, 20, 10, 4));
    }

    QTemporaryDir Dir;
    QString Left, Right, PieceLeft, PieceRight;
};

std::unique_ptr<TMaps> TheMaps;

TMaps &Maps()
{
    if (!TheMaps)
        TheMaps = std::make_unique<TMaps>();
    return *TheMaps;
}

// The recorder, with the event loop run where the program lets it run.
class TPumpingInteraction : public TRecordingInteraction
{
public:
    void processEvents() override
    {
        TRecordingInteraction::processEvents();
        QCoreApplication::processEvents();
    }
};

void CalcDifference_5km_5m(benchmark::State &state)
{
    TMaps &maps = Maps();
    TPumpingInteraction ui;
    TScopedInteraction scope(ui);
    QWidget owner;
    QStringList files{maps.Left, maps.Right};
    TCompareHost host;
    host.Window = &owner;
    host.ApplicationPath = QStringLiteral(KORVALEN_BIN_DIR "/");
    host.ShapefilesForComparison = &files;
    auto *form = new TformKorvalenCompareMapsCalc(host);
    form->SetMode(TCompareModes::cmCalculate);
    form->FormShow();
    form->cmxGridSize->setCurrentIndex(1); // 5 x 5m
    long long cells = 0;
    for (auto _ : state) {
        form->CalcDifference();
        cells = form->DifferenceLayer() ? form->DifferenceLayer()->featureCount() : 0;
    }
    state.counters["cells"] = double(cells);
    state.counters["events"] = ui.Count(QStringLiteral("events"));
    BenchSupport::PeakMemory(state);
    delete form;
}
BENCHMARK(CalcDifference_5km_5m)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The scan alone on two maps already read.
void ScanOnly(benchmark::State &state, const QString &leftFile, const QString &rightFile)
{
    const auto left = TComparisonMap::Load(leftFile, FactorFields);
    const auto right = TComparisonMap::Load(rightFile, FactorFields);
    size_t cells = 0;
    for (auto _ : state) {
        TDifferenceScan scan(*left, *right, 5);
        scan.Run();
        cells = scan.Cells.size();
    }
    state.counters["cells"] = double(cells);
    BenchSupport::PeakMemory(state);
}

void Scan_5km_5m(benchmark::State &state)
{
    ScanOnly(state, Maps().Left, Maps().Right);
}
BENCHMARK(Scan_5km_5m)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void Load_5km(benchmark::State &state)
{
    TMaps &maps = Maps();
    for (auto _ : state) {
        const auto left = TComparisonMap::Load(maps.Left, FactorFields);
        benchmark::DoNotOptimize(left->Count());
    }
}
BENCHMARK(Load_5km)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void Piece_500m_Candidates(benchmark::State &state)
{
    ScanOnly(state, Maps().PieceLeft, Maps().PieceRight);
}
BENCHMARK(Piece_500m_Candidates)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void Piece_500m_EveryMetre(benchmark::State &state)
{
    TMaps &maps = Maps();
    const auto left = TComparisonMap::Load(maps.PieceLeft, FactorFields);
    const auto right = TComparisonMap::Load(maps.PieceRight, FactorFields);
    TDifferenceScan fast(*left, *right, 5);
    fast.Run();
    size_t cells = 0;
    bool same = true;
    for (auto _ : state) {
        const auto literal = LiteralDifferenceScan(*left, *right, 5, true);
        cells = literal.size();
        same = literal.size() == fast.Cells.size();
        for (size_t i = 0; same && i < literal.size(); ++i)
            same = literal[i].X == fast.Cells[i].X && literal[i].Y == fast.Cells[i].Y
                   && literal[i].Left == fast.Cells[i].Left && literal[i].Right == fast.Cells[i].Right;
    }
    if (!same)
        state.SkipWithError("the candidate cells differ from the walk over every metre");
    state.counters["cells"] = double(cells);
}
BENCHMARK(Piece_500m_EveryMetre)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::RunWidgetBenchmarks(argc, argv, [] { TheMaps.reset(); });
}
