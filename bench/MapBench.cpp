// The value map on a large mapping: 100,000 generated square polygons with one to three map
// elements each (50 vegetation types), and the start-up of a batch run.
//
//   build/bench/bench_map                                   every case
//   build/bench/bench_map --benchmark_filter=ShowMap        the map only
//
// ShowMap_Build: ShowMap for a newly opened project (reading the shapefile, computing the polygon
// values, building the three layers and the legend). ShowMap_Render: the first full drawing of
// that map at 1200 x 800 pixels. ShowMap_TabSwitch: another site factor's map, as a click on its
// tab gives it (a rebuild that keeps the view) with its drawing; ShowMap_TabSwitchRebuild is its
// rebuild alone, so that the drawing is the difference of the two. ShowMap_PanPanPan: three pans
// in quick succession until the last view is drawn (see there). BatchStartup: the program
// started for a batch run on the demo table until it exits; it fails when the process maps a
// QGIS or GDAL library.
//
// The drawing uses the free cores of the machine: on a loaded machine compare the figures of
// runs made in turn, and count instructions with callgrind besides.

#include "BenchSupport.h"
#include "KorvalenMapPage.h"
#include "KorvalenProjectState.h"
#include "MapViewer.h"
#include "MapsFixture.h"
#include "RecordingInteraction.h"
#include "WidgetBenchMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <qgsmapcanvas.h>
#include <qgsmaprenderersequentialjob.h>

#include <memory>
#include <random>

using namespace MapsFixture;

namespace {

constexpr int Polygons = 100000;
constexpr int Types = 50;

// The mapping, made once per process.
struct TBigMap
{
    TBigMap()
    {
        TProjectState &s = State;
        s.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        s.FParamCount = uint8_t(s.FEcoParams.Count());
        s.FKeyField = QStringLiteral("ElmID");
        s.FShapefile = Dir.filePath(QStringLiteral("vlakken.shp"));
        std::vector<TSquare> squares;
        const int side = 317;
        for (int k = 0; k < Polygons; ++k)
            squares.push_back({QString::number(k + 1), 150000.0 + (k % side) * 20, 450000.0 + (k / side) * 20, 18});
        WriteSquares(s.FShapefile, squares);

        std::mt19937 random(7);
        for (int t = 0; t < Types; ++t) {
            TIndicators &values = s.FVegtypeIndicators[QStringLiteral("T%1").arg(t)];
            for (int i = 0; i < 6; ++i)
                values.ValueAvg.push_back(t % 7 == 0 ? float(MissingValue) : float(3 + (t * 7 + i * 13) % 60 / 10.0));
        }
        for (int k = 1; k <= Polygons; ++k) {
            const int elements = 1 + int(random() % 3);
            std::vector<TMapElement> list;
            int left = 100;
            for (int e = 0; e < elements; ++e) {
                TMapElement element;
                element.LocType = QStringLiteral("T%1").arg(random() % Types);
                element.LocTypeName = QStringLiteral("Type ") + element.LocType;
                element.CoverPerc = uint8_t(e + 1 == elements ? left : 1 + random() % uint32_t(left - 1));
                left -= element.CoverPerc;
                list.push_back(element);
                if (left <= 1)
                    break;
            }
            s.FMapElements[k] = list;
        }
        // A legend of ten classes for every terrestrial factor.
        std::vector<TAvlClass> classes;
        for (int c = 0; c < 10; ++c)
            classes.push_back({3.0 + c * 0.6, 3.6 + c * 0.6, QStringLiteral("klasse %1").arg(c),
                               QColor::fromHsv(c * 30, 200, 220)});
        classes.push_back({-99999, -9000, QStringLiteral("No Data"), Qt::black});
        for (const char *file : {"ph_h2onw.avl", "trofie_nw.avl", "gvg_hydro.avl"})
            WriteAvl(Dir.filePath(QStringLiteral("prog/legenda/")) + QString::fromLatin1(file), classes);

        Window.resize(1200, 800);
        TMapHost host;
        host.State = &State;
        host.ApplicationPath = Dir.filePath(QStringLiteral("prog")) + QLatin1Char('/');
        host.Window = &Window;
        host.SelectedMapTab = [this] { return Tab; };
        Page = std::make_unique<TMapPage>(host, &Window);
        Page->Widget()->resize(1200, 800);
    }

    double RenderMs()
    {
        QElapsedTimer timer;
        timer.start();
        Render(Page->Viewer(), QSize(1200, 800));
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // QGIS brought up as the program brings it up, before anything of it is made.
    TMapsFixture Maps;
    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    TProjectState State;
    QWidget Window;
    int Tab = 0;
    std::unique_ptr<TMapPage> Page;
};

// Made on first use, gone before the application object.
std::unique_ptr<TBigMap> TheBigMap;

TBigMap &BigMap()
{
    if (!TheBigMap)
        TheBigMap = std::make_unique<TBigMap>();
    return *TheBigMap;
}

void ShowMap_Build(benchmark::State &state)
{
    TBigMap &map = BigMap();
    for (auto _ : state) {
        map.Page->RemoveAllLayers();
        map.Page->ShowMap(true);
    }
    BenchSupport::PeakMemory(state);
}
BENCHMARK(ShowMap_Build)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void ShowMap_Render(benchmark::State &state)
{
    TBigMap &map = BigMap();
    map.Page->RemoveAllLayers();
    map.Page->ShowMap(true);
    for (auto _ : state) {
        const double ms = map.RenderMs();
        state.SetIterationTime(ms / 1000);
    }
    BenchSupport::PeakMemory(state);
}
BENCHMARK(ShowMap_Render)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void ShowMap_TabSwitch(benchmark::State &state)
{
    TBigMap &map = BigMap();
    map.Page->ShowMap(true);
    for (auto _ : state) {
        map.Tab = (map.Tab + 1) % 3;
        map.Page->ShowMap(true);
        map.RenderMs();
    }
    BenchSupport::PeakMemory(state);
}
BENCHMARK(ShowMap_TabSwitch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void ShowMap_TabSwitchRebuild(benchmark::State &state)
{
    TBigMap &map = BigMap();
    map.Page->ShowMap(true);
    for (auto _ : state) {
        map.Tab = (map.Tab + 1) % 3;
        map.Page->ShowMap(true);
    }
    BenchSupport::PeakMemory(state);
}
BENCHMARK(ShowMap_TabSwitchRebuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Pan, pan, pan: three views of the shown map asked `pause_ms` apart on the page's map (the page
// `width` x `height` pixels, the map the part of it beside the legend and the list), each one
// stopping the drawing of the one before, as a user who drags the map three times asks them;
// the time from the first pan until the last view is drawn. A drawing that does not stop holds
// up the next: the canvas waits for the drawing it stops before it starts the new one. Pans 150
// ms apart come late in a drawing here, while its polygons are drawn in bands (the part that
// ignored a stop before). Counter last_ms: from the last pan; map_width, map_height: the map's
// size in pixels.
void ShowMap_PanPanPan(benchmark::State &state)
{
    TBigMap &map = BigMap();
    map.Window.resize(int(state.range(1)), int(state.range(2)));
    map.Page->Widget()->resize(map.Window.size());
    map.Window.show();
    QCoreApplication::processEvents();
    map.Page->RemoveAllLayers();
    map.Page->ShowMap(true);
    QgsMapCanvas *canvas = map.Page->Viewer().Canvas();
    // Drawings started, and the latest one that was started when a drawing ended: the view asked
    // last is drawn once a drawing started after it has ended and no other started since.
    int started = 0, ended = -1;
    const QMetaObject::Connection starts =
        QObject::connect(canvas, &QgsMapCanvas::renderStarting, canvas, [&started] { ++started; });
    const QMetaObject::Connection ends =
        QObject::connect(canvas, &QgsMapCanvas::mapCanvasRefreshed, canvas, [&started, &ended] { ended = started; });
    const auto waitUntilDrawn = [&started, &ended](int asked) {
        while (started <= asked || ended != started)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    };
    canvas->refresh();
    waitUntilDrawn(started);
    double lastMs = 0;
    // Right, left, and back to where it started, so that every round draws the same views.
    const QgsRectangle home = canvas->extent();
    const double step = home.width() / 10;
    for (auto _ : state) {
        QElapsedTimer timer, last;
        timer.start();
        int asked = 0;
        for (const double shift : {step, -step, 0.0}) {
            asked = started;
            last.start();
            canvas->setExtent(QgsRectangle(home.xMinimum() + shift, home.yMinimum() + shift / 2,
                                           home.xMaximum() + shift, home.yMaximum() + shift / 2));
            canvas->refresh();
            if (shift != 0) {
                QElapsedTimer pause;
                pause.start();
                while (pause.elapsed() < state.range(0))
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            }
        }
        waitUntilDrawn(asked);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        lastMs += double(last.nsecsElapsed()) / 1e6;
    }
    state.counters["last_ms"] = lastMs / double(state.iterations());
    state.counters["map_width"] = canvas->width();
    state.counters["map_height"] = canvas->height();
    QObject::disconnect(starts);
    QObject::disconnect(ends);
    BenchSupport::PeakMemory(state);
}
BENCHMARK(ShowMap_PanPanPan)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime()
    ->ArgNames({"pause_ms", "width", "height"})
    ->Args({120, 1200, 800})
    ->Args({150, 1200, 800})
    ->Args({150, 2000, 2000});

// The program on a copy of the demo table (300 plots).
void BatchStartup(benchmark::State &state)
{
    const QString program = QStringLiteral(KORVALEN_BIN_DIR "/korvalen");
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("tabel.csv"));
    QFile::copy(QStringLiteral(KORVALEN_DEMO_DIR "/vegetatietabel_demo.csv"), table);
    bool gisLoaded = false;
    for (auto _ : state) {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        run.setProcessEnvironment(env);
        run.start(program, {table, QStringLiteral("2")});
        run.waitForFinished(60000);
        // The dynamic linker names every library it opens, the ones opened with dlopen too.
        const QByteArray log = run.readAllStandardError();
        gisLoaded = gisLoaded || log.contains("libqgis") || log.contains("libgdal");
    }
    if (gisLoaded)
        state.SkipWithError("a batch run loaded QGIS or GDAL");
    state.counters["gis_loaded"] = gisLoaded ? 1 : 0;
}
BENCHMARK(BatchStartup)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::RunWidgetBenchmarks(argc, argv, [] { TheBigMap.reset(); });
}
