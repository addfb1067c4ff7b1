#pragma once
// A value map on six squares in a row (100 m each, 50 m between them) and one without a key,
// with types of known values and a legend of three classes: the page made for it, not shown.
// Square k has key k: 1 type A (6.0), 2 type B (4.0, a class bound), 3 no map elements, 4 type
// Z (0.0), 5 A at 19 % with X (no value), 6 A at 20 % with X.

#include "KorvalenMapPage.h"
#include "KorvalenProjectState.h"
#include "MapViewer.h"
#include "MapsFixture.h"
#include "RecordingInteraction.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <qgsvectorlayer.h>

namespace MapsFixture {

const QColor Red(230, 0, 0), Green(0, 170, 0), Blue(0, 0, 230);
constexpr double X0 = 150000, Y0 = 450000;

// Six squares in a row, 100 m each with 50 m between them, and one without a key.
struct TValueMapProject
{
    TValueMapProject()
    {
        TProjectState &s = State;
        s.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        s.FParamCount = uint8_t(s.FEcoParams.Count());
        s.FKeyField = QStringLiteral("ELMID"); // the shapefile writes it as "ElmID"
        s.FShapefile = Dir.filePath(QStringLiteral("vlakken.shp"));
        std::vector<TSquare> squares;
        for (int k = 1; k <= 6; ++k)
            squares.push_back({QString::number(k), Square(k).xMinimum(), Y0, 100});
        squares.push_back({QString(), X0 + 6 * 150, Y0, 100});
        WriteSquares(s.FShapefile, squares);

        auto type = [&s](const char *code, float v) {
            s.FVegtypeIndicators[QString::fromLatin1(code)].ValueAvg.assign(6, float(MissingValue));
            s.FVegtypeIndicators[QString::fromLatin1(code)].ValueAvg[0] = v;
        };
        type("A", 6.0f);
        type("B", 4.0f); // a class bound: belongs to 4 - 5
        type("Z", 0.0f); // zero is a value
        auto element = [](const char *code, uint8_t cover) {
            TMapElement e;
            e.LocType = QString::fromLatin1(code);
            e.CoverPerc = cover;
            e.LocTypeName = QStringLiteral("naam ") + e.LocType;
            return e;
        };
        s.FMapElements[1] = {element("A", 100)};
        s.FMapElements[2] = {element("B", 100)};
        // 3 has no map elements
        s.FMapElements[4] = {element("Z", 100)};
        s.FMapElements[5] = {element("A", 19), element("X", 81)};
        s.FMapElements[6] = {element("A", 20), element("X", 80)};

        WriteAvl(Dir.filePath(QStringLiteral("prog/Legenda/ph_h2onw.avl")),
                 {{0, 4, QStringLiteral("0 - 4"), Red},
                  {4, 5, QStringLiteral("4 - 5"), Green},
                  {5, 14, QStringLiteral("5 - 14"), Blue},
                  {-99999, -9000, QStringLiteral("No Data"), QColor(1, 2, 3)}});

        Window.resize(900, 600);
        TMapHost host;
        host.State = &State;
        host.ApplicationPath = Dir.filePath(QStringLiteral("prog")) + QLatin1Char('/');
        host.Window = &Window;
        host.ProjectName = [] { return QStringLiteral("P"); };
        host.ProjectsFolder = [this] { return Dir.path(); };
        host.SelectedMapTab = [this] { return Tab; };
        host.IsActivePage = [this] { return ActivePage; };
        host.DatabaseVersionText = [] { return QStringLiteral("databaseversie: 2024.1"); };
        Page = std::make_unique<TMapPage>(host, &Window);
        Page->Widget()->resize(900, 600);
    }

    // The window on the (offscreen) screen, so the canvas has its size, and the map built; the
    // view shows squares 1 to 6.
    void ShowPage()
    {
        auto *layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Page->Widget());
        Window.show();
        QCoreApplication::processEvents();
        Page->ShowMap(true);
        Page->Viewer().SetExtent(QgsRectangle(X0 - 20, Y0 - 20, X0 + 6 * 150, Y0 + 120));
    }

    static QgsRectangle Square(int key) { return QgsRectangle(X0 + (key - 1) * 150, Y0, X0 + (key - 1) * 150 + 100, Y0 + 100); }

    QgsVectorLayer *Layer(int i) { return Page->Viewer().VectorLayer(Page->GISLayers().value(i)); }

    TMapsFixture Maps;
    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    TProjectState State;
    QWidget Window;
    int Tab = 0;
    bool ActivePage = true; // the map page is the window's active page
    std::unique_ptr<TMapPage> Page;
};

} // namespace MapsFixture
