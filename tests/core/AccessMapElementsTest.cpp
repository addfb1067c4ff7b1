// The map elements of a "Digitale Standaard" project from its Access mapping database: the real
// Terhorst database (an older standard without national types), the join with Access's rules on
// tables built here (no tool on this system writes .mdb), and the files that are no mapping
// database.

#include "FailureText.h"
#include "GeneralFunctions.h"
#include "KorvalenAccessMapElements.h"
#include "KorvalenError.h"
#include "RecordingInteraction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString DataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../data/") + name);
}

std::string Str(const QString &text) { return text.toStdString(); }

// A sheet row as "cell|cell|...", trailing empty cells left out.
std::string Row(const TSheet &sheet, int row)
{
    QStringList cells;
    for (int c = 1; c <= sheet.ColCount(); ++c)
        cells << sheet.CellText(row, c);
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return Str(cells.join(QLatin1Char('|')));
}

TAccessTable Table(const QString &name, const QStringList &columns, std::vector<QVariantList> rows)
{
    TAccessTable table;
    table.Name = name;
    table.Columns = columns;
    table.Rows = std::move(rows);
    return table;
}

QVariant Day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

} // namespace

TEST(AccessMapElements, TheRealTerhorstDatabaseGivesAProjectWithoutNationalTypes)
{
    TRecordingInteraction ui;
    TScopedInteraction scoped(ui);
    TSheet sheet;
    QHash<QString, QString> types;
    TAccessMapElements::Import(DataPath(QStringLiteral("terhorst/61_Terhorst.mdb")), sheet, types);

    // One warning names what is missing; everything else is read.
    ASSERT_EQ(ui.Calls.size(), 1u);
    EXPECT_EQ(Str(ui.Calls[0].Kind), "warning");
    EXPECT_EQ(Str(ui.Calls[0].Text),
              "In de Accessdatabase '61_Terhorst.mdb' ontbreekt 'DornType': de landelijke vegetatietypen (Syntaxon, "
              "LandTypeNed en LandTypeWet) blijven leeg.");

    // 844 vegetation types of 417 polygons, in the order of KarteringVegetatietype.
    EXPECT_EQ(sheet.RowCount(), 845);
    EXPECT_EQ(Row(sheet, 1), "elmid|Vegetatietype|bedekking_num|Gemeenschap|Syntaxon|LandTypeNed|LandTypeWet|Datum|Oppervlakte");
    const struct
    {
        int Row;
        const char *Text;
    } known[] = {
        {2, "1|Qc|100|Kapvlakte, vorm van Pijpestrootje||||1991/06/01|0.81479"},
        {3, "2|Ic|100|Gem. van Pijpestrootje en S. cuspidatum, vorm van Pijpestrootje (niet horstv.).||||1991/06/01|0.04916"},
        {845, "417|Je|20|Gem. van Struikheide, typische vorm met Dopheide||||1991/06/01|0.00493"},
    };
    for (const auto &k : known) {
        SCOPED_TRACE(k.Row);
        EXPECT_EQ(Row(sheet, k.Row), k.Text);
    }
    EXPECT_EQ(sheet.Kind(2, 1), TCellKind::Number);
    EXPECT_EQ(sheet.Kind(2, 8), TCellKind::Text);
    EXPECT_NEAR(sheet.Number(845, 9), 0.02465 * 20 * 0.01, 1e-15);

    // The type dictionary knows every local type, none with a national type.
    EXPECT_EQ(types.size(), 51);
    EXPECT_TRUE(types.contains(QStringLiteral("Ic")));
    EXPECT_TRUE(types.value(QStringLiteral("Jg")).isEmpty());
}

TEST(AccessMapElements, TheJoinFollowsAccessRules)
{
    const QStringList element = {"ElmID", "intern_id", "Datum", "Oppervlakte", "Locatietype"};
    const QStringList kartering = {"Locatie", "Vegetatietype", "Bedekking_num"};
    const QStringList vegetatieType = {"Code", "Gemeenschap", "Vorm", "DornType"};
    const QStringList dornType = {"Cata_ID", "Code", "LandTypeNed", "LandTypeWet"};
    TMappingTables tables;
    tables.Element = Table("Element", element,
                           {
                               {7, 1, Day(2019, 5, 14), 2.0, "v"},
                               {8, 2, QVariant(), 1.0, "V"},       // upper case, no date
                               {9, 3, Day(2019, 5, 15), 1.0, "l"}, // a line: no polygon
                               {10, 4, Day(2019, 5, 16), 1.5, "v"},
                               {11, 4, Day(2019, 5, 17), 0.5, "v"}, // the same key twice
                           });
    tables.KarteringVegetatietype = Table("KarteringVegetatietype", kartering,
                                          {
                                              {1, "A", 30},
                                              {1, "b", 70},  // the type's code in another case
                                              {2, "Q", 100}, // no such type
                                              {3, "A", 100},
                                              {5, "A", 100}, // no such element
                                              {4, "C", 50},
                                          });
    tables.VegetatieType = Table("VegetatieType", vegetatieType,
                                 {
                                     {"A", "Heide", "typische vorm", 1},
                                     {"B", "Grasland", QVariant(), 2},
                                     {"C", QVariant(), "vorm van Riet", 3},
                                 });
    tables.DornType = Table("DornType", dornType,
                            {
                                {1, "20A1", "Associatie van Struikhei", "Genisto-Callunetum"},
                                {1, "20A2", "Tweede", "Secundum"}, // a second national type of A
                                {2, "16B2", "Glanshaver", "Arrhenatheretum"},
                            });

    TSheet sheet;
    QHash<QString, QString> types;
    TAccessMapElements::FillSheet(tables, sheet, types);
    EXPECT_EQ(Row(sheet, 1), "elmid|Vegetatietype|bedekking_num|Gemeenschap|Syntaxon|LandTypeNed|LandTypeWet|Datum|Oppervlakte");
    // Columns 1 to 8 as text, the area (column 9) as a number.
    const struct
    {
        const char *Cells;
        double Area;
    } expected[] = {
        {"7|A|30|Heide, typische vorm|20A1|Associatie van Struikhei|Genisto-Callunetum|2019/05/14", 0.6},
        {"7|A|30|Heide, typische vorm|20A2|Tweede|Secundum|2019/05/14", 0.6},
        {"7|b|70|Grasland, |16B2|Glanshaver|Arrhenatheretum|2019/05/14", 1.4},
        // No date, and a type the database does not describe: empty cells, no false date.
        {"8|Q|100|, ||||", 1.0},
        {"10|C|50|, vorm van Riet||||2019/05/16", 0.75},
        {"11|C|50|, vorm van Riet||||2019/05/17", 0.25},
    };
    ASSERT_EQ(sheet.RowCount(), int(std::size(expected)) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const int row = int(i) + 2;
        QStringList cells;
        for (int c = 1; c <= 8; ++c)
            cells << sheet.CellText(row, c);
        EXPECT_EQ(Str(cells.join(QLatin1Char('|'))), expected[i].Cells) << "row " << row;
        EXPECT_NEAR(sheet.Number(row, 9), expected[i].Area, 1e-12) << "row " << row;
    }
    EXPECT_TRUE(sheet.IsEmpty(5, 8));

    // Each local type's first national type; a type without one is still known.
    EXPECT_EQ(Str(types.value(QStringLiteral("A"))), "20A1");
    EXPECT_EQ(Str(types.value(QStringLiteral("b"))), "16B2");
    EXPECT_TRUE(types.contains(QStringLiteral("Q")));
    EXPECT_TRUE(types.value(QStringLiteral("Q")).isEmpty());
}

// Column 4 joins community and form with ", " as Access's "&" joins texts: a missing half is an
// empty text, and the separator stays.
TEST(AccessMapElements, CommunityAndFormAreJoinedAsAccessJoinsThem)
{
    const struct
    {
        const char *Name;
        QVariant Gemeenschap;
        QVariant Vorm;
        bool Described; // the type has a row in VegetatieType
        const char *Expected;
    } cases[] = {
        {"both", "Heide", "typische vorm", true, "Heide, typische vorm"},
        {"no form", "Heide", QVariant(), true, "Heide, "},
        {"an empty form", "Heide", "", true, "Heide, "},
        {"no community", QVariant(), "vorm van Riet", true, ", vorm van Riet"},
        {"an empty community", "", "vorm van Riet", true, ", vorm van Riet"},
        {"neither", QVariant(), QVariant(), true, ", "},
        {"a type the database does not describe", QVariant(), QVariant(), false, ", "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TMappingTables tables;
        tables.Element = Table("Element", {"elmid", "intern_id", "Datum", "Oppervlakte", "Locatietype"},
                               {{7, 1, Day(2019, 5, 14), 1.0, "v"}});
        tables.KarteringVegetatietype =
            Table("KarteringVegetatietype", {"Locatie", "Vegetatietype", "bedekking_num"}, {{1, "A", 100}});
        tables.VegetatieType = Table("VegetatieType", {"Code", "Gemeenschap", "Vorm", "DornType"}, {});
        if (c.Described)
            tables.VegetatieType.Rows.push_back({"A", c.Gemeenschap, c.Vorm, 1});
        tables.DornType = Table("DornType", {"Cata_ID", "Code", "LandTypeNed", "LandTypeWet"}, {});
        TSheet sheet;
        QHash<QString, QString> types;
        TAccessMapElements::FillSheet(tables, sheet, types);
        ASSERT_EQ(sheet.RowCount(), 2);
        EXPECT_EQ(Str(sheet.CellText(2, 4)), c.Expected);
    }
}

TEST(AccessMapElements, FilesThatAreNoMappingDatabaseAreRefused)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("kaart.mdb"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Dit is geen Accessdatabase.\n");
    }
    // The real database cut short: libmdb must refuse it, not crash.
    const QString cut = dir.filePath(QStringLiteral("kort.mdb"));
    {
        QFile source(DataPath(QStringLiteral("terhorst/61_Terhorst.mdb")));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(source.read(2048));
    }
    const QString open = QStringLiteral("De Accessdatabase kan niet worden geopend! ");
    const struct
    {
        const char *Name;
        QString Path;
        QString Message;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("weg.mdb")),
         open + QStringLiteral("Het bestand '%1' bestaat niet.").arg(dir.filePath(QStringLiteral("weg.mdb")))},
        {"a text file", text, open + QStringLiteral("Het bestand is geen leesbare Accessdatabase.")},
        {"cut short", cut,
         open + QStringLiteral("De catalogus is onleesbaar. De Access-bibliotheek meldde: 'offset 8192 is beyond EOF' (en "
                               "nog 2 meldingen).")},
        {"another Access database", DataPath(QStringLiteral("node-adodb/node-adodb.mdb")),
         QStringLiteral("De tabel 'Element' ontbreekt in de Accessdatabase 'node-adodb.mdb'.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingInteraction ui;
        TScopedInteraction scoped(ui);
        TSheet sheet;
        QHash<QString, QString> types;
        EXPECT_EQ(Str(Failure([&] { TAccessMapElements::Import(c.Path, sheet, types); })), Str(c.Message));
        EXPECT_TRUE(ui.Calls.empty());
    }
}

TEST(AccessMapElements, TablesAreReadWithTheirTypes)
{
    const TAccessDatabase database(DataPath(QStringLiteral("node-adodb/node-adodb.mdb")));
    EXPECT_EQ(Str(database.TableNames().join(',')), "Users");
    EXPECT_EQ(Str(database.FindTable(QStringLiteral("USERS"))), "Users");
    const TAccessTable users = database.ReadTable(QStringLiteral("users"));
    EXPECT_EQ(Str(users.Columns.join(',')), "UserId,UserName,UserSex,UserBirthday,UserMarried");
    ASSERT_EQ(users.Rows.size(), 3u);
    const QVariantList &third = users.Rows[2];
    EXPECT_EQ(third.at(0).toLongLong(), 3);
    EXPECT_EQ(third.at(1).toString(), QString::fromUtf8("张三"));
    EXPECT_EQ(third.at(3).toDateTime(), QDateTime(QDate(1986, 12, 18), QTime(0, 0)));
    EXPECT_EQ(third.at(4).type(), QVariant::Bool);
    EXPECT_TRUE(third.at(4).toBool());
    EXPECT_FALSE(users.Rows[1].at(4).toBool());
    EXPECT_EQ(users.ColumnIndex(QStringLiteral("usermarried")), 4);
    EXPECT_EQ(Str(Failure([&] { database.ReadTable(QStringLiteral("Element")); })),
              "De tabel 'Element' ontbreekt in de Accessdatabase 'node-adodb.mdb'.");
}

// Damaged copies of the real database, as a bad sector or a broken copy leaves it: a zeroed page
// of each table's rows or definition, of the catalogue, a file cut short, property blocks that
// crash libmdb, send it round in circles or make it allocate without end. libmdb reads most of
// them without a word and ends a table early; each must give a message naming what could not be
// read, and none a sheet with fewer rows.
TEST(AccessMapElements, DamagedCopiesOfTheRealDatabaseGiveAMessageNeverAShortTable)
{
    QFile source(DataPath(QStringLiteral("terhorst/61_Terhorst.mdb")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    constexpr int Page = 4096;
    auto zeroed = [&whole](int page) { return QByteArray(whole).replace(page * Page, Page, QByteArray(Page, '\0')); };
    // A property block whose length reads 0 after one changed byte: libmdb parses it for ever.
    QByteArray looping = whole;
    looping[3212230] = '\0';
    // Another whose length sends libmdb past the end of its buffer.
    QByteArray crashing = whole;
    crashing[3213970] = '\xff';
    // And one byte on which libmdb allocates until its memory runs out.
    QByteArray allocating = whole;
    allocating[3308686] = 'N';

    const QString table = QStringLiteral("De tabel '%1' van de Accessdatabase 'kapot.mdb' kan niet worden gelezen. ");
    const QString rows = QStringLiteral("Er zijn %1 rijen gelezen, waar de tabel er %2 telt; het bestand is beschadigd.");
    const QString open = QStringLiteral("De Accessdatabase kan niet worden geopend! ");
    const QString catalogue = QStringLiteral("De catalogus (de lijst van de tabellen) is onvolledig: er zijn %1 rijen "
                                             "gelezen, waar hij er 178 telt; het bestand is beschadigd.");
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        QString Message; // the start of it; libmdb's own first complaint may follow
        int CpuSeconds = 60;
    } cases[] = {
        {"Element, its first data page", zeroed(217), table.arg("Element") + rows.arg(0).arg(417)},
        {"Element, a later data page", zeroed(218), table.arg("Element") + rows.arg(355).arg(417)},
        {"Element, its last data page", zeroed(224), table.arg("Element") + rows.arg(373).arg(417)},
        {"Element, its definition", zeroed(216), table.arg("Element") + QStringLiteral("De tabeldefinitie is onleesbaar.")},
        {"KarteringVegetatietype, its first data page", zeroed(255),
         table.arg("KarteringVegetatietype") + rows.arg(0).arg(844)},
        {"KarteringVegetatietype, a later data page", zeroed(256),
         table.arg("KarteringVegetatietype") + rows.arg(667).arg(844)},
        {"VegetatieType, its first data page", zeroed(752), table.arg("VegetatieType") + rows.arg(0).arg(55)},
        {"VegetatieType, a later data page", zeroed(753), table.arg("VegetatieType") + rows.arg(25).arg(55)},
        {"the catalogue's definition", zeroed(2), open + QStringLiteral("De catalogus is onleesbaar.")},
        {"a page of the catalogue", zeroed(6), open + catalogue.arg(0)},
        // The catalogue's last rows lie near the end of the file: a cut before them is found there
        // first.
        {"cut after VegetatieType's definition", whole.left(753 * Page), open + catalogue.arg(144)},
        {"cut within a page of VegetatieType", whole.left(754 * Page - 1000), open + catalogue.arg(144)},
        {"a property block that crashes libmdb", crashing,
         open + QStringLiteral("Het leesprogramma is bij 'kapot.mdb' afgebroken (signaal 11); het bestand is "
                               "waarschijnlijk beschadigd.")},
        {"a property block without end", looping,
         open + QStringLiteral("Het lezen van 'kapot.mdb' duurde langer dan 2 seconden; het bestand is waarschijnlijk "
                               "beschadigd."),
         2},
        {"a property block that allocates without end", allocating,
#ifndef KORVALEN_SANITIZED
         open + QStringLiteral("Het lezen van 'kapot.mdb' vroeg meer dan 128 MB geheugen; het bestand is waarschijnlijk "
                               "beschadigd.")},
#else
         // In the checked build AddressSanitizer catches libmdb reading past its buffer on this
         // file before the memory runs out, and ends the reader with its report.
         open + QStringLiteral("Het leesprogramma is bij 'kapot.mdb' gestopt met code 1.")},
#endif
    };
    // The runaway reader runs until one of its limits: low limits keep the test short.
    struct TShortLimits
    {
        TAccessReaderLimits Kept = TAccessDatabase::ReaderLimits();
        TShortLimits() { TAccessDatabase::ReaderLimits().MemoryMb = 128; }
        ~TShortLimits() { TAccessDatabase::ReaderLimits() = Kept; }
    } shortLimits;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kapot.mdb"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.Bytes), c.Bytes.size());
        }
        TAccessDatabase::ReaderLimits().CpuSeconds = c.CpuSeconds;
        TRecordingInteraction ui;
        TScopedInteraction scoped(ui);
        TSheet sheet;
        QHash<QString, QString> types;
        const QString message = Failure([&] { TAccessMapElements::Import(path, sheet, types); });
        EXPECT_TRUE(message.startsWith(c.Message)) << Str(message);
        EXPECT_EQ(sheet.RowCount(), 0);
        EXPECT_TRUE(types.isEmpty());
        EXPECT_TRUE(ui.Calls.empty());
    }
}

// A file cut short keeps the definition of its catalogue (the system table that lists every
// object), which states its rows, but loses the rows that lay past the cut; libmdb then lists
// fewer tables without a word. Cut anywhere in the catalogue, the database is refused as
// damaged: no table it lost is called missing, and a lost DornType does not pass for the older
// standard (Terhorst has none, so the cut after page 800, which keeps all 25 tables' names but
// not 4 other objects, would have given a project).
TEST(AccessMapElements, ADatabaseCutInItsCatalogueIsDamagedNeverShorter)
{
    constexpr int Page = 4096;
    const struct
    {
        const char *File;
        int Cut;       // bytes kept
        int Read;      // catalogue rows libmdb finds
        int Stated;
    } cases[] = {
        {"terhorst/61_Terhorst.mdb", 6 * Page, 0, 178},          // no table left
        {"terhorst/61_Terhorst.mdb", 17 * Page - 100, 78, 178},  // 4 of 25 tables
        {"terhorst/61_Terhorst.mdb", 216 * Page, 111, 178},      // 13, Element lost
        {"terhorst/61_Terhorst.mdb", 300 * Page - 1000, 144, 178}, // 24 of 25
        {"terhorst/61_Terhorst.mdb", 800 * Page, 174, 178},      // 25 of 25
        {"node-adodb/node-adodb.mdb", 6 * Page, 0, 22},
        {"node-adodb/node-adodb.mdb", 17 * Page, 0, 22},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kort.mdb"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.File) + " cut at " + std::to_string(c.Cut));
        QFile source(DataPath(QString::fromLatin1(c.File)));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(source.read(c.Cut));
        }
        TRecordingInteraction ui;
        TScopedInteraction scoped(ui);
        TSheet sheet;
        QHash<QString, QString> types;
        // libmdb's own complaints may follow.
        const QString message = Failure([&] { TAccessMapElements::Import(path, sheet, types); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("De Accessdatabase kan niet worden geopend! De catalogus (de lijst "
                                                      "van de tabellen) is onvolledig: er zijn %1 rijen gelezen, waar "
                                                      "hij er %2 telt; het bestand is beschadigd.")
                                           .arg(c.Read)
                                           .arg(c.Stated)))
            << Str(message);
        EXPECT_EQ(sheet.RowCount(), 0);
        EXPECT_TRUE(ui.Calls.empty());
    }
}

// Access's long integers are signed; libmdb hands out their bits as an unsigned number, which
// made an element id of -5 read as 4294967291.
TEST(AccessMapElements, NegativeNumbersKeepTheirSign)
{
    QFile source(DataPath(QStringLiteral("terhorst/61_Terhorst.mdb")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // The ElmID of Element's first row lies at byte 4041 of page 218.
    bytes.replace(218 * 4096 + 4041, 4, QByteArray("\xfb\xff\xff\xff", 4));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("negatief.mdb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const TAccessTable element = TAccessDatabase(path).ReadTable(QStringLiteral("Element"));
    ASSERT_EQ(element.Rows.size(), 417u);
    const int elmid = element.ColumnIndex(QStringLiteral("elmid"));
    EXPECT_EQ(element.Rows[0].at(elmid).toLongLong(), -5);
    EXPECT_EQ(element.Rows[1].at(elmid).toLongLong(), 2);
}
