// The map elements of a "Digitale Standaard" project from its Access mapping database: the real
// Terhorst database (an older standard without national types), the join with Access's rules on
// tables built here (no tool on this system writes .mdb), and the files that are no mapping
// database.

#include "FailureText.h"
#include "GeneralFunctions.h"
#include "KorvalenAccessMapElements.h"
#include "KorvalenError.h"
#include "RecordingInteraction.h"

#include <QCryptographicHash>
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
    // The real database cut within its first page: refused before libmdb reads on.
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
         open + QStringLiteral("Het bestand telt 2048 bytes, geen geheel aantal pagina's van 4096 bytes: de laatste pagina "
                               "houdt na 2048 bytes op; het bestand is afgekapt of beschadigd.")},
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
// of each table's rows or definition, of the catalogue, a file cut short, a page overwritten with
// another page of its table, a row's column count changed, property blocks that crash libmdb,
// send it round in circles or make it allocate without end. libmdb reads most of them without a
// word: it ends a table early, reads a cut page as zeros, gives a row of nothing but NULLs or the
// rows of one page twice. Each must give a message naming what could not be read (the table and
// the row where there is one), and none a sheet.
TEST(AccessMapElements, DamagedCopiesOfTheRealDatabaseGiveAMessageNeverAShortTable)
{
    QFile source(DataPath(QStringLiteral("terhorst/61_Terhorst.mdb")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    constexpr int Page = 4096;
    auto zeroed = [&whole](int page) { return QByteArray(whole).replace(page * Page, Page, QByteArray(Page, '\0')); };
    auto overwritten = [&whole](int page, int with) {
        return QByteArray(whole).replace(page * Page, Page, whole.mid(with * Page, Page));
    };
    // The first row of KarteringVegetatietype (at byte 4075 of page 256) starts with its column
    // count, 4: at 128 libmdb gives the row with nothing but NULLs.
    QByteArray columnCount = whole;
    columnCount[256 * Page + 4075] = char(0x80);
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
    const QString cut = QStringLiteral("Het bestand telt %1 bytes, geen geheel aantal pagina's van 4096 bytes: de laatste "
                                       "pagina houdt na 3096 bytes op; het bestand is afgekapt of beschadigd.");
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
        {"cut within a page of VegetatieType", whole.left(754 * Page - 1000), open + cut.arg(3087384)},
        // Past the last page of any table: libmdb read every table whole.
        {"cut within the last page", whole.left(845 * Page - 1000), open + cut.arg(3460120)},
        {"KarteringVegetatietype, its first row's column count", columnCount,
         table.arg("KarteringVegetatietype")
             + QStringLiteral("Rij 1 heeft geen primaire sleutel: de kolom 'Locatie' is leeg; het bestand is beschadigd.")},
        // libmdb gives the rows of page 218 twice and those of page 219 never, with as many rows
        // as the table states.
        {"Element, a data page overwritten with the one before", overwritten(219, 218),
         table.arg("Element")
             + QStringLiteral("Rij 63 heeft dezelfde primaire sleutel als rij 1 (ElmID 1, Locatietype 'v'); het bestand is "
                              "beschadigd.")},
        {"KarteringVegetatietype, a data page overwritten with the one before", overwritten(257, 256),
         table.arg("KarteringVegetatietype")
             + QStringLiteral("Rij 178 heeft dezelfde primaire sleutel als rij 1 (Locatie 1, Vegetatietype 'Qc'); het "
                              "bestand is beschadigd.")},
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

// Access tells a text of no characters from a missing one (the row's null mask); libmdb gives both
// as NULL. A primary key may be an empty text, never a missing one. The first row of
// VegetatieType (at byte 4045 of page 753) keeps its key Code 'Aa' at bytes 12 to 16 of the row,
// as its variable-size offsets say (byte 46: where Code starts; byte 50: the null mask).
TEST(AccessMapElements, AnEmptyTextIsAKeyAMissingOneIsNot)
{
    QFile source(DataPath(QStringLiteral("terhorst/61_Terhorst.mdb")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    constexpr int Row = 753 * 4096 + 4045;
    QByteArray empty = whole;
    empty[Row + 46] = 16; // Code starts where the next text starts: no characters
    QByteArray missing = empty;
    missing[Row + 50] = char(0x15); // and the null mask says it has no value
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kapot.mdb"));
    auto write = [&path](const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };

    ASSERT_TRUE(write(empty));
    const TAccessTable types = TAccessDatabase(path).ReadTable(QStringLiteral("VegetatieType"));
    ASSERT_EQ(types.Rows.size(), 55u);
    EXPECT_FALSE(types.Rows[0].at(types.ColumnIndex(QStringLiteral("Code"))).isValid());
    EXPECT_EQ(Str(types.Rows[0].at(types.ColumnIndex(QStringLiteral("Gemeenschap"))).toString()), "Open water.");

    ASSERT_TRUE(write(missing));
    const QString message = Failure([&] { TAccessDatabase(path).ReadTable(QStringLiteral("VegetatieType")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("De tabel 'VegetatieType' van de Accessdatabase 'kapot.mdb' kan niet "
                                                  "worden gelezen. Rij 1 heeft geen primaire sleutel: de kolom 'Code' is "
                                                  "leeg; het bestand is beschadigd.")))
        << Str(message);
}

// A long text keeps only a header in its row; the text lies in the row of a page of long values
// that the header points to, and libmdb reads whatever lies there as the text. In Terhorst the
// project's description (Project.Omschrijving) is such a text: overwritten with another page it
// came out as a few odd characters, zeroed as nothing, without a word. Each is named by table,
// row and column.
TEST(AccessMapElements, ALongTextOnlyFromItsOwnLongValueRow)
{
    QFile source(DataPath(QStringLiteral("terhorst/61_Terhorst.mdb")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    constexpr int Page = 4096;
    // Project's one row (on page 676) keeps the header of its text at byte 4061: 45 bytes, on row
    // 0 of page 675.
    constexpr int Header = 676 * Page + 4061;
    auto overwritten = [&whole](int page, const QByteArray &with) { return QByteArray(whole).replace(page * Page, Page, with); };
    auto pageOf = [&whole](int page) { return whole.mid(page * Page, Page); };
    auto changed = [&whole](int at, char value) {
        QByteArray bytes = whole;
        bytes[at] = value;
        return bytes;
    };
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        const char *Why;
    } cases[] = {
        {"its page overwritten with the table's data page", overwritten(675, pageOf(676)),
         "wijst naar rij 0 van pagina 675, maar pagina 675 is een pagina met rijen van een tabel, geen pagina met lange "
         "teksten"},
        {"its page overwritten with another page of long values", overwritten(675, pageOf(801)),
         "wijst naar rij 0 van pagina 675, maar die rij telt 2340 bytes, waar de tekst er 45 telt"},
        {"its page overwritten with a page of an index", overwritten(675, pageOf(824)),
         "wijst naar rij 0 van pagina 675, maar pagina 675 is een pagina van een index, geen pagina met lange teksten"},
        {"its page zeroed", overwritten(675, QByteArray(Page, '\0')),
         "wijst naar rij 0 van pagina 675, maar pagina 675 is een pagina met alleen nullen, geen pagina met lange teksten"},
        {"a pointer to a row its page does not have", changed(Header + 4, 5),
         "wijst naar rij 5 van pagina 675, maar pagina 675 heeft geen rij 5 (zij telt er 1)"},
        {"a pointer past the end of the file", changed(Header + 7, 1),
         "wijst naar rij 0 van pagina 66211, maar pagina 66211 ligt voorbij het einde van het bestand (845 pagina's)"},
        {"a header that puts the text in the row", changed(Header + 3, char(0x80)),
         "telt volgens haar kop 45 bytes, maar haar rij bevat er 0"},
        {"a header of no known kind", changed(Header + 3, char(0xc0)), "heeft een kop van onbekende soort"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kapot.mdb"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.Bytes), c.Bytes.size());
        }
        const TAccessDatabase database(path);
        // libmdb's own complaint may follow.
        const QString message = Failure([&] { database.ReadTable(QStringLiteral("Project")); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("De tabel 'Project' van de Accessdatabase 'kapot.mdb' kan niet worden "
                                                      "gelezen. De lange tekst in kolom 'Omschrijving' van rij 1 %1; het "
                                                      "bestand is beschadigd.")
                                           .arg(QString::fromUtf8(c.Why))))
            << Str(message);
    }

    const TAccessTable project =
        TAccessDatabase(DataPath(QStringLiteral("terhorst/61_Terhorst.mdb"))).ReadTable(QStringLiteral("Project"));
    ASSERT_EQ(project.Rows.size(), 1u);
    EXPECT_EQ(Str(project.Rows[0].at(project.ColumnIndex(QStringLiteral("Omschrijving"))).toString()),
              "Terhorsterzand, SBB (Rob van Leeuwen), 1991");
}

// Every user table of the real databases as it was read before the reader checked keys, long
// texts and the file's size: the same tables, rows and values (each table by a digest of its
// values as the program holds them).
TEST(AccessMapElements, TheRealDatabasesReadWholeAsBefore)
{
    auto digest = [](const TAccessTable &table) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(table.Columns.join(QLatin1Char('|')).toUtf8());
        for (const QVariantList &row : table.Rows)
            for (const QVariant &value : row) {
                const QString text = !value.isValid()                     ? QStringLiteral("<null>")
                                     : value.type() == QVariant::Double   ? QString::number(value.toDouble(), 'g', 17)
                                     : value.type() == QVariant::DateTime ? value.toDateTime().toString(Qt::ISODateWithMs)
                                                                          : value.toString();
                hash.addData(QByteArray::number(int(value.type())) + ':' + text.toUtf8() + '\n');
            }
        return QString::fromLatin1(hash.result().toHex().left(16));
    };
    const struct
    {
        const char *File;
        const char *Tables; // "name rows digest", one a line, in catalogue order
    } databases[] = {
        {"terhorst/61_Terhorst.mdb", "Aantalsklasse 5 a6f5399f4e79cf3c\n"
                                     "Abiotiek 0 2dc25a9e0369556b\n"
                                     "Bedekking 4 aba2b4ce73195e52\n"
                                     "CbsSoort 4519 e8cc5e5d5611ed3f\n"
                                     "ControleTabel 0 5699d843580a2afb\n"
                                     "Element 417 1a2fe6f39796e6dc\n"
                                     "Interpretatie 0 2dc25a9e0369556b\n"
                                     "KarteringAbiotiek 0 f1f78bf55b9b0d1c\n"
                                     "KarteringSoort 17 8cd83b404478dc86\n"
                                     "KarteringToevoeging 125 b56023264d8502e3\n"
                                     "KarteringVegetatietype 844 87a2f14be909e987\n"
                                     "Kopgegevens 417 20df18adc391fa18\n"
                                     "LegendaHulp 113 16355bb559b3e5d3\n"
                                     "Project 1 11a24909af70cfd0\n"
                                     "PuntLocatieSoort 0 720c6a4bf29139b1\n"
                                     "SbbType 780 51da84078c6a31e6\n"
                                     "Toevoeging 9 26e8d9c5169971a1\n"
                                     "Typologie 55 2d6b96c136aa6cfd\n"
                                     "VegetatieType 55 f8bb0ff77323b3f0\n"
                                     "VereenvoudigdeLegenda 14 26bf7b17c05eb428\n"
                                     "Versie 1 411c09a459b0572a\n"
                                     "Vlak-soort 17 272d37daddf8f154\n"
                                     "Vlak-type 844 dffdfe1c944fd44c\n"
                                     "Bedekkingsoort 22 08c7963c8d0248f6\n"
                                     "KarteringInterpretatie 0 7190c3fd1aacc2bd"},
        {"node-adodb/node-adodb.mdb", "Users 3 7b7b38044d9e7c83"},
    };
    for (const auto &d : databases) {
        SCOPED_TRACE(d.File);
        const TAccessDatabase database(DataPath(QString::fromLatin1(d.File)));
        QStringList lines;
        for (const QString &name : database.TableNames()) {
            const TAccessTable table = database.ReadTable(name);
            lines << QStringLiteral("%1 %2 %3").arg(name).arg(table.Rows.size()).arg(digest(table));
        }
        EXPECT_EQ(Str(lines.join(QLatin1Char('\n'))), d.Tables);
    }
}

// A file cut short on a page boundary keeps the definition of its catalogue (the system table that
// lists every object), which states its rows, but loses the rows that lay past the cut; libmdb then lists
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
        {"terhorst/61_Terhorst.mdb", 17 * Page, 78, 178},        // 4 of 25 tables
        {"terhorst/61_Terhorst.mdb", 216 * Page, 111, 178},      // 13, Element lost
        {"terhorst/61_Terhorst.mdb", 300 * Page, 144, 178},      // 24 of 25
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
