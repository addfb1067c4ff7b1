// The values a reader uses of a GeoPackage held to their stored types: each declared type of the
// GeoPackage with what it takes and what it refuses, the use a reader makes of a value on top of
// that, names from the file that cannot change the SQL, and what is left to the reader.

#include "FailureText.h"
#include "GeoPackageSql.h"
#include "KorvalenMaps.h"
#include "MapsFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include <gtest/gtest.h>

namespace {

using U = TGeoPackageValueUse;

// An empty GeoPackage made by GDAL with the statements run on it.
QString Package(const QTemporaryDir &dir, const QStringList &statements)
{
    GDALAllRegister();
    const QString path = dir.filePath(QStringLiteral("waarden.gpkg"));
    QFile::remove(path);
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    GDALDatasetUniquePtr(driver->Create(QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, nullptr));
    RunGeoPackageSql(path, statements);
    return path;
}

QString Check(const QString &path, const TGeoPackageColumns &columns)
{
    return Failure([&] { KorvalenMaps().CheckGeoPackageValues(path, columns); });
}

const QString Types = QStringLiteral(
    "CREATE TABLE waarden (fid INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, b BOOLEAN, ti TINYINT, si SMALLINT, "
    "mi MEDIUMINT, i INTEGER, f FLOAT, r REAL, t TEXT(20), bl BLOB, da DATE, dt DATETIME, o VARCHAR(10))");

} // namespace

TEST(GeoPackageValueCheck, EachDeclaredTypeAndUseTakesWhatFitsAndNamesWhatDoesNot)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const struct
    {
        const char *Column;
        U Use;
        const char *Value; // SQL
        QString Fault;     // empty: taken
    } cases[] = {
        {"b", U::AsDeclared, "1", ""},
        {"b", U::AsDeclared, "2", "het getal 2; dat is geen geheel getal van 0 tot 1 (kolomtype BOOLEAN)"},
        {"ti", U::Number, "-128", ""},
        {"ti", U::Number, "128", "het getal 128; dat is geen geheel getal van -128 tot 127 (kolomtype TINYINT)"},
        {"si", U::AsDeclared, "'abc'", "de tekst 'abc'; dat is geen geheel getal"},
        {"mi", U::Number, "2147483647", ""},
        {"mi", U::Number, "NULL", ""},
        // SQLite stores a text that reads whole as an integer as the integer.
        {"mi", U::Number, "'12 '", ""},
        {"mi", U::Number, "'12 stuks'", "de tekst '12 stuks'; dat is geen geheel getal"},
        {"i", U::Number, "9223372036854775807", ""},
        {"i", U::Number, "1.5", "het getal 1.5; dat is geen geheel getal"},
        {"f", U::Number, "7", ""},
        {"r", U::Number, "5.5", ""},
        {"r", U::AsDeclared, "'5.5x'", "de tekst '5.5x'; dat is geen getal"},
        {"r", U::AsDeclared, "x'01'", "een binaire waarde van 1 byte; dat is geen getal"},
        {"r", U::AsDeclared, "1e999", ""},
        {"r", U::Number, "1e999", "het getal inf; dat is geen getal"},
        // A text longer than its declared length is read whole all the same.
        {"t", U::Text, "'langer dan twintig tekens'", ""},
        {"t", U::Number, "' 12.5'", ""},
        {"t", U::Number, "'veel'", "de tekst 'veel'; dat is geen getal"},
        {"t", U::Number, "'a' || char(10) || 'b'", "de tekst 'a\xEF\xBF\xBD" "b'; dat is geen getal"},
        {"t", U::Number, "printf('%.70c', 'x')",
         "de tekst '" + QString(60, QLatin1Char('x')) + QChar(0x2026) + "'; dat is geen getal"},
        {"t", U::AsDeclared, "x'4142'", "een binaire waarde van 2 bytes; dat is geen tekst"},
        {"t", U::Date, "'2019-05-14'", ""},
        {"t", U::Date, "'morgen'", "de tekst 'morgen'; dat is geen datum in de vorm jjjj-mm-dd"},
        {"bl", U::AsDeclared, "x'00'", ""},
        {"bl", U::AsDeclared, "'x'", "de tekst 'x'; dat is geen binaire waarde"},
        {"da", U::Date, "'2019-05-14'", ""},
        {"da", U::Date, "'2019-05-14T00:00:00'", ""},
        {"da", U::Date, "'2019-5-4'", "de tekst '2019-5-4'; dat is geen datum in de vorm jjjj-mm-dd"},
        {"da", U::Date, "'2019/05/14'", "de tekst '2019/05/14'; dat is geen datum in de vorm jjjj-mm-dd"},
        {"da", U::Date, "' 2019-05-14'", "de tekst ' 2019-05-14'; dat is geen datum in de vorm jjjj-mm-dd"},
        {"dt", U::Date, "'2019-05-14T10:30:00.000Z'", ""},
        {"dt", U::Date, "'2019-05-14T10:30:00+02:00'", ""},
        {"dt", U::Date, "'2019-05-14 10:30'", ""},
        {"dt", U::Date, "'2019-05-14'", ""},
        {"dt", U::Date, "'2019-05-14T25:00:00'",
         "de tekst '2019-05-14T25:00:00'; dat is geen datum en tijd in de vorm jjjj-mm-ddTuu:mm:ss"},
        {"dt", U::Date, "'2019-02-29T10:00:00'",
         "de tekst '2019-02-29T10:00:00'; dat is geen datum en tijd in de vorm jjjj-mm-ddTuu:mm:ss"},
        // A type the GeoPackage does not know is held to its use only.
        {"o", U::Text, "12", ""},
        {"o", U::Text, "x'00'", "een binaire waarde van 1 byte; dat is geen tekst"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Column) + " = " + c.Value);
        const QString path = Package(dir, {Types, QStringLiteral("INSERT INTO waarden (%1) VALUES (NULL)").arg(c.Column),
                                           QStringLiteral("INSERT INTO waarden (%1) VALUES (%2)")
                                               .arg(QString::fromLatin1(c.Column), QString::fromUtf8(c.Value))});
        const QString message = Check(path, {{QStringLiteral("waarden"), QString::fromLatin1(c.Column), c.Use}});
        EXPECT_EQ(message.toStdString(),
                  c.Fault.isEmpty() ? std::string("<no error>")
                                    : QStringLiteral("Het GeoPackage '%1' is beschadigd: in rij 2 van de laag 'waarden' "
                                                     "staat in kolom '%2' %3.")
                                          .arg(QDir::toNativeSeparators(path), QString::fromLatin1(c.Column), c.Fault)
                                          .toStdString());
    }
}

// Names are found without regard to case and named as the file spells them; a name from the file
// goes into the SQL only quoted; a table without an integer key names a row by its place; a layer
// or column the file lacks is left to the reader.
TEST(GeoPackageValueCheck, NamesFromTheFileAreOnlyNames)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString path = Package(dir, {
        QStringLiteral(R"(CREATE TABLE "Vreemd ""; DROP TABLE x; --" (fid INTEGER PRIMARY KEY, "Ko""lom" MEDIUMINT))"),
        QStringLiteral(R"(INSERT INTO "Vreemd ""; DROP TABLE x; --" VALUES (7, 1), (9, '2x'))"),
        QStringLiteral("CREATE TABLE x (a TEXT)"),
        QStringLiteral("CREATE TABLE zonder (a TEXT, b MEDIUMINT)"),
        QStringLiteral("INSERT INTO zonder VALUES ('p', 1), ('q', 'veel')"),
    });
    EXPECT_EQ(Check(path, {{QStringLiteral("vreemd \"; drop table x; --"), QStringLiteral("KO\"LOM"), U::Number}})
                  .toStdString(),
              QStringLiteral("Het GeoPackage '%1' is beschadigd: in rij 9 van de laag 'Vreemd \"; DROP TABLE x; --' "
                             "staat in kolom 'Ko\"lom' de tekst '2x'; dat is geen geheel getal.")
                  .arg(QDir::toNativeSeparators(path))
                  .toStdString());
    EXPECT_EQ(Check(path, {{QStringLiteral("zonder"), QStringLiteral("b"), U::Number}}).toStdString(),
              QStringLiteral("Het GeoPackage '%1' is beschadigd: in rij 2 van de laag 'zonder' staat in kolom 'b' de "
                             "tekst 'veel'; dat is geen geheel getal.")
                  .arg(QDir::toNativeSeparators(path))
                  .toStdString());
    EXPECT_EQ(Check(path, {{QStringLiteral("x"), QStringLiteral("a"), U::Text},
                           {QStringLiteral("er niet"), QStringLiteral("a"), U::Text},
                           {QStringLiteral("zonder"), QStringLiteral("er niet"), U::Number},
                           {QStringLiteral("x' OR 1=1 --"), QStringLiteral("a"), U::Text}})
                  .toStdString(),
              "<no error>");
    // Nothing was dropped.
    GDALDatasetUniquePtr dataset(GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR));
    ASSERT_TRUE(dataset);
    OGRLayer *tables = dataset->ExecuteSQL("SELECT count(*) FROM sqlite_master WHERE name = 'x'", nullptr, nullptr);
    ASSERT_TRUE(tables);
    OGRFeatureUniquePtr count(tables->GetNextFeature());
    EXPECT_EQ(count->GetFieldAsInteger(0), 1);
    dataset->ReleaseResultSet(tables);

    // A file that is not there, or no database at all.
    const QString missing = dir.filePath(QStringLiteral("weg.gpkg"));
    EXPECT_TRUE(Check(missing, {{QStringLiteral("x"), QStringLiteral("a"), U::Text}})
                    .startsWith(QStringLiteral("Het GeoPackage '%1' kan niet worden geopend: ")
                                    .arg(QDir::toNativeSeparators(missing))));
    const QString text = dir.filePath(QStringLiteral("tekst.gpkg"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    EXPECT_TRUE(Check(text, {{QStringLiteral("x"), QStringLiteral("a"), U::Text}})
                    .startsWith(QStringLiteral("Het GeoPackage '%1' kan niet worden gelezen: ")
                                    .arg(QDir::toNativeSeparators(text))));
}
