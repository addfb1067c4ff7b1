// A damaged shapefile is never read as a shorter layer. The demo map cut at every record
// boundary of its .shp, .shx and .dbf (as a copy that broke off leaves it, and with the header
// made to fit as a writer that stopped early leaves it), with a record whose part count, point
// count or place in the .shx does not fit, a record or its content or points zeroed, an index
// entry at another record, a number in the .dbf with a stray character or a vertex outside its
// record's box, is refused naming the file and the first damaged record; a reader that keeps
// records without readable geometry gets every record, the damaged ones named. Whole maps, the
// habits of other writers, deleted records and null shapes read as they are. Then what the
// readers of a user's map make of a damaged one: the value map warns, the others refuse; a value
// a reader does not use is no reason to refuse, and a map without .prj is no damaged map.

#include "ComparisonMap.h"
#include "FailureText.h"
#include "KorvalenFreeFormatMap.h"
#include "MapsFixture.h"
#include "MyGisFunctions.h"
#include "NumberFormat.h"
#include "QvxFixture.h"
#include "RecordingInteraction.h"
#include "ShapefileDamage.h"
#include "ShapefileRaw.h"
#include "ValueMap.h"
#include "ValueMapProject.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <qgsvectorlayer.h>

#include <cpl_conv.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

using namespace MapsFixture;
using namespace ShapefileDamage;

namespace {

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
    QByteArray Geometries;   // every geometry read, one after another
    QString Error;
};

// A reader that uses every field of the map: each value is held to its text in the file.
TRead ReadAll(const QString &path, bool keepUnreadable)
{
    TRead read;
    try {
        auto reader = KorvalenMaps().OpenVector(path);
        reader->SetKeyField(reader->FieldIndex(QStringLiteral("ELMID")));
        QVector<int> every;
        for (int i = 0; i < reader->Fields().size(); ++i)
            every << i;
        reader->SetCheckedFields(every);
        reader->SetKeepUnreadableGeometry(keepUnreadable);
        TVectorFeature f;
        while (reader->Next(f)) {
            ++read.Count;
            read.Geometries += f.Wkb;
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
            const int first = damage.FirstDamaged(k, records) + 1;
            const QString record = QStringLiteral("record %1").arg(first);
            // The record named as a whole number: "record 1" is not "record 10".
            const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(record));
            // Refused, naming the file and the first damaged record (the demo's key is its number).
            const TRead strict = ReadAll(base + QStringLiteral(".shp"), false);
            if (!strict.Error.contains(path) || !strict.Error.contains(named))
                wrong << QStringLiteral("%1: %2 records, '%3'").arg(record).arg(strict.Count).arg(strict.Error);
            // Kept: refused as well, or every record with the damaged ones named from the first on.
            const TRead kept = ReadAll(base + QStringLiteral(".shp"), true);
            if (kept.Error.isEmpty()
                && (kept.Count != records || kept.Unreadable.value(0) != first || kept.WithoutGeometry != 0))
                wrong << QStringLiteral("%1 kept: %2 records, unreadable from %3")
                             .arg(record)
                             .arg(kept.Count)
                             .arg(kept.Unreadable.value(0));
            else if (!kept.Error.isEmpty() && !kept.Error.contains(named))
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
    const QByteArray demoGeometries = ReadAll(DemoBase() + QStringLiteral(".shp"), false).Geometries;
    ASSERT_FALSE(demoGeometries.isEmpty());
    // The demo map as another writer leaves it: read whole, every polygon as in the demo map.
    const auto habit = [&](const std::function<void(TShapefileBytes &)> &change) {
        return [&, change] {
            TShapefileBytes s = demo;
            change(s);
            s.Write(base);
            return base + QStringLiteral(".shp");
        };
    };
    const struct
    {
        const char *Name;
        std::function<QString()> Make; // the path of the .shp
        int Count;
        int WithoutGeometry;
        const char *Error; // part of the refusal, or empty
        bool AsTheDemo = false; // the same polygons as the demo map
    } cases[] = {
        {"records numbered from 0", habit([](TShapefileBytes &s) { s.Renumber([](int k) { return k; }); }), 48, 0, "", true},
        {"records numbered from 5, as an extract keeps them",
         habit([](TShapefileBytes &s) { s.Renumber([](int k) { return k + 5; }); }), 48, 0, "", true},
        {"records numbered twice each (0, 0, 1, 1 ...)",
         habit([](TShapefileBytes &s) { s.Renumber([](int k) { return k / 2; }); }), 48, 0, "", true},
        {"index lengths counting the record header (4 words more)",
         habit([](TShapefileBytes &s) { s.IndexLengthsWithHeader(); }), 48, 0, "", true},
        {"record 8 grown and rewritten at the end", habit([](TShapefileBytes &s) { s.RewriteAtEnd(7); }), 48, 0, "", true},
        {"records 1 and 48 rewritten at the end",
         habit([](TShapefileBytes &s) {
             s.RewriteAtEnd(0);
             s.RewriteAtEnd(47);
         }),
         48, 0, "", true},
        {"every record with an empty box", habit([](TShapefileBytes &s) { s.EmptyBoxes(); }), 48, 0, "", true},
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
            if (c.AsTheDemo) {
                EXPECT_TRUE(read.Geometries == demoGeometries);
            }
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
                         QStringLiteral("Het GIS-bestand '%1' is beschadigd: van 1 vlak(ken) kan de geometrie niet "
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

// The comparison refuses a damaged map: its grid would have a hole where the polygon lies, a strip
// where the map broke off, or another polygon's shape or a smaller value where a record is not
// what its index or its text says. A polygon is named by its record, counted from 1.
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
        {"record 2 zeroed",
         [&] {
             TShapefileBytes s = whole;
             s.ZeroRecord(1);
             s.Write(base);
         },
         QStringLiteral("Het GIS-bestand '%1' is beschadigd: de geometrie van record 2 (ID 2) kan niet worden gelezen "
                        "(het record in 'resultaat.shp' is 0 bytes lang, 'resultaat.shx' geeft %2 bytes op).")
             .arg(path)
             .arg(2 * TShapefileBytes::BigEndian(whole.Shx, 100 + 8 + 4))},
        {"the content of record 2 zeroed under its header",
         [&] {
             TShapefileBytes s = whole;
             s.ZeroContent(1);
             s.Write(base);
         },
         QStringLiteral("Het GIS-bestand '%1' is beschadigd: de geometrie van record 2 (ID 2) kan niet worden gelezen "
                        "(het record heeft vormtype 0 (geen vorm), maar is %2 bytes lang in plaats van 4).")
             .arg(path)
             .arg(2 * TShapefileBytes::BigEndian(whole.Shx, 100 + 8 + 4))},
        {"a vertex of record 3 200 km north of its box",
         [&] {
             TShapefileBytes s = whole;
             s.SetVertex(2, 1, s.VertexX(2, 1), s.VertexY(2, 1) + 200000);
             s.Write(base);
         },
         QStringLiteral("Het GIS-bestand '%1' is beschadigd: de geometrie van record 3 (ID 3) kan niet worden gelezen "
                        "(punt 2 van de vorm (x = 150200, y = 650050) ligt buiten het vak dat het record opgeeft (x van "
                        "150200 tot 150250, y van 450000 tot 450050)).")
             .arg(path)},
        {"the entries of records 1 and 3 swapped",
         [&] {
             TShapefileBytes s = whole;
             s.SwapIndex(0, 2);
             s.Write(base);
         },
         QStringLiteral("Het GIS-bestand '%1' is beschadigd: de geometrie van record 1 (ID 1) kan niet worden gelezen "
                        "('resultaat.shx' wijst naar record 3 in 'resultaat.shp').")
             .arg(path)},
        {"the pH 6.00 of record 3 with a stray byte",
         [&] {
             TShapefileBytes s = whole;
             s.StrayByte(2, s.DbfField("ph"), '\x01');
             s.Write(base);
         },
         QStringLiteral("Het GIS-bestand '%1' is beschadigd: de tekst '6.0\uFFFD' in veld 'ph' van record 3 (ID 3) is geen "
                        "getal.")
             .arg(path)},
        {"the pH of record 2 'inf', which GDAL reads as infinity",
         [&] {
             TShapefileBytes s = whole;
             s.SetDbfText(1, s.DbfField("ph"), "inf");
             s.Write(base);
         },
         QStringLiteral("Het GIS-bestand '%1' is beschadigd: de tekst 'inf' in veld 'ph' van record 2 (ID 2) is geen getal.")
             .arg(path)},
        {"the key of record 1 '1.5'",
         [&] {
             TShapefileBytes s = whole;
             s.SetDbfText(0, s.DbfField("ID"), "1.5");
             s.Write(base);
         },
         QStringLiteral("Het GIS-bestand '%1' is beschadigd: de tekst '1.5' in veld 'ID' van record 1 is geen geheel getal.")
             .arg(path)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Damage();
        EXPECT_EQ(Failure([&] { TComparisonMap::Load(shp, FactorFields); }).toStdString(), c.Message.toStdString());
    }
}

namespace {

// What the full message of a refused demo copy says after "is beschadigd: ".
QString Refusal(const QString &shp)
{
    const QString error = ReadAll(shp, false).Error;
    const int at = error.indexOf(QStringLiteral("is beschadigd: "));
    return at < 0 ? error : error.mid(at + 15);
}

} // namespace

// A record that is not the one its index entry points at, a record whose content or points were
// zeroed under its header, a vertex outside the box its record states, a number or date in the
// .dbf that does not read whole: each was read without a word (a polygon fewer or at (0, 0),
// another polygon's shape, a spike across the map, another polygon's key, a smaller cover, no
// date). Now the file, the record (from 1), its key where it has one, and what is wrong are named;
// a point far outside the national grid inside a box made to fit is named as a person reads it.
TEST(DamagedShapefile, TheRecordAgainstItsIndexTheValuesAndThePointsAreNamed)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("kapot"));
    const QString shp = base + QStringLiteral(".shp");
    const TShapefileBytes demo = TShapefileBytes::Load(DemoBase());
    const int elmid = demo.DbfField("ELMID"), a1 = demo.DbfField("A1"), datum = demo.DbfField("DATUM");
    ASSERT_EQ(demo.DbfText(2, a1), QByteArray(" 70"));
    const QString recordThree = QString::number(2 * TShapefileBytes::BigEndian(demo.Shx, 100 + 8 * 2 + 4));
    static const int recordFiveWords = TShapefileBytes::BigEndian(demo.Shx, 100 + 8 * 4 + 4);
    const struct
    {
        const char *Name;
        std::function<void(TShapefileBytes &)> Damage;
        QString Message; // after "is beschadigd: ": whole when it ends in a full stop, else its start
    } cases[] = {
        {"record 3 zeroed", [](TShapefileBytes &s) { s.ZeroRecord(2); },
         QStringLiteral("de geometrie van record 3 (ELMID 3) kan niet worden gelezen (het record in 'kapot.shp' is 0 "
                        "bytes lang, 'kapot.shx' geeft %1 bytes op).")
             .arg(recordThree)},
        {"the content of record 3 zeroed under its whole header", [](TShapefileBytes &s) { s.ZeroContent(2); },
         QStringLiteral("de geometrie van record 3 (ELMID 3) kan niet worden gelezen (het record heeft vormtype 0 (geen "
                        "vorm), maar is %1 bytes lang in plaats van 4).")
             .arg(recordThree)},
        {"the points of record 3 zeroed", [](TShapefileBytes &s) { s.ZeroPoints(2); },
         QStringLiteral("de geometrie van record 3 (ELMID 3) kan niet worden gelezen (alle %1 punten van de vorm liggen "
                        "op (0, 0)).")
             .arg(TShapefileBytes::LittleEndian(demo.Shp, demo.Offset(2) + 8 + 40))},
        {"a vertex of record 3 moved 200 km north, out of its record's box",
         [](TShapefileBytes &s) { s.SetVertex(2, 1, s.VertexX(2, 1), s.VertexY(2, 1) + 200000); },
         QStringLiteral("de geometrie van record 3 (ELMID 3) kan niet worden gelezen (punt 2 van de vorm (x = %1, y = %2) "
                        "ligt buiten het vak dat het record opgeeft (")
             .arg(QString::number(demo.VertexX(2, 1), 'g', 10), QString::number(demo.VertexY(2, 1) + 200000, 'g', 10))},
        {"one byte of a vertex of record 3 making its y about 1e-134",
         [](TShapefileBytes &s) { s.SetVertexYTopByte(2, 1, 0x24); },
         QStringLiteral("de geometrie van record 3 (ELMID 3) kan niet worden gelezen (punt 2 van de vorm (x = %1, y = ")
             .arg(QString::number(demo.VertexX(2, 1), 'g', 10))},
        {"the entry of record 5 at record 4", [](TShapefileBytes &s) { s.IndexAt(4, 3); },
         QStringLiteral("de geometrie van record 5 (ELMID 5) kan niet worden gelezen ('kapot.shx' wijst naar record 4 in "
                        "'kapot.shp').")},
        {"the entries of records 3 and 6 swapped", [](TShapefileBytes &s) { s.SwapIndex(2, 5); },
         QStringLiteral("de geometrie van record 3 (ELMID 3) kan niet worden gelezen ('kapot.shx' wijst naar record 6 in "
                        "'kapot.shp').")},
        {"the entry of record 5 one word longer than its record",
         [](TShapefileBytes &s) { TShapefileBytes::SetBigEndian(s.Shx, 100 + 8 * 4 + 4, recordFiveWords + 1); },
         QStringLiteral("de geometrie van record 5 (ELMID 5) kan niet worden gelezen (het record in 'kapot.shp' is %1 "
                        "bytes lang, 'kapot.shx' geeft %2 bytes op).")
             .arg(2 * recordFiveWords)
             .arg(2 * recordFiveWords + 2)},
        {"key 10 written '1x'", [elmid](TShapefileBytes &s) { s.SetDbfText(9, elmid, "1x"); },
         QStringLiteral("de tekst '1x' in veld 'ELMID' van record 10 is geen geheel getal.")},
        {"the cover 70 of record 3 with a stray byte", [a1](TShapefileBytes &s) { s.StrayByte(2, a1, '\x01'); },
         QStringLiteral("de tekst '7\uFFFD' in veld 'A1' van record 3 (ELMID 3) is geen geheel getal.")},
        {"the date of record 4 with a letter O", [datum](TShapefileBytes &s) { s.SetDbfText(3, datum, "2023O609"); },
         QStringLiteral("de tekst '2023O609' in veld 'DATUM' van record 4 (ELMID 4) is geen datum.")},
        {"the date of record 4 on 30 February", [datum](TShapefileBytes &s) { s.SetDbfText(3, datum, "20230230"); },
         QStringLiteral("de tekst '20230230' in veld 'DATUM' van record 4 (ELMID 4) is geen datum.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TShapefileBytes copy = demo;
        c.Damage(copy);
        copy.Write(base);
        const QString refusal = Refusal(shp);
        if (c.Message.endsWith(QLatin1Char('.')))
            EXPECT_EQ(refusal.toStdString(), c.Message.toStdString());
        else
            EXPECT_TRUE(refusal.startsWith(c.Message)) << refusal.toStdString();
    }
    // The byte made y as small as it is: named as a person reads it.
    TShapefileBytes tiny = demo;
    tiny.SetVertexYTopByte(2, 1, 0x24);
    tiny.Write(base);
    EXPECT_TRUE(Refusal(shp).contains(QRegularExpression(QStringLiteral("y = \\d(\\.\\d)?e-13\\d\\)"))))
        << Refusal(shp).toStdString();

    // A vertex at x = 4,973,930, y = 973,211,975 or the lowest double in the national grid, inside a
    // box made to fit: refused, naming the point as a person reads it and where points may lie,
    // which holds the whole grid with room round it and none of these.
    const struct
    {
        int Record; // from 1
        double X, Y;
        const char *Shown; // x and y in the message
    } far[] = {{6, 4973930, demo.VertexY(5, 1), "x = 4973930, y = "},
               {7, demo.VertexX(6, 1), 973211975, ", y = 973211975"},
               {8, std::numeric_limits<double>::lowest(), demo.VertexY(7, 1), "x = -1.8e308, y = "}};
    for (const auto &f : far) {
        SCOPED_TRACE(f.Record);
        TShapefileBytes copy = demo;
        copy.SetVertex(f.Record - 1, 1, f.X, f.Y);
        copy.FitBoxes();
        copy.Write(base);
        EXPECT_TRUE(Refusal(shp).contains(QString::fromLatin1(f.Shown))) << Refusal(shp).toStdString();
        const QString refusal = Refusal(shp);
        const QRegularExpression form(
            QStringLiteral("^de geometrie van record %1 \\(ELMID %1\\) kan niet worden gelezen \\(de vorm heeft een punt ver "
                           "buiten het gebied van Amersfoort / RD New \\(x = %2, y = %3; verwacht x van (-?\\d+) tot "
                           "(-?\\d+) en y van (-?\\d+) tot (-?\\d+)\\)\\)\\.$")
                .arg(f.Record)
                .arg(NumberFormat::FormatShort(f.X), NumberFormat::FormatShort(f.Y)));
        const QRegularExpressionMatch match = form.match(refusal);
        ASSERT_TRUE(match.hasMatch()) << refusal.toStdString();
        const double xMin = match.captured(1).toDouble(), xMax = match.captured(2).toDouble();
        const double yMin = match.captured(3).toDouble(), yMax = match.captured(4).toDouble();
        EXPECT_LT(xMin, -100000);
        EXPECT_GT(xMax, 400000);
        EXPECT_LT(yMin, 200000);
        EXPECT_GT(yMax, 725000);
        EXPECT_LT(xMax, 4973930);
        EXPECT_LT(yMax, 973211975);
        EXPECT_GT(xMin, -1e308);
    }
}

// The same damage through each reader of a user's map, as one table says: the value map keeps a
// polygon without geometry or without key and names it; the free-format import refuses, naming
// the record (and the field and the text), so that no row goes missing without a word ("*0", a
// NUL before the digit made it leave out a cover's row); a layer the user adds refuses a damaged
// geometry and takes the values it only shows.
TEST(DamagedShapefile, EachReaderOfAUsersMapOnARecordAgainstItsIndexAValueAndAPoint)
{
    TMapsFixture maps;
    TRecordingInteraction ui;
    TScopedInteraction scoped(ui);
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("kaart"));
    const QString shp = base + QStringLiteral(".shp");
    const QString path = QDir::toNativeSeparators(shp);
    const TShapefileBytes demo = TShapefileBytes::Load(DemoBase());
    const int elmid = demo.DbfField("ELMID"), a1 = demo.DbfField("A1"), datum = demo.DbfField("DATUM");
    ASSERT_EQ(demo.DbfText(2, a1), QByteArray(" 70"));

    // The free-format import's rows, the warnings it gave, or its refusal.
    const auto import = [&ui](const QString &file, QStringList &warnings) {
        ui.Clear();
        ui.ComboAnswers = {QStringLiteral("A1")};
        TSheet sheet;
        TFreeFormatMap::ImportShapefile(*KorvalenMaps().OpenVector(file), sheet);
        QStringList rows;
        for (int r = 1; r <= sheet.RowCount(); ++r)
            rows << sheet.CellText(r, 1) + QLatin1Char('|') + sheet.CellText(r, 2) + QLatin1Char('|')
                        + sheet.CellText(r, 3) + QLatin1Char('|') + sheet.CellText(r, 8);
        warnings.clear();
        for (const auto &call : ui.Calls)
            if (call.Kind == QStringLiteral("warning"))
                warnings << call.Text;
        return rows;
    };
    QStringList noWarnings;
    const QStringList wholeRows = import(DemoBase() + QStringLiteral(".shp"), noWarnings);
    ASSERT_TRUE(noWarnings.isEmpty());
    ASSERT_EQ(wholeRows.size(), 76); // the header and 75 covers
    const QString geometryOf = QStringLiteral("Het GIS-bestand '%1' is beschadigd: de geometrie van record %2 (ELMID %2) kan "
                                              "niet worden gelezen (")
                                   .arg(path);
    const auto valueOf = [&path](const char *text, const char *field, int record, const QString &key, const char *is) {
        return QStringLiteral("Het GIS-bestand '%1' is beschadigd: de tekst '%2' in veld '%3' van record %4%5 is %6.")
            .arg(path, QString::fromUtf8(text), QString::fromLatin1(field), QString::number(record), key,
                 QString::fromLatin1(is));
    };

    const struct
    {
        const char *Name;
        std::function<void(TShapefileBytes &)> Damage;
        QStringList Unreadable; // of the value map, each up to its reason's first words
        int Keyless;            // polygon of the value map without a key (from 1), 0 for none
        QString Refusal;        // of the free-format import, up to its end or its reason
        int LayerRecord;        // the record a layer the user adds refuses (from 1), 0: it is added
    } cases[] = {
        {"record 3 zeroed", [](TShapefileBytes &s) { s.ZeroRecord(2); },
         {QStringLiteral("3 (3): het record in 'kaart.shp' is 0 bytes lang")}, 0, geometryOf.arg(3), 3},
        {"the content of record 3 zeroed under its header", [](TShapefileBytes &s) { s.ZeroContent(2); },
         {QStringLiteral("3 (3): het record heeft vormtype 0 (geen vorm)")}, 0, geometryOf.arg(3), 3},
        {"the points of record 3 zeroed", [](TShapefileBytes &s) { s.ZeroPoints(2); },
         {QStringLiteral("3 (3): alle ")}, 0, geometryOf.arg(3), 3},
        {"the entry of record 5 at record 4", [](TShapefileBytes &s) { s.IndexAt(4, 3); },
         {QStringLiteral("5 (5): 'kaart.shx' wijst naar record 4")}, 0, geometryOf.arg(5), 5},
        {"the entries of records 3 and 6 swapped", [](TShapefileBytes &s) { s.SwapIndex(2, 5); },
         {QStringLiteral("3 (3): 'kaart.shx' wijst naar record 6"), QStringLiteral("6 (6): 'kaart.shx' wijst naar record 3")},
         0, geometryOf.arg(3), 3},
        {"a vertex of record 6 at x = 4,973,930", [](TShapefileBytes &s) { s.SetVertex(5, 1, 4973930, s.VertexY(5, 1)); },
         {QStringLiteral("6 (6): punt 2 van de vorm (x = 4973930")}, 0, geometryOf.arg(6), 6},
        {"key 10 written '1x'", [elmid](TShapefileBytes &s) { s.SetDbfText(9, elmid, "1x"); }, {}, 10,
         valueOf("1x", "ELMID", 10, QString(), "geen geheel getal"), 0},
        {"key 10 written '10.5'", [elmid](TShapefileBytes &s) { s.SetDbfText(9, elmid, "10.5"); }, {}, 10,
         valueOf("10.5", "ELMID", 10, QString(), "geen geheel getal"), 0},
        {"the cover 70 of record 3 with a stray byte", [a1](TShapefileBytes &s) { s.StrayByte(2, a1, '\x01'); }, {}, 0,
         valueOf("7\uFFFD", "A1", 3, QStringLiteral(" (ELMID 3)"), "geen geheel getal"), 0},
        {"the cover of record 3 ' *0'", [a1](TShapefileBytes &s) { s.SetDbfText(2, a1, " *0"); }, {}, 0,
         valueOf("*0", "A1", 3, QStringLiteral(" (ELMID 3)"), "geen geheel getal"), 0},
        {"the cover of record 3 '*  '", [a1](TShapefileBytes &s) { s.SetDbfText(2, a1, "*  "); }, {}, 0,
         valueOf("*", "A1", 3, QStringLiteral(" (ELMID 3)"), "geen geheel getal"), 0},
        {"the cover of record 3 a NUL before its digit",
         [a1](TShapefileBytes &s) { s.SetDbfText(2, a1, QByteArray(" \0" "7", 3)); }, {}, 0,
         valueOf("\uFFFD7", "A1", 3, QStringLiteral(" (ELMID 3)"), "geen geheel getal"), 0},
        {"the date of record 4 with a letter O", [datum](TShapefileBytes &s) { s.SetDbfText(3, datum, "2023O609"); }, {}, 0,
         valueOf("2023O609", "DATUM", 4, QStringLiteral(" (ELMID 4)"), "geen datum"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TShapefileBytes copy = demo;
        c.Damage(copy);
        copy.Write(base);

        const TMapPolygons polygons = ReadMapPolygons(QStringLiteral("ELMID"), *KorvalenMaps().OpenVector(shp));
        EXPECT_EQ(polygons.Count(), 48);
        ASSERT_EQ(polygons.Unreadable.size(), c.Unreadable.size()) << polygons.Unreadable.join('\n').toStdString();
        for (int i = 0; i < c.Unreadable.size(); ++i)
            EXPECT_TRUE(polygons.Unreadable[i].startsWith(c.Unreadable[i])) << polygons.Unreadable[i].toStdString();
        // The unreadable ones are left out of the drawing, and so of a save of the layer.
        for (int i = 0; i < 48; ++i) {
            const bool unreadable = std::any_of(c.Unreadable.begin(), c.Unreadable.end(), [i](const QString &u) {
                return u.startsWith(QStringLiteral("%1 ").arg(i + 1));
            });
            EXPECT_EQ(polygons.Shapes->Geometries.at(i).isNull(), unreadable) << "polygon " << i + 1;
            EXPECT_EQ(polygons.KeyColumn.at(i).toInt(), i + 1 == c.Keyless ? 0 : i + 1) << "polygon " << i + 1;
        }

        QStringList warnings;
        const QString refusal = Failure([&] { import(shp, warnings); });
        EXPECT_TRUE(refusal.startsWith(c.Refusal)) << refusal.toStdString();

        const QString layerRefusal = Failure([&] { delete OpenShapefileLayer(shp, QStringLiteral("kaart")); });
        if (c.LayerRecord == 0)
            EXPECT_EQ(layerRefusal.toStdString(), "<no error>");
        else
            EXPECT_TRUE(layerRefusal.startsWith(geometryOf.arg(c.LayerRecord))) << layerRefusal.toStdString();
    }
}

// On the page. A key that did not read whole is no key (read as 1, "1x" gave square 2 the values
// of square 1): the warning about polygons without a key names the cause, the text found beside
// the polygon whose key is empty, and no longer says the file has no key field. A vertex far
// outside its record's box is named as an unreadable polygon and left out of the drawing, so the
// map keeps its own extent instead of a spike across it.
TEST(DamagedShapefile, TheValueMapPageNamesADamagedKeyAndAFarPoint)
{
    TValueMapProject p;
    const QString base = p.Dir.filePath(QStringLiteral("vlakken"));
    TShapefileBytes set = TShapefileBytes::Load(base);
    set.SetDbfText(1, 0, "1x");
    set.SetVertex(3, 1, 4973930, set.VertexY(3, 1));
    set.Write(base);
    p.Page->ShowMap(true);
    ASSERT_TRUE(p.Layer(0));
    QgsVectorLayer *value = p.Layer(0);
    EXPECT_EQ(value->featureCount(), 7);
    QList<QgsFeature> features;
    QgsFeatureIterator it = value->getFeatures();
    for (QgsFeature f; it.nextFeature(f);)
        features << f;
    ASSERT_EQ(features.size(), 7);
    EXPECT_EQ(features[1].attribute(QStringLiteral("ELMID")).toInt(), 0);
    EXPECT_DOUBLE_EQ(features[1].attribute(QStringLiteral("EIV")).toDouble(), -9999.0);
    EXPECT_FALSE(features[3].hasGeometry());
    EXPECT_LT(value->extent().xMaximum(), X0 + 7 * 150);

    QStringList warnings;
    for (const auto &call : p.Ui.Calls)
        if (call.Kind == QStringLiteral("warning"))
            warnings << call.Text;
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"),
                         QStringLiteral("Van 2 vlak(ken) is de sleutel leeg of beschadigd in het bestand; deze vlakken "
                                        "staan zonder sleutel op de kaart. Vlak (volgnummer in het vlakkenbestand) en "
                                        "gevonden sleutel: 2 ('1x', beschadigd), 7 (leeg).")))
        << warnings.join(QLatin1Char('\n')).toStdString();
    bool named = false;
    for (const auto &call : p.Ui.Calls)
        named = named
                || call.Text.startsWith(QStringLiteral("Het GIS-bestand '%1' is beschadigd: van 1 vlak(ken) kan de "
                                                       "geometrie niet worden gelezen; die ontbreken op de kaart, maar hun "
                                                       "waarden staan wel in de attribuuttabel. Vlak (volgnummer in het "
                                                       "vlakkenbestand), sleutel en reden: 4 (4): punt 2 van de vorm (x = "
                                                       "4973930, y = ")
                                            .arg(QDir::toNativeSeparators(p.State.FShapefile)));
    EXPECT_TRUE(named);
}

// No false alarm: a deliberate empty record (a null shape, its index and header agreeing) and a
// record deleted in the .dbf are read without a warning, and the map with the deleted record is
// saved whole.
TEST(DamagedShapefile, AnEmptyRecordAndADeletedOneReadWhole)
{
    TValueMapProject p;
    const QString base = p.Dir.filePath(QStringLiteral("vlakken"));
    const auto write = [&](bool nullShape) {
        TVectorWriterSetup setup;
        setup.Path = p.State.FShapefile;
        setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
        auto writer = KorvalenMaps().CreateVector(setup);
        for (int k = 1; k <= 6; ++k)
            writer->Add(Feature({k}, SquareWkb(TValueMapProject::Square(k).xMinimum(), Y0, 100)));
        if (nullShape)
            writer->Add(Feature({8}, QByteArray()));
        writer->Commit();
    };

    write(true);
    p.Page->ShowMap(true);
    ASSERT_TRUE(p.Layer(0));
    EXPECT_EQ(p.Layer(0)->featureCount(), 7);
    EXPECT_EQ(p.Ui.Count(QStringLiteral("warning")), 0);

    write(false);
    TShapefileBytes set = TShapefileBytes::Load(base);
    set.Dbf[set.DbfHeader() + 2 * set.DbfRecordSize()] = '*'; // square 3
    set.Write(base);
    p.Page->ShowMap(true);
    ASSERT_TRUE(p.Layer(0));
    EXPECT_EQ(p.Layer(0)->featureCount(), 5);
    EXPECT_EQ(p.Ui.Count(QStringLiteral("warning")), 0);
    const QString saved = p.Dir.filePath(QStringLiteral("opgeslagen.shp"));
    p.Ui.FileAnswers = {saved};
    p.Page->Viewer().SetActiveLayer(p.Layer(0));
    p.Page->SaveLayerAs();
    EXPECT_EQ(p.Ui.Count(QStringLiteral("warning")) + p.Ui.Count(QStringLiteral("error")), 0);
    const TRead read = ReadAll(saved, false);
    EXPECT_EQ(read.Error.toStdString(), "");
    EXPECT_EQ(read.Count, 5);
    EXPECT_EQ(read.WithoutGeometry, 0);
}

// A map without .prj is read as RD New. One in another system is whole, its coordinate system is
// missing: in UTM it was called damaged ("ver buiten het gebied van Amersfoort / RD New"), in
// degrees it was read as metres off the coast of Africa without a word. Every reader now names
// the missing .prj, the point and what to do; with its .prj the same map is transformed and read.
TEST(DamagedShapefile, AMapWithoutItsPrjIsNamedForTheMissingPrjNeverAsDamaged)
{
    using namespace QvxFixture;
    TMapsFixture maps;
    TRecordingInteraction ui;
    TScopedInteraction scoped(ui);
    QTemporaryDir dir;
    const struct
    {
        const char *Name;
        double X, Y, Size;
        int Epsg; // of the coordinates, written as the .prj when the map keeps it
        const char *Point;
    } cases[] = {
        {"UTM zone 31", 640000, 5800000, 100, 32631, "(640000, 5800000)"},
        {"degrees", 5.38, 52.15, 0.001, 4326, "(5.38, 52.15)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString shp = dir.filePath(QStringLiteral("kaart.shp"));
        const QString qvx = dir.filePath(QStringLiteral("resultaat.shp"));
        const auto write = [&](bool prj) {
            WriteSquares(shp, {{QStringLiteral("1"), c.X, c.Y, c.Size}, {QStringLiteral("2"), c.X + 2 * c.Size, c.Y, c.Size}},
                         QStringLiteral("ELMID"), prj ? c.Epsg : 0);
            WriteQvx(qvx, {Square(c.X, c.Y, c.Size, PhOnly(4))});
            QFile::remove(dir.filePath(QStringLiteral("resultaat.prj")));
        };
        const struct
        {
            const char *Name;
            QString File;
            std::function<void()> Read;
        } readers[] = {
            {"the value map", shp, [&] { ReadMapPolygons(QStringLiteral("ELMID"), *KorvalenMaps().OpenVector(shp)); }},
            {"the free-format import", shp,
             [&] {
                 ui.ComboAnswers = {QStringLiteral("ELMID")};
                 TSheet sheet;
                 TFreeFormatMap::ImportShapefile(*KorvalenMaps().OpenVector(shp), sheet);
             }},
            {"a layer the user adds", shp, [&] { delete OpenShapefileLayer(shp, QStringLiteral("kaart")); }},
            {"the comparison", qvx, [&] { TComparisonMap::Load(qvx, FactorFields); }},
        };
        write(false);
        for (const auto &reader : readers) {
            SCOPED_TRACE(reader.Name);
            EXPECT_EQ(Failure(reader.Read).toStdString(),
                      QStringLiteral("Het GIS-bestand '%1' heeft geen .prj; gelezen als RD New (EPSG:28992), maar punt %2 "
                                     "valt daarbuiten: voeg het .prj-bestand toe.")
                          .arg(QDir::toNativeSeparators(reader.File), QString::fromLatin1(c.Point))
                          .toStdString());
        }
        write(true);
        const TMapPolygons polygons = ReadMapPolygons(QStringLiteral("ELMID"), *KorvalenMaps().OpenVector(shp));
        EXPECT_EQ(polygons.Count(), 2);
        EXPECT_TRUE(polygons.Unreadable.isEmpty());
        EXPECT_EQ(Failure([&] { delete OpenShapefileLayer(shp, QStringLiteral("kaart")); }).toStdString(), "<no error>");
    }
}

// A column no reader of the program uses is no reason to refuse or to warn. Data sets from
// elsewhere hold "12.6" in a whole-number column (GDAL reads 12): the added layer, the comparison,
// the QVX export and the merge refused the map as damaged. The value map, the free-format import
// (a column before its first type), a layer the user adds and the comparison read it whole.
TEST(DamagedShapefile, AColumnNoReaderUsesIsNoReasonToRefuseOrWarn)
{
    using namespace QvxFixture;
    TMapsFixture maps;
    TRecordingInteraction ui;
    TScopedInteraction scoped(ui);
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("kaart"));
    const QString shp = base + QStringLiteral(".shp");
    const TShapefileBytes demo = TShapefileBytes::Load(DemoBase());
    TShapefileBytes map = demo;
    map.AddNumericField("OPP", 6, "12.6");
    map.Write(base);

    const TMapPolygons polygons = ReadMapPolygons(QStringLiteral("ELMID"), *KorvalenMaps().OpenVector(shp));
    EXPECT_EQ(polygons.Count(), 48);
    EXPECT_TRUE(polygons.Unreadable.isEmpty() && polygons.Keyless.isEmpty() && polygons.RefusedKeys.isEmpty());

    // Every number from the first type on is a cover: the column before it is the unused one.
    const QString before = dir.filePath(QStringLiteral("voor"));
    map = demo;
    map.SetDbfText(2, map.DbfField("A1"), "2.5");
    map.Write(before);
    ui.ComboAnswers = {QStringLiteral("A2")};
    TSheet sheet;
    EXPECT_EQ(Failure([&] {
                  TFreeFormatMap::ImportShapefile(*KorvalenMaps().OpenVector(before + QStringLiteral(".shp")), sheet);
              }).toStdString(),
              "<no error>");
    EXPECT_GT(sheet.RowCount(), 1);
    EXPECT_EQ(Failure([&] { delete OpenShapefileLayer(shp, QStringLiteral("kaart")); }).toStdString(), "<no error>");

    const QString qvx = dir.filePath(QStringLiteral("resultaat"));
    WriteQvx(qvx + QStringLiteral(".shp"), {Square(150000, 450000, 50, PhOnly(4)), Square(150100, 450000, 50, PhOnly(5))});
    TShapefileBytes result = TShapefileBytes::Load(qvx);
    result.AddNumericField("OPP", 6, "12.6");
    result.Write(qvx);
    EXPECT_EQ(Failure([&] { TComparisonMap::Load(qvx + QStringLiteral(".shp"), FactorFields); }).toStdString(),
              "<no error>");
    EXPECT_EQ(ui.Count(QStringLiteral("warning")), 0);
}

// A value a reader uses is held to its text in the file, whatever GDAL says of it. In a field whose
// name has an accent (.cpg UTF-8 or Latin-1), a cover "7x" was read as 7 without a word: GDAL's
// warning came decoded otherwise than the field's name. With GDAL's warning on numbers turned off
// (OGR_SETFIELD_NUMERIC_WARNING=NO), a key "2x" was read as 2. Both now refuse the free-format
// import, naming record, field and text; the whole maps read their accented fields, also after
// QGIS opened a shapefile layer (which turns GDAL's own reading of a .cpg off for the process).
TEST(DamagedShapefile, AValueAReaderUsesIsHeldToItsTextWhateverGdalSays)
{
    TMapsFixture maps;
    TRecordingInteraction ui;
    TScopedInteraction scoped(ui);
    QTemporaryDir dir;
    delete OpenShapefileLayer(DemoBase() + QStringLiteral(".shp"), QStringLiteral("demo"));
    const QByteArray rdNew = TShapefileBytes::Load(DemoBase()).Prj;
    const auto import = [&ui](const QString &shp, const QString &first) {
        ui.ComboAnswers = {first};
        TSheet sheet;
        TFreeFormatMap::ImportShapefile(*KorvalenMaps().OpenVector(shp), sheet);
        QStringList rows;
        for (int r = 2; r <= sheet.RowCount(); ++r)
            rows << sheet.CellText(r, 1) + QLatin1Char('|') + sheet.CellText(r, 2) + QLatin1Char('|') + sheet.CellText(r, 3);
        return rows;
    };
    const struct
    {
        const char *Name;
        const char *CodePage;
        QByteArray FieldName; // as the .dbf holds it
    } encodings[] = {
        {"UTF-8", "UTF-8", QByteArray("Zegg\xc3\xa9")},
        {"Latin-1", "88591", QByteArray("Zegg\xe9")},
    };
    for (const auto &e : encodings) {
        SCOPED_TRACE(e.Name);
        const QString base = dir.filePath(QStringLiteral("kaart_%1").arg(QString::fromLatin1(e.CodePage)));
        const QString shp = base + QStringLiteral(".shp");
        const std::vector<TRawField> fields = {{"ELMID", 'N', 9}, {e.FieldName, 'N', 3}};
        WriteRawSet(base, fields, {{"1", "70"}, {"2", "40"}}, e.CodePage, rdNew);
        EXPECT_EQ(import(shp, QStringLiteral("Zeggé")), (QStringList{"1|ZEGGÉ|70", "2|ZEGGÉ|40"}));
        WriteRawSet(base, fields, {{"1", "70"}, {"2", "7x"}}, e.CodePage, rdNew);
        EXPECT_EQ(Failure([&] { import(shp, QStringLiteral("Zeggé")); }).toStdString(),
                  QStringLiteral("Het GIS-bestand '%1' is beschadigd: de tekst '7x' in veld 'Zeggé' van record 2 (ELMID 2) "
                                 "is geen geheel getal.")
                      .arg(QDir::toNativeSeparators(shp))
                      .toStdString());
    }

    const QString base = dir.filePath(QStringLiteral("sleutels"));
    const QString shp = base + QStringLiteral(".shp");
    WriteRawSet(base, {{"ELMID", 'N', 9}, {"A1", 'N', 3}}, {{"1", "70"}, {"2x", "40"}}, nullptr, rdNew);
    CPLSetConfigOption("OGR_SETFIELD_NUMERIC_WARNING", "NO");
    const QString refusal = Failure([&] { import(shp, QStringLiteral("A1")); });
    const TMapPolygons polygons = ReadMapPolygons(QStringLiteral("ELMID"), *KorvalenMaps().OpenVector(shp));
    CPLSetConfigOption("OGR_SETFIELD_NUMERIC_WARNING", nullptr);
    EXPECT_EQ(refusal.toStdString(),
              QStringLiteral("Het GIS-bestand '%1' is beschadigd: de tekst '2x' in veld 'ELMID' van record 2 is geen "
                             "geheel getal.")
                  .arg(QDir::toNativeSeparators(shp))
                  .toStdString());
    EXPECT_EQ(polygons.Keyless, QStringList{QStringLiteral("2 ('2x', beschadigd)")});
    EXPECT_EQ(polygons.KeyColumn.value(1).toInt(), 0);
}

// What the raw view answers of a record without geometry: only a null shape (4 bytes, where its
// index says) is empty by design; a zeroed record, or one whose content was zeroed under its
// header, also has shape type 0.
TEST(DamagedShapefile, OnlyARecordThatAgreesWithItsIndexIsAnEmptyOne)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("vlakken"));
    struct TCase
    {
        const char *Name;
        std::function<void(TShapefileBytes &)> Change;
        bool Empty;
        bool Damaged;
    };
    const TCase cases[] = {
        {"a polygon", [](TShapefileBytes &) {}, false, false},
        {"a null shape", [](TShapefileBytes &s) { s.NullShape(4); }, true, false},
        {"a zeroed record", [](TShapefileBytes &s) { s.ZeroRecord(4); }, false, true},
        {"a record's content zeroed", [](TShapefileBytes &s) { s.ZeroContent(4); }, false, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TShapefileBytes set = TShapefileBytes::Load(DemoBase());
        c.Change(set);
        set.Write(base);
        TShapefileRaw raw(base + QStringLiteral(".shp"));
        ASSERT_TRUE(raw.Valid());
        EXPECT_EQ(raw.IsNullShape(4), c.Empty);
        EXPECT_EQ(raw.RecordFault(4).isEmpty(), !c.Damaged);
    }
}
