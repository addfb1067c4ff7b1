// Saving the value layer of a real map as KML (and, for comparison, as a shapefile): the 417
// polygons of the Terhorst 1991 map, repeated side by side to 2,325 polygons, each with a value
// and so a legend colour. The time is that of the whole save after the dialog: reading the layer,
// the styles, writing, and reading the file back before it replaces anything.
//
//   build/bench/bench_layer_save
//
// Goal: 2,325 polygons to KML in at most 2 s.

#include "BenchSupport.h"
#include "LayerExport.h"
#include "ValueMapProject.h"
#include "WidgetBenchMain.h"

#include <benchmark/benchmark.h>

#include <qgsgeometry.h>
#include <qgsvectorlayer.h>

#include <memory>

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

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::RunWidgetBenchmarks(argc, argv, [] { TheMap.reset(); });
}
