// A layer on a polygon table answers every request for features as a memory layer with the same
// features does (by area, exactly or by box, by id, by ids, by expression, in another coordinate
// system, within a distance, a few fields, no geometry, at most n), takes new values whole or
// not at all, and a reading that is under way keeps the values it started with.

#include "KorvalenError.h"
#include "MapsFixture.h"
#include "PolygonTable.h"

#include <qgsfeatureiterator.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Fields = QStringLiteral("&field=ELMID:integer(7,0)&field=VEGTYPE:string(30)&field=EIV:double(8,2)");

QgsFields LayoutFields()
{
    return QgsVectorLayer(QStringLiteral("Polygon?crs=EPSG:28992") + Fields, QStringLiteral("x"), QStringLiteral("memory"))
        .fields();
}

// Squares and one triangle whose box, not its shape, reaches (25, 25); one polygon without
// geometry; a null, a text and a number in the fields.
struct TPolygons
{
    TPolygons()
    {
        auto set = std::make_shared<TPolygonSet>();
        for (int i = 0; i < 6; ++i)
            set->Geometries << QgsGeometry::fromRect(QgsRectangle(i * 10, 0, i * 10 + 8, 8));
        set->Geometries << QgsGeometry::fromPolygonXY({{QgsPointXY(10, 10), QgsPointXY(30, 10), QgsPointXY(10, 30), QgsPointXY(10, 10)}});
        set->Geometries << QgsGeometry();
        set->Measure();
        Polygons = set;
        for (int i = 0; i < Polygons->Count(); ++i) {
            Columns[0] << (i == 3 ? QVariant() : QVariant(i + 100));
            Columns[1] << (i % 2 ? QVariant(QStringLiteral("A+B")) : QVariant());
            Columns[2] << QVariant(i * 1.25);
        }
    }

    // A table of the layout's fields holding these polygons and values, and a layer on it.
    struct TTableLayer
    {
        std::shared_ptr<TPolygonTable> Table;
        std::unique_ptr<QgsVectorLayer> Layer;
    };
    TTableLayer MakeTableLayer() const
    {
        TTableLayer made;
        made.Table = std::make_shared<TPolygonTable>(LayoutFields(), RdNewEpsg);
        made.Table->SetContent(Polygons, Columns, QStringLiteral("tabel"));
        made.Layer = TPolygonTable::MakeLayer(made.Table, QStringLiteral("tabel"));
        return made;
    }

    std::shared_ptr<const TPolygonSet> Polygons;
    TPolygonColumns Columns = TPolygonColumns(3);
};

// The features a request gives, one line each; in id order where the request leaves the order
// open (a set of ids).
std::string Read(QgsVectorLayer &layer, const QgsFeatureRequest &request)
{
    QStringList rows;
    QgsFeatureIterator it = layer.getFeatures(request);
    QgsFeature f;
    while (it.nextFeature(f)) {
        QStringList values;
        for (const QVariant &v : f.attributes())
            values << (v.isNull() ? QStringLiteral("null") : v.toString());
        rows << QStringLiteral("%1 [%2] %3").arg(f.id(), 3).arg(values.join(QLatin1Char(',')), f.geometry().asWkt(3));
    }
    if (request.filterType() == QgsFeatureRequest::FilterFids)
        rows.sort();
    return rows.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(PolygonTable, AnswersAsAMemoryLayer)
{
    TMapsFixture maps;
    TPolygons p;
    const auto [table, layer] = p.MakeTableLayer();
    QgsVectorLayer memory(QStringLiteral("Polygon?crs=EPSG:28992") + Fields, QStringLiteral("geheugen"), QStringLiteral("memory"));
    QgsFeatureList features;
    for (int i = 0; i < p.Polygons->Count(); ++i) {
        QgsFeature f(memory.fields());
        f.setGeometry(p.Polygons->Geometries[i]);
        f.setAttributes(QgsAttributes() << p.Columns[0][i] << p.Columns[1][i] << p.Columns[2][i]);
        features << f;
    }
    ASSERT_TRUE(memory.dataProvider()->addFeatures(features));
    memory.updateExtents();

    EXPECT_EQ(layer->fields(), memory.fields());
    EXPECT_EQ(layer->featureCount(), memory.featureCount());
    EXPECT_EQ(layer->extent(), memory.extent());
    EXPECT_EQ(layer->crs(), memory.crs());
    EXPECT_EQ(layer->wkbType(), memory.wkbType());

    const QgsCoordinateReferenceSystem wgs84(QStringLiteral("EPSG:4326"));
    const struct
    {
        const char *Name;
        QgsFeatureRequest Request;
    } cases[] = {
        {"all", QgsFeatureRequest()},
        {"box", QgsFeatureRequest(QgsRectangle(22, 22, 28, 28))},
        {"exactly", QgsFeatureRequest(QgsRectangle(22, 22, 28, 28)).setFlags(QgsFeatureRequest::ExactIntersect)},
        {"touching", QgsFeatureRequest(QgsRectangle(8, 0, 9, 8))},
        {"one id", QgsFeatureRequest(QgsFeatureId(3))},
        {"an id that is not there", QgsFeatureRequest(QgsFeatureId(99))},
        {"ids", QgsFeatureRequest(QgsFeatureIds() << 2 << 5 << 8)},
        {"expression", QgsFeatureRequest(QgsExpression(QStringLiteral("\"EIV\" > 2 AND \"VEGTYPE\" IS NOT NULL")))},
        {"no geometry, two fields",
         QgsFeatureRequest().setFlags(QgsFeatureRequest::NoGeometry).setSubsetOfAttributes(QgsAttributeList() << 0 << 2)},
        {"at most two", QgsFeatureRequest().setLimit(2)},
        {"in degrees", QgsFeatureRequest().setDestinationCrs(wgs84, QgsCoordinateTransformContext())},
        {"within a distance", QgsFeatureRequest().setDistanceWithin(QgsGeometry::fromPointXY(QgsPointXY(4, 12)), 5)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Read(*layer, c.Request), Read(memory, c.Request)) << c.Name;
    EXPECT_EQ(Read(*layer, QgsFeatureRequest(QgsRectangle(22, 22, 28, 28)).setFlags(QgsFeatureRequest::ExactIntersect)), "")
        << "the triangle's box, not its shape, reaches there";
}

TEST(PolygonTable, TakesNewValuesWholeOrNotAtAll)
{
    TMapsFixture maps;
    TPolygons p;
    const auto [table, layer] = p.MakeTableLayer();
    EXPECT_EQ(TPolygonTable::Of(layer.get()), table);

    // A reading that started keeps its values; the next reading has the new ones.
    QgsFeatureIterator reading = layer->getFeatures();
    TPolygonColumns next = p.Columns;
    next[2].fill(QVariant(7.5));
    table->SetContent(p.Polygons, next, QStringLiteral("tabel"));
    QgsFeature f;
    ASSERT_TRUE(reading.nextFeature(f));
    ASSERT_TRUE(reading.nextFeature(f));
    EXPECT_EQ(f.attribute(2).toDouble(), 1.25);
    ASSERT_TRUE(layer->getFeatures(QgsFeatureRequest(QgsFeatureId(2))).nextFeature(f));
    EXPECT_EQ(f.attribute(2).toDouble(), 7.5);

    // A column short of a polygon, or a column too few: refused, the table as it was.
    TPolygonColumns shortColumn = p.Columns;
    shortColumn[1].removeLast();
    TPolygonColumns twoColumns = p.Columns;
    twoColumns.removeLast();
    for (const TPolygonColumns &bad : {shortColumn, twoColumns}) {
        try {
            table->SetContent(p.Polygons, bad, QStringLiteral("Trofie"));
            ADD_FAILURE() << "refused";
        } catch (const EKorvalenError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("De kaartlaag 'Trofie' kan niet worden gevuld: er zijn niet voor alle 8 "
                                                  "objecten waarden."));
        }
        EXPECT_EQ(layer->featureCount(), 8);
        ASSERT_TRUE(layer->getFeatures(QgsFeatureRequest(QgsFeatureId(8))).nextFeature(f));
        EXPECT_EQ(f.attribute(2).toDouble(), 7.5);
    }

    // Not a table's layer.
    QgsVectorLayer memory(QStringLiteral("Polygon?crs=EPSG:28992"), QStringLiteral("m"), QStringLiteral("memory"));
    EXPECT_EQ(TPolygonTable::Of(&memory), nullptr);
}
