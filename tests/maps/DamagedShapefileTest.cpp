// A damaged shapefile is never read as a shorter layer. The demo map cut at every record
// boundary of its .shp, .shx and .dbf (as a copy that broke off leaves it, and with the header
// made to fit as a writer that stopped early leaves it), or with a record whose part count,
// point count or place in the .shx does not fit, is refused naming the file and the first
// damaged record; a reader that keeps records without readable geometry gets every record, the
// damaged ones named. Whole maps, deleted records and null shapes read as they are. Then what
// the readers of a user's map make of a damaged one: the value map warns, the others refuse.

#include "ComparisonMap.h"
#include "FailureText.h"
#include "KorvalenFreeFormatMap.h"
#include "MapsFixture.h"
#include "MyGisFunctions.h"
#include "QvxFixture.h"
#include "RecordingInteraction.h"
#include "ShapefileDamage.h"
#include "ValueMap.h"
#include "ValueMapProject.h"

#include <QDir>
#include <QTemporaryDir>

#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace MapsFixture;
using namespace ShapefileDamage;

namespace {

QString DemoBase()
{
    return QDir(QStringLiteral(KORVALEN_DEMO_DIR)).filePath(QStringLiteral("kaart/demo_vlakken"));
}

// A feature to write; an empty WKB writes a polygon without geometry (a null shape).
TVectorFeature Feature(const QVariantList &attributes, const QByteArray &wkb)
{
    TVectorFeature feature;
    feature.Attributes = attributes;
    feature.Wkb = wkb;
    return feature;
}

// What a full read of the file gave: the records read, those whose geometry could not be read
// (by number, from 1), or the error that ended it.
struct TRead
{
    int Count = 0;
    QList<qint64> Unreadable;
    int WithoutGeometry = 0; // neither geometry nor a fault: a null shape
    QString Error;
};

TRead ReadAll(const QString &path, bool keepUnreadable)
{
    TRead read;
    try {
        auto reader = KorvalenMaps().OpenVector(path);
        reader->SetKeyField(reader->FieldIndex(QStringLiteral("ELMID")));
        reader->SetKeepUnreadableGeometry(keepUnreadable);
        TVectorFeature f;
        while (reader->Next(f)) {
            ++read.Count;
            if (!f.Fault.isEmpty())
                read.Unreadable << f.Record;
            else if (f.Wkb.isEmpty())
                ++read.WithoutGeometry;
        }
    } catch (const EKorvalenError &e) {
        read.Error = e.Message();
    }
    return read;
}

} // namespace

TEST(DamagedShapefile, NoDamagedCopyOfTheDemoMapIsReadShort)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const TShapefileBytes demo = TShapefileBytes::Load(DemoBase());
    const int records = demo.Records();
    ASSERT_EQ(records, 48);
    const QString base = dir.filePath(QStringLiteral("kapot"));
    const QString path = QDir::toNativeSeparators(base + QStringLiteral(".shp"));
    for (const TDamageKind &damage : DamageKinds()) {
        SCOPED_TRACE(damage.Name);
        QStringList wrong;
        for (int k = 0; k < records; ++k) {
            TShapefileBytes copy = demo;
            damage.Apply(copy, k);
            copy.Write(base);
            const QString record = QStringLiteral("record %1").arg(k + 1);
            // Refused, naming the file and the first damaged record (the demo's key is its number).
            const TRead strict = ReadAll(base + QStringLiteral(".shp"), false);
            if (!strict.Error.contains(path) || !strict.Error.contains(record))
                wrong << QStringLiteral("%1: %2 records, '%3'").arg(record).arg(strict.Count).arg(strict.Error);
            // Kept: refused as well, or every record with the damaged ones named from the first on.
            const TRead kept = ReadAll(base + QStringLiteral(".shp"), true);
            if (kept.Error.isEmpty()
                && (kept.Count != records || kept.Unreadable.value(0) != k + 1 || kept.WithoutGeometry != 0))
                wrong << QStringLiteral("%1 kept: %2 records, unreadable from %3")
                             .arg(record)
                             .arg(kept.Count)
                             .arg(kept.Unreadable.value(0));
            else if (!kept.Error.isEmpty() && !kept.Error.contains(record))
                wrong << QStringLiteral("%1 kept: '%2'").arg(record, kept.Error);
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " reads of " << 2 * records << " wrong, first: "
                                     << wrong.value(0).toStdString();
    }
}

TEST(DamagedShapefile, WholeMapsAreReadAsTheyAre)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("kaart"));
    const TShapefileBytes demo = TShapefileBytes::Load(DemoBase());
    const struct
    {
        const char *Name;
        std::function<QString()> Make; // the path of the .shp
        int Count;
        int WithoutGeometry;
        const char *Error; // part of the refusal, or empty
    } cases[] = {
        {"the demo map", [] { return DemoBase() + QStringLiteral(".shp"); }, 48, 0, ""},
        {"the Terhorst map", [] { return QStringLiteral(KORVALEN_SOURCE_DIR "/tests/data/terhorst/vlakken.shp"); }, 417, 0, ""},
        {"a record deleted in the .dbf",
         [&] {
             TShapefileBytes s = demo;
             s.Dbf[s.DbfHeader() + 5 * s.DbfRecordSize()] = '*';
             s.Write(base);
             return base + QStringLiteral(".shp");
         },
         47, 0, ""},
        {"a polygon without geometry (a null shape)",
         [&] {
             const QString shp = base + QStringLiteral("_leeg.shp");
             TVectorWriterSetup setup;
             setup.Path = shp;
             setup.Fields << TVectorField{QStringLiteral("ELMID"), TVectorFieldType::Integer, 9, 0};
             auto writer = KorvalenMaps().CreateVector(setup);
             writer->Add(Feature({1}, SquareWkb(150000, 450000, 100)));
             writer->Add(Feature({2}, QByteArray()));
             writer->Commit();
             return shp;
         },
         2, 1, ""},
        {"extensions in capitals, the .DBF cut",
         [&] {
             TShapefileBytes s = demo;
             s.CutDbf(20);
             s.Write(base + QStringLiteral("_hoofd"), ".SHP", ".SHX", ".DBF");
             return base + QStringLiteral("_hoofd.SHP");
         },
         0, 0, "'kaart_hoofd.DBF' is korter dan zijn kop aangeeft"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString shp = c.Make();
        for (bool keep : {false, true}) {
            const TRead read = ReadAll(shp, keep);
            if (*c.Error) {
                EXPECT_TRUE(read.Error.contains(QString::fromUtf8(c.Error))) << read.Error.toStdString();
                continue;
            }
            EXPECT_EQ(read.Error.toStdString(), "");
            EXPECT_EQ(read.Count, c.Count);
            EXPECT_TRUE(read.Unreadable.isEmpty());
            EXPECT_EQ(read.WithoutGeometry, c.WithoutGeometry);
        }
    }
}

// The messages, as the user reads them: the file, the record from 1, its key, and why.
TEST(DamagedShapefile, TheMessageNamesFileRecordKeyAndCause)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("kapot"));
    const QString path = QDir::toNativeSeparators(base + QStringLiteral(".shp"));
    const TShapefileBytes demo = TShapefileBytes::Load(DemoBase());
    const int dbfSize = demo.DbfHeader() + 34 * demo.DbfRecordSize();
    const struct
    {
        const char *Name;
        std::function<void(TShapefileBytes &)> Damage;
        QString Message;
    } cases[] = {
        {"the .dbf cut after 34 records", [](TShapefileBytes &s) { s.CutDbf(34); },
         QStringLiteral("'kapot.dbf' is korter dan zijn kop aangeeft (%1 van de %2 bytes); vanaf record 35 ontbreken de "
                        "attributen")
             .arg(dbfSize)
             .arg(demo.DbfHeader() + 48 * demo.DbfRecordSize())},
        {"the .shp cut before record 6", [](TShapefileBytes &s) { s.CutShp(5); },
         QStringLiteral("'kapot.shp' is korter dan zijn kop aangeeft (%1 van de %2 bytes); vanaf record 6 ontbreken de "
                        "vlakken")
             .arg(demo.Offset(5))
             .arg(demo.Shp.size())},
        {"the .shx and the .dbf counting differently", [](TShapefileBytes &s) { s.CutShx(40, true); },
         QStringLiteral("'kapot.shx' telt 40 records en 'kapot.dbf' 48; vanaf record 41 ontbreken ze in 'kapot.shx'")},
        {"record 11 without parts", [](TShapefileBytes &s) { s.SetParts(10, [](int, int) { return 0; }); },
         QStringLiteral("de geometrie van record 11 (ELMID 11) kan niet worden gelezen (de vorm heeft 0 delen)")},
        {"record 3 sent past the end", [](TShapefileBytes &s) { s.IndexPastTheEnd(2); },
         QStringLiteral("de geometrie van record 3 (ELMID 3) kan niet worden gelezen ('kapot.shx' wijst naar een plaats "
                        "buiten 'kapot.shp')")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TShapefileBytes copy = demo;
        c.Damage(copy);
        copy.Write(base);
        EXPECT_EQ(ReadAll(base + QStringLiteral(".shp"), false).Error.toStdString(),
                  QStringLiteral("Het GIS-bestand '%1' is beschadigd: %2.").arg(path, c.Message).toStdString());
    }
}

// Record 11 without parts (a polygon the map would silently lack) and the .dbf cut after 34
// records (which once gave a value map of 34 of 48 polygons and a short import), through each
// reader of a user's map.
TEST(DamagedShapefile, TheValueMapWarnsAndTheOtherReadersRefuse)
{
    TMapsFixture maps;
    TRecordingInteraction ui;
    TScopedInteraction scoped(ui);
    QTemporaryDir dir;
    const TShapefileBytes demo = TShapefileBytes::Load(DemoBase());
    TShapefileBytes noParts = demo, cut = demo;
    noParts.SetParts(10, [](int, int) { return 0; });
    cut.CutDbf(34);
    noParts.Write(dir.filePath(QStringLiteral("zonder_delen")));
    cut.Write(dir.filePath(QStringLiteral("afgebroken")));
    const QString noPartsShp = dir.filePath(QStringLiteral("zonder_delen.shp"));
    const QString cutShp = dir.filePath(QStringLiteral("afgebroken.shp"));

    // The value map shows every polygon it can and names the one it cannot.
    TMapPolygons polygons = ReadMapPolygons(QStringLiteral("ELMID"), *KorvalenMaps().OpenVector(noPartsShp));
    EXPECT_EQ(polygons.Count(), 48);
    EXPECT_EQ(polygons.Unreadable, QStringList{QStringLiteral("11 (11): de vorm heeft 0 delen")});
    EXPECT_TRUE(polygons.Shapes->Geometries.at(10).isNull());
    EXPECT_THROW(ReadMapPolygons(QStringLiteral("ELMID"), *KorvalenMaps().OpenVector(cutShp)), EKorvalenError);

    const struct
    {
        const char *Name;
        std::function<void(const QString &)> Read;
    } refusing[] = {
        {"the free-format import",
         [&ui](const QString &shp) {
             ui.ComboAnswers = {QStringLiteral("A1")};
             TSheet sheet;
             TFreeFormatMap::ImportShapefile(*KorvalenMaps().OpenVector(shp), sheet);
         }},
        {"a map layer the user adds", [](const QString &shp) { delete OpenShapefileLayer(shp, QStringLiteral("kaart")); }},
    };
    for (const auto &reader : refusing) {
        SCOPED_TRACE(reader.Name);
        const QString noPartsRefusal = Failure([&] { reader.Read(noPartsShp); });
        EXPECT_TRUE(noPartsRefusal.contains(QDir::toNativeSeparators(noPartsShp))
                    && noPartsRefusal.contains(QStringLiteral("record 11 (ELMID 11)")))
            << noPartsRefusal.toStdString();
        const QString cutRefusal = Failure([&] { reader.Read(cutShp); });
        EXPECT_TRUE(cutRefusal.contains(QDir::toNativeSeparators(cutShp)) && cutRefusal.contains(QStringLiteral("record 35 ")))
            << cutRefusal.toStdString();
    }
}

// The value map on the page: every polygon stays in its layers, the damaged one named in one
// warning; a map that cannot be read to its end is no map.
TEST(DamagedShapefile, TheValueMapPageNamesTheDamagedPolygon)
{
    TValueMapProject p;
    TShapefileBytes set = TShapefileBytes::Load(p.Dir.filePath(QStringLiteral("vlakken")));
    const TShapefileBytes whole = set;
    set.SetParts(1, [](int, int) { return 0; });
    set.Write(p.Dir.filePath(QStringLiteral("vlakken")));
    p.Page->ShowMap(true);
    ASSERT_TRUE(p.Layer(0));
    EXPECT_EQ(p.Layer(0)->featureCount(), 7);
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"),
                         QStringLiteral("Het vlakkenbestand '%1' is beschadigd: van 1 vlak(ken) kan de geometrie niet "
                                        "worden gelezen; die ontbreken op de kaart, maar hun waarden staan wel in de "
                                        "attribuuttabel. Vlak (volgnummer in het vlakkenbestand), sleutel en reden: 2 (2): "
                                        "de vorm heeft 0 delen.")
                             .arg(QDir::toNativeSeparators(p.State.FShapefile))));

    set = whole;
    set.CutShp(4);
    set.Write(p.Dir.filePath(QStringLiteral("vlakken")));
    EXPECT_THROW(p.Page->ShowMap(true), EKorvalenError);
    EXPECT_TRUE(p.Page->GISLayers().isEmpty());
}

// The comparison refuses a damaged map: its grid would have a hole where the polygon lies, or a
// strip where the map broke off. A polygon is named by its record, counted from 1.
TEST(DamagedShapefile, TheComparisonRefusesADamagedMapNamingFileAndRecord)
{
    using namespace QvxFixture;
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("resultaat"));
    const QString shp = base + QStringLiteral(".shp");
    WriteQvx(shp, {Square(150000, 450000, 50, PhOnly(4)), Square(150100, 450000, 50, PhOnly(5)),
                   Square(150200, 450000, 50, PhOnly(6))});
    const TShapefileBytes whole = TShapefileBytes::Load(base);
    const QString path = QDir::toNativeSeparators(shp);
    const struct
    {
        const char *Name;
        std::function<void()> Damage;
        QString Message;
    } cases[] = {
        {"a record without parts",
         [&] {
             TShapefileBytes s = whole;
             s.SetParts(1, [](int, int) { return 0; });
             s.Write(base);
         },
         QStringLiteral("Het GIS-bestand '%1' is beschadigd: de geometrie van record 2 (ID 2) kan niet worden gelezen "
                        "(de vorm heeft 0 delen).")
             .arg(path)},
        {"the .dbf cut",
         [&] {
             TShapefileBytes s = whole;
             s.CutDbf(1);
             s.Write(base);
         },
         QStringLiteral("Het GIS-bestand '%1' is beschadigd: 'resultaat.dbf' is korter dan zijn kop aangeeft (%2 van de "
                        "%3 bytes); vanaf record 2 ontbreken de attributen.")
             .arg(path)
             .arg(whole.DbfHeader() + whole.DbfRecordSize())
             .arg(whole.DbfHeader() + 3 * whole.DbfRecordSize())},
        {"a polygon without geometry",
         [&] {
             TVectorWriterSetup setup;
             setup.Path = shp;
             setup.Fields << TVectorField{QStringLiteral("ID"), TVectorFieldType::Integer, 7, 0};
             for (const QString &f : FactorFields)
                 setup.Fields << TVectorField{f, TVectorFieldType::Real, 8, 2};
             auto writer = KorvalenMaps().CreateVector(setup);
             writer->Add(Feature({1, 4.0, 0.0, 0.0, 0.0, 0.0, 0.0}, SquareWkb(150000, 450000, 50)));
             writer->Add(Feature({2, 5.0, 0.0, 0.0, 0.0, 0.0, 0.0}, QByteArray()));
             writer->Commit();
         },
         QStringLiteral("De kaart '%1' heeft in vlak 2 geen vlak met een oppervlakte, zodat het verschilraster daar een "
                        "gat zou hebben. Herstel de kaart voordat u haar vergelijkt.")
             .arg(path)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Damage();
        EXPECT_EQ(Failure([&] { TComparisonMap::Load(shp, FactorFields); }).toStdString(), c.Message.toStdString());
    }
}
