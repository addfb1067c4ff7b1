// The raw view of a shapefile: the values a reader uses held to the texts dBase writes, and a
// written set checked whole, as the save's read-back asks it.

#include "MapsFixture.h"
#include "ShapefileDamage.h"
#include "ShapefileRaw.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ShapefileDamage;

// Blank is no value and no damage; a number is an optional sign and digits with at most the
// declared decimals (a float field may have an exponent); a date is 8 digits of a real date.
// Everything else is damage, shown as it stands.
TEST(ShapefileRaw, ValuesAsDBaseWritesThem)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("waarden"));
    const std::vector<TRawField> fields = {{"GEHEEL", 'N', 6}, {"GETAL", 'N', 8, 2}, {"DRIJVEND", 'F', 10, 3},
                                           {"DATUM", 'D', 10}, {"TEKST", 'C', 6}};
    WriteRawSet(base, fields, {{"1", "1.00", "1.000", "20230609", "x"}});
    const TShapefileBytes whole = TShapefileBytes::Load(base);
    enum { Geheel, Getal, Drijvend, Datum, Tekst };
    const struct
    {
        int Field;
        QByteArray Text; // as it stands in the field, right-aligned
        const char *Damaged; // as the view shows it, or nullptr for a value or a blank
    } cases[] = {
        {Geheel, "12", nullptr},
        {Geheel, "-12", nullptr},
        {Geheel, "+3", nullptr},
        {Geheel, "007", nullptr},
        {Geheel, "", nullptr},
        {Geheel, QByteArray(6, '\0'), nullptr},
        {Geheel, QByteArray("12\0\0", 4), nullptr},
        {Geheel, "12.6", "12.6"},
        {Geheel, "1x", "1x"},
        {Geheel, "*0", "*0"},
        {Geheel, "*", "*"},
        {Geheel, "*  ", "*"},
        {Geheel, "******", nullptr}, // the empty value as shapelib and GDAL write it
        {Geheel, "*****", "*****"},
        {Geheel, QByteArray("\0" "5", 2), "\uFFFD5"},
        {Geheel, "--1", "--1"},
        {Geheel, "1 2", "1 2"},
        {Geheel, "-", "-"},
        {Getal, "-9999.00", nullptr},
        {Getal, "4.5", nullptr},
        {Getal, ".5", nullptr},
        {Getal, "4.", nullptr},
        {Getal, "4.567", "4.567"},
        {Getal, "1.2.3", "1.2.3"},
        {Getal, "inf", "inf"},
        {Getal, "-inf", "-inf"},
        {Getal, "nan", "nan"},
        {Getal, "1e3", "1e3"},
        {Getal, "6.0\x01", "6.0\uFFFD"},
        {Drijvend, "1.5e+10", nullptr},
        {Drijvend, "-2.25E-3", nullptr},
        {Drijvend, "1.5e", "1.5e"},
        {Datum, "20230609", nullptr},
        {Datum, "20240229", nullptr},
        {Datum, "00000000", nullptr},
        {Datum, "", nullptr},
        {Datum, "20230230", "20230230"},
        {Datum, "2023O609", "2023O609"},
        {Datum, "2023-6-9", "2023-6-9"},
        {Datum, "2023-06-09", nullptr}, // in a field made wide enough for it
        {Datum, "2023-02-30", "2023-02-30"},
        {Datum, "2023-06/09", "2023-06/09"},
        {Tekst, "*0 1x", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TShapefileBytes set = whole;
        set.SetDbfText(0, c.Field, c.Text);
        set.Write(base);
        TShapefileRaw raw(base + QStringLiteral(".shp"));
        ASSERT_TRUE(raw.Valid());
        const std::optional<QString> damaged = raw.DamagedValue(0, c.Field);
        if (c.Damaged)
            EXPECT_EQ(damaged.value_or(QStringLiteral("<whole>")).toStdString(), c.Damaged);
        else
            EXPECT_FALSE(damaged.has_value()) << damaged->toStdString();
    }
}

// The check a save's read-back makes of the set it wrote: the set as a whole and every record's
// geometry, named by record.
TEST(ShapefileRaw, AWrittenSetIsCheckedWhole)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("opgeslagen"));
    const QString shp = base + QStringLiteral(".shp");
    MapsFixture::WriteSquares(shp, {{QStringLiteral("1"), 150000, 450000, 100},
                                    {QStringLiteral("2"), 150200, 450000, 100},
                                    {QStringLiteral("3"), 150400, 450000, 100}});
    EXPECT_EQ(TShapefileRaw::WrittenSetFault(shp).toStdString(), "");
    const TShapefileBytes whole = TShapefileBytes::Load(base);
    const struct
    {
        const char *Name;
        std::function<void(TShapefileBytes &)> Damage;
        const char *Fault;
    } cases[] = {
        {"the content of record 2 zeroed", [](TShapefileBytes &s) { s.ZeroContent(1); },
         "de geometrie van record 2 kan niet worden gelezen (het record heeft vormtype 0 (geen vorm), maar is 128 bytes "
         "lang in plaats van 4)"},
        {"the .dbf cut", [](TShapefileBytes &s) { s.CutDbf(2); },
         "'opgeslagen.dbf' is korter dan zijn kop aangeeft"},
        {"the .shx counting fewer records", [](TShapefileBytes &s) { s.CutShx(2, true); },
         "'opgeslagen.shx' telt 2 records en 'opgeslagen.dbf' 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TShapefileBytes set = whole;
        c.Damage(set);
        set.Write(base);
        EXPECT_TRUE(TShapefileRaw::WrittenSetFault(shp).startsWith(QString::fromUtf8(c.Fault)))
            << TShapefileRaw::WrittenSetFault(shp).toStdString();
    }
}
