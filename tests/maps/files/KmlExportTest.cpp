// Saving the value layer as KML: every polygon as it is (a self-intersecting one, one with a
// hole, a multipolygon), each filled as the map fills it; a file that does not read back whole
// never replaces the one that was there.

#include "KorvalenError.h"
#include "LayerExport.h"
#include "ReadBackDamage.h"
#include "ShapefileDamage.h"
#include "ValueMapProject.h"
#include "VectorReadBack.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <qgscoordinatereferencesystem.h>
#include <qgscoordinatetransform.h>
#include <qgsgeometry.h>
#include <qgsproject.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

using namespace MapsFixture;

namespace {

// The four polygons of the map and how each is filled: the value's class colour as KML writes it
// (alpha, blue, green, red), or none for a polygon without value.
struct TMapPolygon
{
    int Key;
    QString Wkt;
    const char *Fill; // nullptr: unfilled
};

QString At(double dx, double dy) { return QStringLiteral("%1 %2").arg(X0 + dx, 0, 'f', 3).arg(Y0 + dy, 0, 'f', 3); }

const std::vector<TMapPolygon> &Shapes()
{
    static const std::vector<TMapPolygon> shapes = {
        // A bow-tie: its two edges cross. Type A, 6.0: blue.
        {1, QStringLiteral("POLYGON((%1,%2,%3,%4,%1))").arg(At(0, 0), At(100, 100), At(100, 0), At(0, 100)), "ffe60000"},
        // A square with a square hole. Type B, 4.0: green.
        {2,
         QStringLiteral("POLYGON((%1,%2,%3,%4,%1),(%5,%6,%7,%8,%5))")
             .arg(At(150, 0), At(150, 100), At(250, 100), At(250, 0), At(175, 25), At(225, 25), At(225, 75), At(175, 75)),
         "ff00aa00"},
        // Two triangles. No map elements: without value, unfilled.
        {3,
         QStringLiteral("MULTIPOLYGON(((%1,%2,%3,%1)),((%4,%5,%6,%4)))")
             .arg(At(300, 0), At(300, 40), At(340, 0), At(360, 60), At(400, 100), At(400, 60)),
         nullptr},
        // An ordinary square. Type C, 2.0: red.
        {4, QStringLiteral("POLYGON((%1,%2,%3,%4,%1))").arg(At(450, 0), At(450, 100), At(550, 100), At(550, 0)), "ff0000e6"},
    };
    return shapes;
}

using ShapefileDamage::DemoBase;

// The value map of TValueMapProject on the four polygons above, or on a copy of the demo map.
struct TKmlProject : TValueMapProject
{
    TKmlProject()
    {
        TVectorWriterSetup setup;
        setup.Path = State.FShapefile;
        setup.Geometry = TVectorGeometry::MultiPolygon;
        setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
        auto writer = KorvalenMaps().CreateVector(setup);
        for (const TMapPolygon &shape : Shapes())
            writer->Add(TVectorFeature{-1, {QVariant(shape.Key)}, QgsGeometry::fromWkt(shape.Wkt).asWkb(), 0, QString()});
        writer->Commit();
        State.FVegtypeIndicators[QStringLiteral("C")].ValueAvg.assign(6, 2.0f);
        State.FMapElements[4] = {State.FMapElements[4].front()};
        State.FMapElements[4].front().LocType = QStringLiteral("C");
        Show();
    }

    // The demo map, changed first; its keys are its record numbers.
    explicit TKmlProject(const std::function<void(ShapefileDamage::TShapefileBytes &)> &change)
    {
        ShapefileDamage::TShapefileBytes demo = ShapefileDamage::TShapefileBytes::Load(DemoBase());
        change(demo);
        demo.Write(Dir.filePath(QStringLiteral("vlakken")));
        Show();
    }

    void Show()
    {
        Page->ShowMap(true);
        Page->Viewer().SetActiveLayer(Layer(0));
    }

    // Saves the value layer through the map page's action, as the user does.
    void Save(const QString &path)
    {
        Ui.FileAnswers = {path};
        Page->actGISSaveToShapefile->trigger();
    }

    // Saves the layer as that action does, the finished file read back through opener: the
    // message the user sees, empty when it was saved.
    QString SaveReadBackBy(IReadBackOpener &opener, QgsVectorLayer &layer, const QString &path)
    {
        try {
            WriteVectorLayer(layer, path, LayerFileFormat(path), opener);
            return QString();
        } catch (const EKorvalenError &e) {
            return e.Message();
        }
    }
};

// Every ring of every part, in order.
using TRings = std::vector<QgsPolylineXY>;

TRings RingsOf(QgsGeometry geometry)
{
    geometry.convertToMultiType();
    TRings rings;
    for (const QgsPolygonXY &polygon : geometry.asMultiPolygon())
        for (const QgsPolylineXY &ring : polygon)
            rings.push_back(ring);
    return rings;
}

void ExpectSameRings(const TRings &actual, const TRings &expected, double tolerance, int key)
{
    ASSERT_EQ(actual.size(), expected.size()) << "polygon " << key;
    for (size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(actual[r].size(), expected[r].size()) << "polygon " << key << ", ring " << r;
        for (int v = 0; v < expected[r].size(); ++v) {
            EXPECT_NEAR(actual[r][v].x(), expected[r][v].x(), tolerance) << "polygon " << key << ", vertex " << v;
            EXPECT_NEAR(actual[r][v].y(), expected[r][v].y(), tolerance) << "polygon " << key << ", vertex " << v;
        }
    }
}

// The value layer's polygons by key, in the coordinate system epsg.
std::map<int, TRings> LayerRings(QgsVectorLayer &layer, int epsg)
{
    const QgsCoordinateTransform transform(layer.crs(), QgsCoordinateReferenceSystem::fromEpsgId(epsg),
                                           QgsProject::instance());
    std::map<int, TRings> rings;
    QgsFeatureIterator it = layer.getFeatures();
    QgsFeature feature;
    while (it.nextFeature(feature)) {
        QgsGeometry geometry = feature.geometry();
        if (!geometry.isNull()) {
            EXPECT_EQ(geometry.transform(transform), Qgis::GeometryOperationResult::Success);
        }
        rings[feature.attribute(QStringLiteral("ELMID")).toInt()] = RingsOf(geometry);
    }
    return rings;
}

// The saved file's polygons by key, as GDAL reads them.
std::map<int, TRings> FileRings(const QString &path)
{
    TVectorOpenOptions options;
    options.TargetEpsg = 0;
    auto reader = KorvalenMaps().OpenVector(path, options);
    const int key = reader->FieldIndex(QStringLiteral("ELMID"));
    EXPECT_GE(key, 0);
    std::map<int, TRings> rings;
    TVectorFeature f;
    while (reader->Next(f)) {
        QgsGeometry geometry;
        geometry.fromWkb(f.Wkb);
        rings[f.Attributes.value(key).toInt()] = RingsOf(geometry);
    }
    return rings;
}

// How each placemark of a KML file is filled, by its key: the PolyStyle's colour, or "" when it
// is not filled.
std::map<int, QString> KmlFills(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::map<int, QString> fills;
    int key = 0;
    QString colour;
    bool filled = true;
    QStringList open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("Placemark")) {
                key = 0;
                colour.clear();
                filled = true;
            } else if (name == QLatin1String("SimpleData") && xml.attributes().value(QStringLiteral("name")) == QLatin1String("ELMID")) {
                key = xml.readElementText().toInt();
                continue;
            } else if (name == QLatin1String("color") && open.value(open.size() - 1) == QLatin1String("PolyStyle")) {
                colour = xml.readElementText();
                continue;
            } else if (name == QLatin1String("fill") && open.value(open.size() - 1) == QLatin1String("PolyStyle")) {
                filled = xml.readElementText() != QLatin1String("0");
                continue;
            }
            open << name;
        } else if (xml.isEndElement()) {
            open.removeLast();
            if (xml.name() == QLatin1String("Placemark"))
                fills[key] = filled ? colour : QString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return fills;
}

QStringList Files(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

} // namespace

TEST(KmlExport, EveryPolygonComesBackAsItIsAndFilledAsOnTheMap)
{
    TKmlProject p;
    const QString kml = p.Dir.filePath(QStringLiteral("kaart.kml"));
    p.Save(kml);
    ASSERT_EQ(p.Ui.Count(QStringLiteral("error")), 0);

    // In degrees, vertex for vertex; 1e-6 degrees is about 10 cm.
    const auto expected = LayerRings(*p.Layer(0), 4326);
    const auto saved = FileRings(kml);
    ASSERT_EQ(saved.size(), Shapes().size());
    const auto fills = KmlFills(kml);
    for (const TMapPolygon &shape : Shapes()) {
        ASSERT_EQ(saved.count(shape.Key), 1u) << shape.Key;
        ExpectSameRings(saved.at(shape.Key), expected.at(shape.Key), 1e-6, shape.Key);
        EXPECT_EQ(fills.at(shape.Key), QString::fromLatin1(shape.Fill ? shape.Fill : "")) << "polygon " << shape.Key;
    }

    // The status bar said what was going on and was cleared again.
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("status"), QStringLiteral("Kaartlaag wordt opgeslagen...")));
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("progress"), QStringLiteral("100")));
    const auto last = [&p](const char *kind) {
        for (auto call = p.Ui.Calls.rbegin(); call != p.Ui.Calls.rend(); ++call)
            if (call->Kind == QLatin1String(kind))
                return call->Text;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(last("status"), QString());
    EXPECT_EQ(last("progressvisible"), QStringLiteral("0"));

    // The shapefile keeps the same polygons in RD New, exactly.
    const QString shp = p.Dir.filePath(QStringLiteral("kaart.shp"));
    p.Save(shp);
    ASSERT_EQ(p.Ui.Count(QStringLiteral("error")), 0);
    const auto inRd = LayerRings(*p.Layer(0), RdNewEpsg);
    const auto fromShp = FileRings(shp);
    ASSERT_EQ(fromShp.size(), Shapes().size());
    for (const TMapPolygon &shape : Shapes())
        ExpectSameRings(fromShp.at(shape.Key), inRd.at(shape.Key), 1e-9, shape.Key);
}

// A file that does not read back as it was written, as a failing driver or disk would leave it:
// short, a placemark without its polygon or with one polygon less, a vertex left out or moved,
// or a polygon filled otherwise. The save is reported as failed, naming what differs, and the
// file saved before stays as it was.
TEST(KmlExport, AFileThatReadsBackShortNeverReplacesTheOldOne)
{
    TKmlProject p;
    const QString kml = p.Dir.filePath(QStringLiteral("kaart.kml"));
    p.Save(kml);
    QFile saved(kml);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    const QStringList files = Files(p.Dir.path());

    // The span of the n-th placemark (from 1) in the text.
    const auto placemark = [](const QByteArray &text, int n) {
        int start = -1;
        for (int k = 0; k < n; ++k)
            start = text.indexOf("<Placemark", start + 1);
        return std::make_pair(start, text.indexOf("</Placemark>", start) + int(qstrlen("</Placemark>")));
    };
    // Replaces the first `from` in the n-th placemark by `to`.
    const auto replaceIn = [&placemark](QByteArray &text, int n, const QByteArray &from, const QByteArray &to) {
        const auto [start, end] = placemark(text, n);
        const int at = text.indexOf(from, start);
        ASSERT_TRUE(at >= 0 && at < end) << from.constData() << " in placemark " << n;
        text.replace(at, from.size(), to);
    };
    const struct
    {
        const char *what;
        std::function<void(QByteArray &)> damage;
        QString reason; // a pattern the message ends with; empty: only that it failed
    } cases[] = {
        {"cut in the middle", [](QByteArray &text) { text.truncate(text.size() / 2); }, QString()},
        {"a placemark without its geometry",
         [&](QByteArray &text) {
             const auto [start, end] = placemark(text, 2);
             const QRegularExpression geometry(QStringLiteral("<(MultiGeometry|Polygon)>.*</\\1>"));
             QString inner = QString::fromUtf8(text.mid(start, end - start));
             inner.remove(geometry);
             text.replace(start, end - start, inner.toUtf8());
         },
         QRegularExpression::escape(
             QStringLiteral("bij het teruglezen ontbreekt de geometrie van 1 van de 4 vlakken: vlak 2 (ELMID 2)"))},
        {"a placemark left out",
         [&](QByteArray &text) {
             const auto [start, end] = placemark(text, 3);
             text.remove(start, end - start);
         },
         QRegularExpression::escape(QStringLiteral("bij het teruglezen staan er 3 van de 4 vlakken in het bestand"))},
        {"a vertex left out",
         [&](QByteArray &text) {
             const auto [start, end] = placemark(text, 1);
             // The second vertex: the ring stays closed.
             const int second = text.indexOf(' ', text.indexOf("<coordinates>", start)) + 1;
             ASSERT_LT(second, end);
             text.remove(second, text.indexOf(' ', second) + 1 - second);
         },
         QRegularExpression::escape(
             QStringLiteral("bij het teruglezen komt vlak 1 (ELMID 1) terug met 4 hoekpunten in plaats van 5"))},
        {"a vertex moved by 1e-9 degrees, a tenth of a millimetre",
         [&](QByteArray &text) {
             const auto [start, end] = placemark(text, 4);
             // The second vertex's longitude.
             const int second = text.indexOf(' ', text.indexOf("<coordinates>", start)) + 1;
             const int comma = text.indexOf(',', second);
             ASSERT_LT(comma, end);
             const double x = text.mid(second, comma - second).toDouble();
             text.replace(second, comma - second, QByteArray::number(x + 1e-9, 'f', 9));
         },
         QRegularExpression::escape(QStringLiteral(
             "bij het teruglezen komt vlak 4 (ELMID 4) terug met hoekpunten op andere plaatsen dan er zijn geschreven"))},
        {"a stray character in a coordinate",
         [&](QByteArray &text) {
             const auto [start, end] = placemark(text, 2);
             const int comma = text.indexOf(',', text.indexOf("<coordinates>", start));
             ASSERT_LT(comma, end);
             text.insert(comma, 'x');
         },
         QStringLiteral("bij het teruglezen komt vlak 2 \\(ELMID 2\\) terug met een hoekpunt dat geen lengte en breedte "
                        "in graden is: '\\S+x,\\S+'")},
        // The two triangles of polygon 3 as one polygon with the second as its hole: the same
        // rings and vertices, one polygon less.
        {"two polygons of a placemark made one",
         [&](QByteArray &text) {
             replaceIn(text, 3, "</outerBoundaryIs></Polygon><Polygon><outerBoundaryIs>", "</outerBoundaryIs><innerBoundaryIs>");
             replaceIn(text, 3, "</outerBoundaryIs></Polygon></MultiGeometry>", "</innerBoundaryIs></Polygon></MultiGeometry>");
         },
         QRegularExpression::escape(
             QStringLiteral("bij het teruglezen komt vlak 3 (ELMID 3) terug met 1 van zijn 2 polygonen"))},
        {"a polygon of a placemark made a line",
         [&](QByteArray &text) {
             replaceIn(text, 3, "<Polygon><outerBoundaryIs><LinearRing>", "<LineString>");
             replaceIn(text, 3, "</LinearRing></outerBoundaryIs></Polygon>", "</LineString>");
         },
         QRegularExpression::escape(
             QStringLiteral("bij het teruglezen komt vlak 3 (ELMID 3) terug met 1 van zijn 2 polygonen"))},
        {"a placemark's polygon without its vertices",
         [&](QByteArray &text) {
             const auto [start, end] = placemark(text, 1);
             const int from = text.indexOf("<coordinates>", start) + int(qstrlen("<coordinates>"));
             const int to = text.indexOf("</coordinates>", from);
             ASSERT_LT(to, end);
             text.remove(from, to - from);
         },
         QRegularExpression::escape(
             QStringLiteral("bij het teruglezen ontbreekt de geometrie van 1 van de 4 vlakken: vlak 1 (ELMID 1)"))},
        {"a polygon filled in another colour",
         [&](QByteArray &text) { replaceIn(text, 1, "<PolyStyle><color>ffe60000", "<PolyStyle><color>ff00aa00"); },
         QRegularExpression::escape(
             QStringLiteral("bij het teruglezen komt vlak 1 (ELMID 1) terug met vulkleur ff00aa00 in plaats van "
                            "ffe60000"))},
        {"a filled polygon unfilled",
         [&](QByteArray &text) { replaceIn(text, 2, "</PolyStyle>", "<fill>0</fill></PolyStyle>"); },
         QRegularExpression::escape(QStringLiteral(
             "bij het teruglezen komt vlak 2 (ELMID 2) terug zonder vulling in plaats van met vulkleur ff00aa00"))},
        {"the unfilled polygon filled",
         [&](QByteArray &text) { replaceIn(text, 3, "<fill>0</fill>", ""); },
         QStringLiteral("bij het teruglezen komt vlak 3 \\(ELMID 3\\) terug met vulkleur [0-9a-f]{8} in plaats van "
                        "zonder vulling")},
        {"two polygons filled in other colours, one without its style",
         [&](QByteArray &text) {
             replaceIn(text, 4, "<PolyStyle><color>ff0000e6", "<PolyStyle><color>FF0000E7");
             const auto [start, end] = placemark(text, 1);
             const int style = text.indexOf("<Style>", start);
             ASSERT_LT(style, end);
             text.remove(style, text.indexOf("</Style>", style) + int(qstrlen("</Style>")) - style);
         },
         QRegularExpression::escape(QStringLiteral(
             "bij het teruglezen komen 2 van de 4 vlakken anders terug: vlak 1 (ELMID 1) met vulkleur ffffffff in "
             "plaats van ffe60000; vlak 4 (ELMID 4) met vulkleur ff0000e7 in plaats van ff0000e6"))},
    };
    for (const auto &c : cases) {
        TReadBackDamage damaging(TReadBackDamage::InText(c.damage));
        const QString error = p.SaveReadBackBy(damaging, *p.Layer(0), kml);
        // Read back by the program's own KML reader.
        EXPECT_EQ(damaging.Readers, QStringList{QStringLiteral("bytes")}) << c.what;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: ").arg(kml)))
            << c.what << ": " << error.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(QRegularExpression(c.reason + QLatin1Char('$')).match(error).hasMatch())
                << c.what << ": " << error.toStdString();
        }
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), before) << c.what;
        saved.close();
        EXPECT_EQ(Files(p.Dir.path()), files) << c.what << ": nothing of the failed save is left";
    }
}

// Texts with XML's own characters and with characters XML cannot hold, large integers, reals and
// missing values: the file reads back, each value as it was written.
TEST(KmlExport, EveryValueComesBackAsWritten)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    TVectorWriterSetup setup;
    setup.Path = dir.filePath(QStringLiteral("waarden.kml"));
    setup.Driver = QStringLiteral("KML");
    setup.LayerName = QStringLiteral("pH - H\u20820 <&>");
    setup.Fields << TVectorField{QStringLiteral("TEKST"), TVectorFieldType::String, 30, 0}
                 << TVectorField{QStringLiteral("GROOT"), TVectorFieldType::Integer64, 0, 0}
                 << TVectorField{QStringLiteral("EIV"), TVectorFieldType::Real, 8, 2};
    const struct
    {
        QVariant text, big, real;
        QString textBack; // as it comes back
    } rows[] = {
        {QStringLiteral("A&B <\"x\"> 'y' Grünland"), QVariant(qlonglong(9007199254740993LL)), QVariant(0.1),
         QStringLiteral("A&B <\"x\"> 'y' Grünland")},
        {QStringLiteral("a\x01" "b\tc"), QVariant(qlonglong(-5)), QVariant(-9999.0), QStringLiteral("a b\tc")},
        {QVariant(), QVariant(), QVariant(), QString()},
        {QStringLiteral("klein"), QVariant(qlonglong(0)), QVariant(1.0e-7), QStringLiteral("klein")},
    };
    auto writer = KorvalenMaps().CreateVector(setup);
    for (const auto &row : rows)
        writer->Add(TVectorFeature{-1, {row.text, row.big, row.real}, SquareWkb(155000, 463000, 10), 0, QString()});
    writer->Commit();

    TVectorOpenOptions options;
    options.TargetEpsg = 0;
    auto reader = KorvalenMaps().OpenVector(setup.Path, options);
    const int text = reader->FieldIndex(QStringLiteral("TEKST"));
    const int big = reader->FieldIndex(QStringLiteral("GROOT"));
    const int real = reader->FieldIndex(QStringLiteral("EIV"));
    ASSERT_GE(std::min({text, big, real}), 0);
    TVectorFeature f;
    for (const auto &row : rows) {
        ASSERT_TRUE(reader->Next(f));
        EXPECT_FALSE(f.Wkb.isEmpty());
        EXPECT_EQ(f.Attributes.value(text).toString(), row.textBack);
        EXPECT_EQ(f.Attributes.value(big).toString(), row.big.isNull() ? QString() : row.big.toString());
        if (row.real.isNull()) {
            EXPECT_TRUE(f.Attributes.value(real).isNull());
        } else {
            EXPECT_EQ(f.Attributes.value(real).toDouble(), row.real.toDouble());
        }
    }
    EXPECT_FALSE(reader->Next(f));
}


// A layer whose shapefile was damaged after it was added (a damaged file is refused when it is
// added): QGIS hands out a shape it cannot read without geometry, a zeroed record as if it were
// a deliberate empty one, and stops at a record its .dbf lost. Neither format saves such a layer
// as if it were whole.
TEST(KmlExport, ALayerItsFileCannotGiveWholeIsNotSaved)
{
    TKmlProject p;
    // Cuts bytes off the end of the set's file with the extension.
    const auto cut = [](const char *ext, int bytes) {
        return [ext, bytes](const QString &base) {
            QFile file(base + QLatin1Char('.') + QString::fromLatin1(ext));
            return file.resize(file.size() - bytes);
        };
    };
    const struct
    {
        const char *what;
        const char *name; // of the layer's file
        std::function<bool(const QString &base)> damage;
        QString reason;
    } cases[] = {
        {"the last two shapes cut off", "beschadigd_shp", cut("shp", 136 + 20),
         QStringLiteral("in de kaartlaag '%1' ontbreekt de geometrie van 2 van de 4 vlakken: vlak 3 (ElmID 13), vlak 4 "
                        "(ElmID 14). Is het bestand van die laag beschadigd?")},
        {"the last two records of the table cut off", "beschadigd_dbf", cut("dbf", 15),
         QStringLiteral("van de kaartlaag '%1' zijn 2 objecten gelezen, waar de laag er 4 telt.")},
        {"the second shape zeroed", "beschadigd_nul",
         [](const QString &base) {
             ShapefileDamage::TShapefileBytes set = ShapefileDamage::TShapefileBytes::Load(base);
             set.ZeroRecord(1);
             set.Write(base);
             return true;
         },
         QStringLiteral("in de kaartlaag '%1' ontbreekt de geometrie van 1 van de 4 vlakken: vlak 2 (ElmID 12). Is het "
                        "bestand van die laag beschadigd?")},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString damaged = p.Dir.filePath(name + QStringLiteral(".shp"));
        WriteSquares(damaged, {{"11", 150000, 450000, 10},
                               {"12", 150020, 450000, 10},
                               {"13", 150040, 450000, 10},
                               {"14", 150060, 450000, 10}});
        p.Ui.Clear();
        p.Ui.FileAnswers = {damaged};
        p.Page->actGISAddLayer->trigger();
        ASSERT_EQ(p.Ui.Count(QStringLiteral("error")), 0) << c.what;
        p.Page->Viewer().SetActiveLayer(p.Page->Viewer().LayerNamed(name));
        ASSERT_TRUE(c.damage(p.Dir.filePath(name)));
        for (const char *file : {"kaart.kml", "kaart.shp"}) {
            p.Ui.Clear();
            const QString path = p.Dir.filePath(QString::fromLatin1(file));
            p.Save(path);
            ASSERT_EQ(p.Ui.Count(QStringLiteral("error")), 1) << c.what << ", " << file;
            EXPECT_EQ(p.Ui.Calls.back().Text,
                      QStringLiteral("'%1' is niet opgeslagen: ").arg(path) + c.reason.arg(name))
                << c.what << ", " << file;
            EXPECT_FALSE(QFile::exists(path)) << c.what << ", " << file;
        }
    }
}

namespace {

// RD New as the demo map's .prj defines it, under names of its own and with the datum shift to
// WGS84 written out: a system that no library names by an EPSG code.
const char OwnProjection[] =
    "PROJCS[\"RD_eigen\",GEOGCS[\"GCS_Amersfoort_eigen\",DATUM[\"D_Amersfoort_eigen\",SPHEROID[\"Bessel_1841\","
    "6377397.155,299.1528128],TOWGS84[565.2369,50.0087,465.658,-0.406857,0.350733,-1.87035,4.0812]],PRIMEM["
    "\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Double_Stereographic\"],PARAMETER["
    "\"False_Easting\",155000.0],PARAMETER[\"False_Northing\",463000.0],PARAMETER[\"Central_Meridian\","
    "5.38763888888889],PARAMETER[\"Scale_Factor\",0.9999079],PARAMETER[\"Latitude_Of_Origin\",52.1561605555556],"
    "UNIT[\"Meter\",1.0]]";

// Adds the shapefile to the map page as the user does and makes it the active layer.
QgsVectorLayer *AddLayer(TKmlProject &p, const QString &shp)
{
    p.Ui.Clear();
    p.Ui.FileAnswers = {shp};
    p.Page->actGISAddLayer->trigger();
    EXPECT_EQ(p.Ui.Count(QStringLiteral("error")), 0) << shp.toStdString();
    QgsMapLayer *layer = p.Page->Viewer().LayerNamed(QFileInfo(shp).completeBaseName());
    p.Page->Viewer().SetActiveLayer(layer);
    p.Ui.Clear();
    return qobject_cast<QgsVectorLayer *>(layer);
}

// The polygons by key, every vertex taken from the system from to the system to.
std::map<int, TRings> Transformed(std::map<int, TRings> rings, int from, int to)
{
    const QgsCoordinateTransform transform(QgsCoordinateReferenceSystem::fromEpsgId(from),
                                           QgsCoordinateReferenceSystem::fromEpsgId(to), QgsProject::instance());
    for (auto &polygon : rings)
        for (QgsPolylineXY &ring : polygon.second)
            for (QgsPointXY &point : ring)
                point = transform.transform(point);
    return rings;
}

} // namespace

// The demo map (RD New) with the coordinate system its .prj gives, or none: KML holds degrees, so
// the polygons are taken from the layer's own system, named by an EPSG code or only by its
// definition, and never written as metres; a layer without one is in RD New, as the program reads
// every map without one. A shapefile keeps the layer's system, or has none as the layer has none.
TEST(KmlExport, ALayerWithoutAnEpsgCodeIsSavedInDegrees)
{
    TKmlProject p;
    const ShapefileDamage::TShapefileBytes demo = ShapefileDamage::TShapefileBytes::Load(DemoBase());
    const auto inRd = FileRings(DemoBase() + QStringLiteral(".shp"));
    ASSERT_EQ(inRd.size(), 48u);
    // 1e-4 degrees is some 10 m: a datum shift written out may differ from the one the library
    // picks for EPSG:28992 by a metre, metres taken for degrees are off by the whole earth.
    const auto inDegrees = Transformed(inRd, RdNewEpsg, 4326);
    const struct
    {
        const char *what;
        QByteArray prj; // empty: no .prj
    } cases[] = {
        {"the demo's own .prj, ESRI WKT without an EPSG code", demo.Prj},
        {"a projection of its own", QByteArray(OwnProjection)},
        {"no .prj", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ShapefileDamage::TShapefileBytes copy = demo;
        copy.Prj = c.prj;
        const QString name = QStringLiteral("demo_%1").arg(&c - cases);
        copy.Write(p.Dir.filePath(name));
        ASSERT_TRUE(AddLayer(p, p.Dir.filePath(name + QStringLiteral(".shp"))));

        const QString kml = p.Dir.filePath(name + QStringLiteral(".kml"));
        p.Save(kml);
        ASSERT_EQ(p.Ui.Count(QStringLiteral("error")), 0) << p.Ui.Calls.back().Text.toStdString();
        const auto saved = FileRings(kml);
        ASSERT_EQ(saved.size(), inDegrees.size());
        for (const auto &[key, rings] : inDegrees)
            ExpectSameRings(saved.at(key), rings, 1e-4, key);

        // The shapefile: the same metres, with the layer's system or, as the layer, without one.
        const QString shp = p.Dir.filePath(name + QStringLiteral("_kopie.shp"));
        p.Ui.Clear();
        p.Save(shp);
        ASSERT_EQ(p.Ui.Count(QStringLiteral("error")), 0);
        TVectorOpenOptions options;
        options.TargetEpsg = 0;
        EXPECT_EQ(KorvalenMaps().OpenVector(shp, options)->HasCrs(), !c.prj.isEmpty());
        const auto copied = FileRings(shp);
        ASSERT_EQ(copied.size(), inRd.size());
        for (const auto &[key, rings] : inRd)
            ExpectSameRings(copied.at(key), rings, 1e-9, key);
    }
}

// A record marked deleted in the .dbf is no polygon of the layer: the layer is saved whole, in
// both formats, without it and without a false alarm.
TEST(KmlExport, ALayerWithADeletedRecordIsSavedWhole)
{
    TKmlProject p;
    ShapefileDamage::TShapefileBytes demo = ShapefileDamage::TShapefileBytes::Load(DemoBase());
    demo.Dbf[demo.DbfHeader() + 5 * demo.DbfRecordSize()] = '*'; // record 6, ELMID 6
    demo.Write(p.Dir.filePath(QStringLiteral("verwijderd")));
    QgsVectorLayer *layer = AddLayer(p, p.Dir.filePath(QStringLiteral("verwijderd.shp")));
    ASSERT_TRUE(layer);
    for (const auto &[file, epsg, tolerance] :
         {std::tuple{"verwijderd.kml", 4326, 1e-7}, std::tuple{"verwijderd_kopie.shp", RdNewEpsg, 1e-9}}) {
        SCOPED_TRACE(file);
        const QString path = p.Dir.filePath(QString::fromLatin1(file));
        p.Ui.Clear();
        p.Save(path);
        ASSERT_EQ(p.Ui.Count(QStringLiteral("error")), 0) << p.Ui.Calls.back().Text.toStdString();
        const auto expected = LayerRings(*layer, epsg);
        const auto saved = FileRings(path);
        EXPECT_EQ(expected.size(), 47u);
        EXPECT_EQ(expected.count(6), 0u);
        ASSERT_EQ(saved.size(), expected.size());
        for (const auto &[key, rings] : expected)
            ExpectSameRings(saved.at(key), rings, tolerance, key);
    }
}

namespace {

// A saved file's records by key: the rings of each, none for a record without geometry. GDAL's
// KML reader passes over a placemark without geometry: the placemarks themselves give its key.
std::map<int, TRings> SavedRings(const QString &path)
{
    std::map<int, TRings> rings = FileRings(path);
    if (path.endsWith(QLatin1String(".kml")))
        for (const auto &placemark : KmlFills(path))
            rings[placemark.first];
    return rings;
}

// Saves the active layer in both formats; each file holds the layer's records by key, those
// keys left out, vertex for vertex (in degrees in KML). The messages of each save are checked by
// the caller.
void ExpectSavedAsLayer(TKmlProject &p, QgsVectorLayer &layer, const QString &name, const std::vector<int> &leftOut,
                        const std::function<void(const QString &path)> &messages)
{
    for (const auto &[ext, epsg, tolerance] : {std::tuple{".kml", 4326, 1e-7}, std::tuple{".shp", RdNewEpsg, 1e-9}}) {
        const QString path = p.Dir.filePath(name + QString::fromLatin1(ext));
        SCOPED_TRACE(path.toStdString());
        p.Ui.Clear();
        p.Save(path);
        messages(path);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::exists(path));
        std::map<int, TRings> expected = LayerRings(layer, epsg);
        for (int key : leftOut)
            expected.erase(key);
        const std::map<int, TRings> saved = SavedRings(path);
        ASSERT_EQ(saved.size(), expected.size());
        for (const auto &[key, rings] : expected) {
            ASSERT_EQ(saved.count(key), 1u) << "polygon " << key;
            ExpectSameRings(saved.at(key), rings, tolerance, key);
        }
    }
}

} // namespace

// A deliberate empty record (a null shape, its index entry and header agreeing) has no geometry
// by design. The value map shows the other polygons without a word; its value layer, and a
// layer the user added, are saved in both formats with every record, that one without geometry,
// and without an alarm.
TEST(KmlExport, ADeliberateEmptyRecordIsSavedAsOne)
{
    TKmlProject p([](ShapefileDamage::TShapefileBytes &s) { s.NullShape(4); }); // ELMID 5
    ASSERT_TRUE(p.Layer(0));
    EXPECT_EQ(p.Ui.Count(QStringLiteral("warning")) + p.Ui.Count(QStringLiteral("error")), 0);
    EXPECT_EQ(p.Layer(0)->featureCount(), 48);
    EXPECT_EQ(p.Layer(0)->getFeature(5).hasGeometry(), false);

    ShapefileDamage::TShapefileBytes demo = ShapefileDamage::TShapefileBytes::Load(DemoBase());
    demo.NullShape(6); // ELMID 7
    demo.Write(p.Dir.filePath(QStringLiteral("toegevoegd")));
    QgsVectorLayer *added = AddLayer(p, p.Dir.filePath(QStringLiteral("toegevoegd.shp")));
    ASSERT_TRUE(added);

    const struct
    {
        const char *what;
        QgsVectorLayer *layer;
        int empty; // the key of the empty record
    } cases[] = {{"the value layer", p.Layer(0), 5}, {"an added layer", added, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        p.Page->Viewer().SetActiveLayer(c.layer);
        ExpectSavedAsLayer(p, *c.layer, QStringLiteral("opgeslagen_%1").arg(&c - cases), {}, [&](const QString &path) {
            ASSERT_EQ(p.Ui.Count(QStringLiteral("warning")) + p.Ui.Count(QStringLiteral("error")), 0)
                << p.Ui.Calls.back().Text.toStdString();
            EXPECT_TRUE(SavedRings(path).at(c.empty).empty());
        });
    }
}

// A polygon the value map left out as damaged (a zeroed record, an index entry at another record)
// is left out of a save of its layer too: the save goes through with the others, vertex for
// vertex, and one warning names what the file lacks and why, so that it is never taken for whole.
TEST(KmlExport, TheValueLayerIsSavedWithoutItsDamagedPolygonsAndSaysSo)
{
    const ShapefileDamage::TShapefileBytes demo = ShapefileDamage::TShapefileBytes::Load(DemoBase());
    const QString recordThree = QString::number(2 * ShapefileDamage::TShapefileBytes::BigEndian(demo.Shx, 100 + 8 * 2 + 4));
    const struct
    {
        const char *what;
        std::function<void(ShapefileDamage::TShapefileBytes &)> damage;
        std::vector<int> leftOut; // keys
        QString named;            // in the warning
    } cases[] = {
        {"record 3 zeroed", [](ShapefileDamage::TShapefileBytes &s) { s.ZeroRecord(2); }, {3},
         QStringLiteral("3 (3): het record in 'vlakken.shp' is 0 bytes lang, 'vlakken.shx' geeft %1 bytes op")
             .arg(recordThree)},
        {"record 7's content zeroed under its header", [](ShapefileDamage::TShapefileBytes &s) { s.ZeroContent(6); },
         {7},
         QStringLiteral("7 (7): het record heeft vormtype 0 (geen vorm), maar is %1 bytes lang in plaats van 4")
             .arg(2 * ShapefileDamage::TShapefileBytes::BigEndian(demo.Shx, 100 + 8 * 6 + 4))},
        {"the entry of record 5 at record 4", [](ShapefileDamage::TShapefileBytes &s) { s.IndexAt(4, 3); }, {5},
         QStringLiteral("5 (5): 'vlakken.shx' wijst naar record 4 in 'vlakken.shp'")},
        {"the entries of records 10 and 1 swapped", [](ShapefileDamage::TShapefileBytes &s) { s.SwapIndex(9, 0); },
         {1, 10},
         QStringLiteral("1 (1): 'vlakken.shx' wijst naar record 10 in 'vlakken.shp'; 10 (10): 'vlakken.shx' wijst naar "
                        "record 1 in 'vlakken.shp'")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TKmlProject p(c.damage);
        ASSERT_TRUE(p.Layer(0));
        EXPECT_EQ(p.Layer(0)->featureCount(), 48);
        ASSERT_EQ(p.Ui.Count(QStringLiteral("warning")), 1) << "when the map is shown";
        ExpectSavedAsLayer(p, *p.Layer(0), QStringLiteral("opgeslagen"), c.leftOut, [&](const QString &path) {
            ASSERT_EQ(p.Ui.Count(QStringLiteral("error")), 0) << p.Ui.Calls.back().Text.toStdString();
            ASSERT_EQ(p.Ui.Count(QStringLiteral("warning")), 1);
            EXPECT_TRUE(p.Ui.Has(
                QStringLiteral("warning"),
                QStringLiteral("'%1' is opgeslagen zonder %2 vlak(ken) van de kaartlaag '%3': het vlakkenbestand '%4' is "
                               "beschadigd en hun geometrie kan niet worden gelezen, zodat het opgeslagen bestand niet "
                               "volledig is. Vlak (volgnummer in het vlakkenbestand), sleutel en reden: %5.")
                    .arg(QDir::toNativeSeparators(path), QString::number(c.leftOut.size()), p.Layer(0)->name(),
                         QDir::toNativeSeparators(p.State.FShapefile), c.named)))
                << p.Ui.Calls.back().Text.toStdString();
        });
    }
}

// The read-back holds a record written without geometry to that: one that comes back with a
// shape (another record's, as an index entry at the wrong record hands it out) is refused, and
// nothing is saved. A shapefile's own view names the entry before GDAL hands the shape out.
TEST(KmlExport, AnEmptyRecordThatComesBackWithAShapeIsRefused)
{
    TKmlProject p([](ShapefileDamage::TShapefileBytes &s) { s.NullShape(4); }); // ELMID 5
    ASSERT_TRUE(p.Layer(0));
    const struct
    {
        const char *file;
        TReadBackDamage::TDamage damage;
        QRegularExpression ends;
    } cases[] = {
        {"kaart.kml", TReadBackDamage::InText([](QByteArray &text) {
             // The geometry of placemark 4 copied into placemark 5.
             int fourth = -1;
             for (int k = 0; k < 4; ++k)
                 fourth = text.indexOf("<Placemark", fourth + 1);
             const int start = text.indexOf("<Polygon>", fourth);
             const QByteArray geometry = text.mid(start, text.indexOf("</Polygon>", start) + 10 - start);
             const int fifth = text.indexOf("<Placemark", fourth + 1);
             text.insert(text.indexOf("</Placemark>", fifth), geometry);
         }),
         QRegularExpression(QStringLiteral(": bij het teruglezen komt vlak 5 \\(ELMID 5\\) terug met een geometrie in "
                                           "plaats van zonder$"))},
        {"kaart.shp",
         [](const QString &path) {
             // The entry of record 5 at record 4.
             const QString base = path.left(path.size() - 4);
             ShapefileDamage::TShapefileBytes set = ShapefileDamage::TShapefileBytes::Load(base);
             set.IndexAt(4, 3);
             set.Write(base);
         },
         QRegularExpression(QStringLiteral(": het geschreven bestand is beschadigd: de geometrie van record 5 kan niet "
                                           "worden gelezen \\('kaart~\\w+\\.shx' wijst naar record 4 in "
                                           "'kaart~\\w+\\.shp'\\)$"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = p.Dir.filePath(QString::fromLatin1(c.file));
        TReadBackDamage damaging(c.damage);
        const QString error = p.SaveReadBackBy(damaging, *p.Layer(0), path);
        EXPECT_TRUE(c.ends.match(error).hasMatch()) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}
