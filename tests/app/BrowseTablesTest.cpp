// "Tabellen inzien" over a small reference database made by the test.

#include "KorvalenBrowseTablesForm.h"

#include "GeneralFunctions.h"
#include "RecordingInteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QSet>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Thrown by the OnTerminate hook that SetUp installs, so a termination of the reference database
// surfaces as a C++ exception that EXPECT_THROW can catch instead of ending the test process.
struct TTerminated
{
};

// A table name holding a double quote, a semicolon and a further SQL statement. SetUp creates a
// table by this name through QuoteIdentifier, and the tests expect it to be listed and read like
// any other table while versie keeps its two rows.
const QString Hostile = QStringLiteral("x\"; DROP TABLE versie; --");

class BrowseTablesTest : public ::testing::Test
{
protected:
    // The file is written through a TSqlCipherDatabase inside an inner block, so that object's
    // lifetime ends before TReferenceDatabase is made on the same folder.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        {
            TSqlCipherDatabase db;
            db.Open(FDir.filePath(DatabaseFileName), QString(), true);
            db.Exec(LoadResourceText(QStringLiteral("schema.sql")));
            // Trofie_Heel_Nederland gets four species with vast values 0, -1, -1 and 2 and one
            // NULL in column IN. eenkolom has a single column. The table with the Hostile name has
            // the same six columns as the indicator table.
            db.Exec(QStringLiteral(
                "INSERT INTO versie VALUES ('1.0'), ('2.0');"
                "INSERT INTO Trofie_Heel_Nederland VALUES (13, 'Mos', 'Mos', 0, 10, NULL),"
                " (12, 'Carex nigra', 'Zwarte zegge', -1, 25, 3.5),"
                " (14, 'Agrostis', 'Struisgras', -1, 5, 2.25), (15, 'Zeldzaam', 'Apart', 2, 1, 1);"
                "CREATE TABLE eenkolom (a);"
                "INSERT INTO eenkolom VALUES (1);"
                "CREATE TABLE %1 (nummer, wet_naam, ned_naam, vast, gewicht, \"IN\");"
                "INSERT INTO %1 VALUES (7, 'Gevaarlijke naam', 'Toch getoond', 0, 1, 1.5);")
                        .arg(TSqlCipherDatabase::QuoteIdentifier(Hostile)));
        }
        FDb = std::make_unique<TReferenceDatabase>(FDir.path());
        // OnShowVersion is set to a lambda that does nothing, so any version report is swallowed.
        FDb->OnTerminate = [] { throw TTerminated(); };
        FDb->OnShowVersion = [](const QString &) {};
    }

    // Display text of a model cell; a NULL value comes back as an empty string.
    QString Cell(const TformKorvalenBrowseTables &form, int row, int column)
    {
        return form.Model()->index(row, column).data().toString();
    }
    // An invalid QVariant here means the model gives that cell no check state at all.
    QVariant Check(const TformKorvalenBrowseTables &form, int row, int column)
    {
        return form.Model()->index(row, column).data(Qt::CheckStateRole);
    }
    // Counts the rows of versie over FDb's own connection. It uses EXPECT_TRUE rather than
    // ASSERT_TRUE because gtest's ASSERT macros only work in functions returning void.
    int VersionRows()
    {
        TSqlStatement q = FDb->SQLite3Db().Prepare(QStringLiteral("SELECT count(*) FROM versie"));
        EXPECT_TRUE(q.Step());
        return q.ColumnInt(0);
    }

    QTemporaryDir FDir;
    std::unique_ptr<TReferenceDatabase> FDb;
    TRecordingInteraction FUi;
    // FUi is declared before FScope, so it is built first and destroyed last, and it outlives the
    // scope that points the interaction at it.
    TScopedInteraction FScope{FUi};
};

// A new window offers every table except the four hidden ones, has nothing chosen and shows an
// empty grid. The database stays connected while the form exists.
TEST_F(BrowseTablesTest, OffersTheTablesAndChoosesNone)
{
    {
        TformKorvalenBrowseTables form(*FDb);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Tabellen inzien"));
        EXPECT_TRUE(FDb->Connected());
        const QComboBox &tables = *form.cmxTables;
        QStringList names;
        for (int i = 0; i < tables.count(); ++i)
            names << tables.itemText(i);
        // The hidden names are compared case-insensitively, so a listing in another case would
        // also fail the test.
        for (const char *hidden : {"versie", "vegetatietypen", "levensengroeivormen", "storingssoorten"})
            EXPECT_FALSE(names.contains(QString::fromLatin1(hidden), Qt::CaseInsensitive)) << hidden;
        EXPECT_TRUE(names.contains(QStringLiteral("Trofie_Heel_Nederland")));
        EXPECT_TRUE(names.contains(Hostile));
        EXPECT_FALSE(tables.isEditable());
        EXPECT_EQ(tables.maxVisibleItems(), 25);
        EXPECT_EQ(tables.currentIndex(), -1);
        EXPECT_EQ(form.Model()->rowCount(), 0);
        EXPECT_FALSE(form.chkVasteSoorten->isChecked());
        EXPECT_EQ(form.chkVasteSoorten->text(), QStringLiteral("Toon alleen vaste soorten"));
        EXPECT_EQ(form.lblCount->text(), QStringLiteral("Aantal soorten: 0"));
    }
    EXPECT_FALSE(FDb->Connected()) << "closed when the window is freed";
}

TEST_F(BrowseTablesTest, ShowsAnIndicatorTableByNameWithItsFixedFlags)
{
    TformKorvalenBrowseTables form(*FDb);
    form.cmxTables->setCurrentText(QStringLiteral("Trofie_Heel_Nederland"));
    // Choosing the table by its text is enough to fill the grid: all four rows are present before
    // any filter.
    ASSERT_EQ(form.Model()->rowCount(), 4);
    EXPECT_EQ(form.lblCount->text(), QStringLiteral("Aantal soorten: 4"));
    EXPECT_EQ(form.Model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("IN"));
    // Ordered by the scientific name; numbers with "." decimals; NULL empty.
    EXPECT_EQ(Cell(form, 0, 1), QStringLiteral("Agrostis"));
    EXPECT_EQ(Cell(form, 0, 5), QStringLiteral("2.25"));
    EXPECT_EQ(Cell(form, 1, 1), QStringLiteral("Carex nigra"));
    EXPECT_EQ(Cell(form, 2, 1), QStringLiteral("Mos"));
    EXPECT_EQ(Cell(form, 2, 5), QString());
    // vast: -1 ticked, 0 unticked; another value keeps its number.
    EXPECT_EQ(Check(form, 1, 3).toInt(), int(Qt::Checked));
    EXPECT_EQ(Check(form, 2, 3).toInt(), int(Qt::Unchecked));
    // The row with vast 2 (Zeldzaam, last by name) gets no check state and shows its plain number
    // instead.
    EXPECT_FALSE(Check(form, 3, 3).isValid());
    EXPECT_EQ(Cell(form, 3, 3), QStringLiteral("2"));
    // The ticks are read-only: the vast cell is not user-checkable and the name cell is not
    // editable.
    EXPECT_FALSE(form.Model()->flags(form.Model()->index(1, 3)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(form.Model()->flags(form.Model()->index(1, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(form.DBGrid->columnWidth(1), 150);
    EXPECT_EQ(form.DBGrid->columnWidth(2), 150);
    EXPECT_EQ(form.DBGrid->selectionBehavior(), QAbstractItemView::SelectRows);

    // The boxes are drawn: a ticked and an unticked cell look different, and neither is blank.
    form.show();
    // Lets the shown window lay itself out and paint before the viewport is grabbed.
    QApplication::processEvents();
    const QImage grid = form.DBGrid->viewport()->grab().toImage();
    // Each cell is shrunk by 2 pixels on every side, and its logical rectangle is scaled by the
    // device pixel ratio because the grabbed image is in device pixels. For example, with ratio 2
    // a cell at (4,4) of size 10x10 is copied from (8,8) with size 20x20.
    const auto cellImage = [&](int row) {
        const QRect rect = form.DBGrid->visualRect(form.Model()->index(row, 3)).adjusted(2, 2, -2, -2);
        const qreal ratio = grid.devicePixelRatio();
        return grid.copy(QRect(rect.topLeft() * ratio, rect.size() * ratio));
    };
    const QImage ticked = cellImage(1), unticked = cellImage(2);
    EXPECT_NE(ticked, unticked);
    // More than one distinct pixel colour in a cell means something was drawn there rather than a
    // plain background.
    const auto distinctColours = [](const QImage &image) {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        return colours.size();
    };
    EXPECT_GT(distinctColours(unticked), 1) << "an unticked box is still a box";

    // Only Mos, with vast 0, drops out; the row with vast 2 stays, so the filter keeps every
    // non-zero value.
    form.chkVasteSoorten->setChecked(true);
    ASSERT_EQ(form.Model()->rowCount(), 3);
    EXPECT_EQ(form.lblCount->text(), QStringLiteral("Aantal soorten: 3"));
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(Cell(form, row, 1), QStringLiteral("Mos"));
    EXPECT_EQ(FUi.Count(QStringLiteral("error")), 0);
}

// Selecting the table with the quoted statement in its name reads its one row, reports no error
// and leaves versie with both of its rows.
TEST_F(BrowseTablesTest, HostileTableNameIsOnlyAName)
{
    TformKorvalenBrowseTables form(*FDb);
    form.cmxTables->setCurrentText(Hostile);
    ASSERT_EQ(form.cmxTables->currentText(), Hostile);
    ASSERT_EQ(form.Model()->rowCount(), 1);
    EXPECT_EQ(Cell(form, 0, 1), QStringLiteral("Gevaarlijke naam"));
    EXPECT_EQ(FUi.Count(QStringLiteral("error")), 0);
    EXPECT_EQ(VersionRows(), 2);
}

// What the database refuses is reported, and the grid is left empty but usable.
struct TRefusedCase
{
    const char *Name;
    const char *Table; // nullptr: no table chosen
    bool Filter;
};
// Lets gtest print a parameter by its Name instead of as raw bytes.
std::ostream &operator<<(std::ostream &out, const TRefusedCase &c)
{
    return out << c.Name;
}

class BrowseTablesRefusedTest : public BrowseTablesTest,
                                public ::testing::WithParamInterface<TRefusedCase>
{
};

// The grid is first filled from a valid table, so an empty grid afterwards proves the refused step
// cleared it. FUi is cleared only after that load, so only errors from the refused step are
// counted.
TEST_P(BrowseTablesRefusedTest, ReportsAndEmptiesTheGrid)
{
    const TRefusedCase &c = GetParam();
    TformKorvalenBrowseTables form(*FDb);
    form.cmxTables->setCurrentText(QStringLiteral("Trofie_Heel_Nederland"));
    ASSERT_EQ(form.Model()->rowCount(), 4);
    // Deselecting happens before the clear, so whatever deselecting itself reports is not counted.
    if (!c.Table)
        form.cmxTables->setCurrentIndex(-1);
    FUi.Clear();
    if (c.Filter)
        form.chkVasteSoorten->setChecked(true);
    if (c.Table)
        form.cmxTables->setCurrentText(QString::fromUtf8(c.Table));

    EXPECT_GE(FUi.Count(QStringLiteral("error")), 1);
    EXPECT_EQ(form.Model()->rowCount(), 0);
    // The columns go as well as the rows, so no stale headers stay behind.
    EXPECT_EQ(form.Model()->columnCount(), 0);
    EXPECT_EQ(form.lblCount->text(), QStringLiteral("Aantal soorten: 0"));

    // The filter is switched off before the valid table is chosen again; otherwise the same filter
    // would apply to the new table.
    form.chkVasteSoorten->setChecked(false);
    form.cmxTables->setCurrentText(QStringLiteral("Trofie_Heel_Nederland"));
    EXPECT_EQ(form.Model()->rowCount(), 4) << "the window goes on working";
}

// Three refusals: the filter with no table chosen, the filter on a table the test expects to lack
// vast, and eenkolom, which has no second column. The last lambda names each instance after its
// Name field.
INSTANTIATE_TEST_SUITE_P(
    BrowseTables, BrowseTablesRefusedTest,
    ::testing::Values(TRefusedCase{"FilterBeforeAnyTable", nullptr, true},
                      TRefusedCase{"FilterOnTableWithoutVast", "uris_Floranld2017", true},
                      TRefusedCase{"NoSecondColumnToOrderBy", "eenkolom", false}),
    [](const ::testing::TestParamInfo<TRefusedCase> &info) { return std::string(info.param.Name); });

TEST_F(BrowseTablesTest, MissingDatabaseEndsBeforeTheWindowExists)
{
    // With its file removed, constructing the form must call OnTerminate, which throws, so the
    // form object never finishes construction.
    QFile::remove(FDb->DatabasePath());
    EXPECT_THROW(TformKorvalenBrowseTables form(*FDb), TTerminated);
    EXPECT_TRUE(FUi.Has(QStringLiteral("error"), QStringLiteral("De database 'Korvalen.db3' ontbreekt.")));
}

} // namespace
