// Saving the value layer of a real map as KML (and, for comparison, as a shapefile): the 417
// polygons of the Terhorst 1991 map, repeated side by side to 2,325 polygons, each with a value
// and so a legend colour. The time is that of the whole save after the dialog: reading the layer,
// the styles, writing, and reading the file back before it replaces anything.
//
//   build/bench/bench_layer_save
//
// Goal: 2,325 polygons to KML in at most 2 s.
//
// Large maps (SaveLarge_*): 10,000 and 50,000 polygons of 200 vertices, made as they are handed
// over, written as shapefile, GeoPackage and KML by the writer every save goes through, and read
// back. Each save's peak (peak_MB: the process's highest resident memory while it runs; save_MB:
// how far that lies above what the process held before) and its time, beside the time of the
// same write without its read-back (write_ms): the same features to the same writer, whose
// finished file is then handed to the read-back as an empty one, so that the save stops there.
// Goal: the peak grows by less than 15 MB from 10,000 to 50,000 polygons, and the save takes at
// most 1.2 times the write without its read-back (save_per_write).

#include "BenchSupport.h"
#include "KorvalenError.h"
#include "LayerExport.h"
#include "OgrVectorWriter.h"
#include "ReadBackOpener.h"
#include "ValueMapProject.h"
#include "WidgetBenchMain.h"

#include <benchmark/benchmark.h>

#include <qgsgeometry.h>
#include <qgsvectorlayer.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

using namespace MapsFixture;

namespace {

constexpr int Polygons = 2325;
constexpr int Types = 50;

// The project of the value map tests, its polygons replaced by the real ones.
struct TRealMap : TValueMapProject
{
    TRealMap()
    {
        TProjectState &s = State;
        // The real polygons, copy after copy, each copy 2 km east of the one before.
        auto real = KorvalenMaps().OpenVector(QStringLiteral(KORVALEN_TERHORST_DIR "/vlakken.shp"));
        TVectorWriterSetup setup;
        setup.Path = s.FShapefile;
        setup.Geometry = TVectorGeometry::MultiPolygon;
        setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
        auto writer = KorvalenMaps().CreateVector(setup);
        TVectorFeature shape;
        for (int key = 1, copy = 0; key <= Polygons; ++copy) {
            real->Rewind();
            while (key <= Polygons && real->Next(shape)) {
                QgsGeometry geometry;
                geometry.fromWkb(shape.Wkb);
                geometry.translate(copy * 2000.0, 0);
                writer->Add(TVectorFeature{-1, {QVariant(key++)}, geometry.asWkb(), 0, QString()});
            }
        }
        writer->Commit();

        // Fifty types, one in seven without value, over a legend of ten classes.
        s.FVegtypeIndicators.clear();
        for (int t = 0; t < Types; ++t) {
            TIndicators &values = s.FVegtypeIndicators[QStringLiteral("T%1").arg(t)];
            for (int i = 0; i < 6; ++i)
                values.ValueAvg.push_back(t % 7 == 0 ? float(MissingValue) : float(3 + (t * 7 + i * 13) % 60 / 10.0));
        }
        s.FMapElements.clear();
        for (int key = 1; key <= Polygons; ++key) {
            TMapElement element;
            element.LocType = QStringLiteral("T%1").arg(key % Types);
            element.CoverPerc = 100;
            s.FMapElements[key] = {element};
        }
        std::vector<TAvlClass> classes;
        for (int c = 0; c < 10; ++c)
            classes.push_back({3.0 + c * 0.6, 3.6 + c * 0.6, QStringLiteral("klasse %1").arg(c),
                               QColor::fromHsv(c * 30, 200, 220)});
        WriteAvl(Dir.filePath(QStringLiteral("prog/Legenda/ph_h2onw.avl")), classes);
        Page->ShowMap(true);
    }
};

std::unique_ptr<TRealMap> TheMap;

TRealMap &Map()
{
    if (!TheMap)
        TheMap = std::make_unique<TRealMap>();
    return *TheMap;
}

void SaveLayer(benchmark::State &state, TLayerFileFormat format, const char *file)
{
    TRealMap &map = Map();
    QgsVectorLayer &layer = *map.Layer(0);
    if (layer.featureCount() != Polygons)
        state.SkipWithError("the value layer does not hold every polygon");
    const QString path = map.Dir.filePath(QString::fromLatin1(file));
    for (auto _ : state)
        WriteVectorLayer(layer, path, format);
    state.counters["polygons"] = double(layer.featureCount());
    BenchSupport::PeakMemory(state);
}

void SaveLayer_Kml(benchmark::State &state) { SaveLayer(state, TLayerFileFormat::Kml, "kaart.kml"); }
BENCHMARK(SaveLayer_Kml)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void SaveLayer_Shapefile(benchmark::State &state) { SaveLayer(state, TLayerFileFormat::Shapefile, "kaart.shp"); }
BENCHMARK(SaveLayer_Shapefile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// --- large maps --------------------------------------------------------------------------------

using TClock = std::chrono::steady_clock;

// The process's resident memory now and its highest since the last reset, in MB (Linux).
double StatusMB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// Starts a new highest resident memory from what the process holds now.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

// Hands the read-back an empty file in place of the finished one: the save stops as soon as the
// file is written.
class TEmptyReadBack : public IReadBackOpener
{
public:
    GDALDataset *OpenDataset(const QString &, const char *const *) override
    {
        GDALDriver *memory = GetGDALDriverManager()->GetDriverByName("Memory");
        return memory ? memory->Create("", 0, 0, 0, GDT_Unknown, nullptr) : nullptr;
    }
    std::unique_ptr<QIODevice> OpenFile(const QString &) override
    {
        auto empty = std::make_unique<QBuffer>();
        empty->open(QIODevice::ReadOnly);
        return empty;
    }
};

constexpr int RingVertices = 200;

// Polygon number n of a large map as ISO WKB: a ring of 200 vertices round a centre on a 100 m
// grid in RD New, closed.
QByteArray LargePolygon(int n)
{
    static const std::vector<std::pair<double, double>> ring = [] {
        std::vector<std::pair<double, double>> r;
        for (int v = 0; v < RingVertices - 1; ++v) {
            const double a = 2 * M_PI * v / (RingVertices - 1);
            const double radius = 40 + 5 * std::sin(7 * a);
            r.emplace_back(radius * std::cos(a), radius * std::sin(a));
        }
        r.push_back(r.front());
        return r;
    }();
    const double cx = 120000.123 + 100.0 * (n % 500), cy = 420000.456 + 100.0 * (n / 500);
    QByteArray wkb(1 + 4 + 4 + 4 + RingVertices * 16, Qt::Uninitialized);
    char *p = wkb.data();
    const auto put32 = [&p](quint32 v) { std::memcpy(p, &v, 4); p += 4; };
    const auto putD = [&p](double v) { std::memcpy(p, &v, 8); p += 8; };
    *p++ = 1; // little endian
    put32(3);
    put32(1);
    put32(RingVertices);
    for (const auto &[dx, dy] : ring) {
        putD(cx + dx);
        putD(cy + dy);
    }
    return wkb;
}

// Writes the polygons of a large map through opener: the seconds it took, and whether it was saved.
std::pair<double, bool> WriteLarge(const TVectorWriterSetup &setup, int polygons, IReadBackOpener &opener)
{
    const bool kml = setup.Driver == QLatin1String("KML");
    const TClock::time_point start = TClock::now();
    bool saved = true;
    try {
        auto writer = CreateVectorWriter(setup, opener);
        TVectorFeature feature;
        for (int n = 0; n < polygons; ++n) {
            feature.Attributes = {QVariant(n + 1)};
            feature.Wkb = LargePolygon(n);
            if (kml)
                feature.Style = QStringLiteral("BRUSH(fc:#%1c0c0ff);PEN(c:#000000ff,w:1px)").arg(n % 10 * 20 + 16, 2, 16);
            writer->Add(feature);
        }
        writer->Commit();
    } catch (const EKorvalenError &) {
        saved = false;
    }
    return {std::chrono::duration<double>(TClock::now() - start).count(), saved};
}

void SaveLarge(benchmark::State &state, const char *driver, const char *file)
{
    TMapsFixture maps;
    const int polygons = int(state.range(0));
    QTemporaryDir dir;
    TVectorWriterSetup setup;
    setup.Path = dir.filePath(QString::fromLatin1(file));
    setup.Driver = QString::fromLatin1(driver);
    setup.Geometry = TVectorGeometry::Polygon;
    setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
    TEmptyReadBack empty;
    double peak = 0, above = 0, total = 0, write = 0;
    for (auto _ : state) {
        // What earlier saves freed goes back to the system first: the peak is this save's own.
        malloc_trim(0);
        const double before = StatusMB("VmRSS");
        if (!ResetPeak())
            state.SkipWithError("cannot reset the peak memory");
        const auto [seconds, saved] = WriteLarge(setup, polygons, DiskReadBackOpener());
        if (!saved)
            state.SkipWithError("the save failed");
        total += seconds;
        peak = std::max(peak, StatusMB("VmHWM"));
        above = std::max(above, StatusMB("VmHWM") - before);
        state.PauseTiming();
        write += WriteLarge(setup, polygons, empty).first;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["polygons"] = polygons;
    state.counters["peak_MB"] = peak;
    state.counters["save_MB"] = above;
    state.counters["write_ms"] = 1000 * write / n;
    state.counters["save_per_write"] = total / write;
}

void SaveLarge_Shapefile(benchmark::State &state) { SaveLarge(state, "ESRI Shapefile", "groot.shp"); }
BENCHMARK(SaveLarge_Shapefile)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void SaveLarge_GeoPackage(benchmark::State &state) { SaveLarge(state, "GPKG", "groot.gpkg"); }
BENCHMARK(SaveLarge_GeoPackage)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void SaveLarge_Kml(benchmark::State &state) { SaveLarge(state, "KML", "groot.kml"); }
BENCHMARK(SaveLarge_Kml)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::RunWidgetBenchmarks(argc, argv, [] { TheMap.reset(); });
}
