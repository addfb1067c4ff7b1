// Reading a TAB-separated batch vegetation table straight into the project state: the layout
// (marker line, header rows, plots from line 1), the covers and their texts, the additional table
// whose plots are appended and whose species are merged, the growth form left out through the
// reference database, and every broken table ending in EBatchFatal with the state untouched.

#include "KorvalenBatchTable.h"

#include "GeneralFunctions.h"
#include "KorvalenDatabase.h"
#include "KorvalenProjectState.h"
#include "RecordingInteraction.h"
#include "SqlCipher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

// One line of a table, fields joined by TAB.
QString Line(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

// A species line: name, the unread field 2, covers, number, Dutch name.
QString SpeciesLine(const QString &name, const QStringList &covers, const QString &nr, const QString &dutch)
{
    // Fields run name, empty field 2, one cover per plot from field 3, then the number and the
    // Dutch name. For example, two covers give six fields, which is the minimum the broken-table
    // cases quote for a two-plot table.
    return Line(QStringList{name, QString()} + covers + QStringList{nr, dutch});
}

// A header line: its field 1, the unread field 2, one value per plot.
QString HeaderLine(const QString &first, const QStringList &values)
{
    // Two values give four fields, so plot 1's value sits in field 3, as in the import's layout.
    return Line(QStringList{first, QString()} + values);
}

// The bytes of a literal that may hold NUL characters, without its terminating NUL.
template <size_t N>
QByteArray Bytes(const char (&text)[N])
{
    // N counts the literal's terminating NUL, so "a\0b" (N = 4) yields the three bytes a, NUL, b.
    // Building from a plain char pointer would stop at the inner NUL and drop the damage the tests
    // need.
    return QByteArray(text, int(N - 1));
}

// Both ends are inclusive: ("T", 1, 3) gives T1, T2, T3, and from > to gives an empty list.
QStringList Numbered(const QString &prefix, int from, int to)
{
    QStringList values;
    for (int k = from; k <= to; ++k)
        values << prefix + QString::number(k);
    return values;
}

class BatchTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ASSERT aborts the test here if no temporary directory could be made, before any file
        // is written.
        ASSERT_TRUE(Dir.isValid());
        // The terrestrial parameter count fixes the grid's leading columns, which P() and
        // PlotCol() read back.
        State.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        State.FParamCount = State.FEcoParams.Count();
    }

    // Writes the lines in the system code page (Windows-1252), each ended by lineEnd.
    QString Write(const QString &name, const QStringList &lines, const QString &lineEnd = QStringLiteral("\n"),
                  const QByteArray &prefix = QByteArray(), const char *codec = "Windows-1252")
    {
        // Every line gets lineEnd, the last one too; the layout cases chop it off again where
        // needed.
        QString text;
        for (const QString &line : lines)
            text += line + lineEnd;
        // The prefix bytes, such as a byte order mark, go in front unencoded; only the text passes
        // through the chosen codec.
        const QByteArray bytes = prefix + QTextCodec::codecForName(codec)->fromUnicode(text);
        return WriteBytes(name, bytes);
    }

    QString WriteBytes(const QString &name, const QByteArray &bytes)
    {
        // Tests reuse names such as "fout.csv"; WriteOnly truncates, so each call replaces the
        // earlier content.
        const QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile is destroyed on return, so its bytes are on disk before the caller imports the
        // path.
        return path;
    }

    // The growth-form list of a small reference database made from the compiled-in schema.
    void MakeDatabase(const QString &inserts)
    {
        // The inner scope ends the writer's lifetime before TReferenceDatabase opens the same file
        // in the directory.
        InitKorvalenResources();
        {
            TSqlCipherDatabase db;
            db.Open(Dir.filePath(DatabaseFileName), QString(), true);
            db.Exec(LoadResourceText(QStringLiteral("schema.sql")));
            // The caller's inserts run in the same Exec, after the single version row.
            db.Exec(QStringLiteral("INSERT INTO versie VALUES ('1.0');") + inserts);
        }
        Db = std::make_unique<TReferenceDatabase>(Dir.path());
        // The version callback is silenced, and a terminate request becomes a test failure instead
        // of ending the test run.
        Db->OnShowVersion = [](const QString &) {};
        Db->OnTerminate = [] { FAIL() << "the program would end"; };
        // State only borrows the database. State is declared after Db, so it is destroyed first
        // and never holds a pointer to a freed database.
        State.Database = Db.get();
    }

    // The message of the EBatchFatal that importing throws; empty when it succeeds.
    QString ImportFailure(const QString &table, const QString &add = QString())
    {
        try {
            // Only EBatchFatal is caught; any other exception still reaches gtest as an error.
            State.ImportVegetationTable(table, add);
        } catch (const EBatchFatal &e) {
            return e.Message();
        }
        return QString();
    }

    int P() const { return State.FParamCount; }
    int R() const { return State.FTableHeaderRows; }
    // The grid has 2·P()+4 leading columns before the plots. Column 0 is the species number, 1 the
    // index, 2·P()+2 the scientific name and 2·P()+3 the Dutch name.
    int PlotCol(int plot) const { return 2 * P() + 4 + plot; }
    // Species rows begin after FTableHeaderRows. The layout test shows that this equals the
    // table's own header rows plus 6 plus 1.
    QString Cover(int species, int plot) const { return State.Vegtable.Cells(PlotCol(plot), R() + species); }
    QString SpeciesNrs() const
    {
        // Gives column 0 of every species row in grid order, such as "1001,1002,1003", so order
        // and exclusions can be checked in one string.
        QStringList nrs;
        for (int r = R(); r < State.Vegtable.RowCount(); ++r)
            nrs << State.Vegtable.Cells(0, r);
        return nrs.join(QLatin1Char(','));
    }

    TRecordingInteraction Ui;
    // Ui is declared first, so it is constructed before Scope takes it and destroyed after Scope
    // goes.
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    std::unique_ptr<TReferenceDatabase> Db;
    TProjectState State;
};

// The table of the layout examples: four header lines with the marker on line 4, line 1 ending
// with plot 12 in field 14 (followed by empty fields), three species.
QStringList TwelvePlotTable()
{
    // The nonzero whole-number covers are 3, 1 and 12 in row one, 5 in row two and 255 in row
    // three. That gives the CoverCount of 5 the layout test expects, while "r" and "0" add
    // nothing.
    const QStringList covers1 = {"3", "", "", "1", "", "", "", "", "", "", "", "12"};
    const QStringList covers2 = {"0", "0", "r", "0", "0", "0", "5", "0", "0", "0", "0", "0"};
    const QStringList covers3 = {"", "", "", "", "", "", "", "", "", "", "255", ""};
    return {
        HeaderLine(QStringLiteral("Opnamenummer"), Numbered(QString(), 1, 12)) + QStringLiteral("\t\t"),
        HeaderLine(QStringLiteral("Lokaal type"), Numbered(QStringLiteral("T"), 1, 12)),
        HeaderLine(QString(), Numbered(QStringLiteral("Datum "), 1, 12)),
        HeaderLine(QStringLiteral("_KORVALEN2_"), Numbered(QStringLiteral("M"), 1, 12)),
        SpeciesLine(QStringLiteral("Hypericum perforatum"), covers1, QStringLiteral("1001"),
                    QString::fromUtf8("Sint-Janskruid\u2019s vorm")),
        SpeciesLine(QStringLiteral("Angelica sylvestris"), covers2, QStringLiteral("1002"),
                    QString::fromUtf8("Gewone \u00EBngelwortel")),
        SpeciesLine(QString::fromUtf8("Caf\u00E9 aquatica"), covers3, QStringLiteral("1003"),
                    QStringLiteral("Waterkers")),
    };
}

// --- layout ---------------------------------------------------------------------------------

struct TLineEndCase
{
    const char *Name;
    QString LineEnd;
    // Appended after the three species lines. The blank-line case shows that trailing empty lines
    // are not read as species.
    QStringList Trailing; // lines after the last species line
    // When false, the test rewrites the file with the last line end removed.
    bool FinalLineEnd;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const TLineEndCase &c, std::ostream *os)
{
    *os << c.Name;
}

class BatchTableLayout : public BatchTableTest, public ::testing::WithParamInterface<TLineEndCase>
{
};

TEST_P(BatchTableLayout, MarkerLineHeaderRowsPlotsAndSpecies)
{
    const TLineEndCase &c = GetParam();
    QStringList lines = TwelvePlotTable() + c.Trailing;
    QString path = Write(QStringLiteral("tabel.csv"), lines, c.LineEnd);
    // The chop length is in QChars. It equals the byte count here because the line ends are ASCII.
    if (!c.FinalLineEnd) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        bytes.chop(c.LineEnd.size());
        path = WriteBytes(QStringLiteral("tabel.csv"), bytes);
    }
    uint32_t shownPlots = 0;
    uint16_t shownSpecies = 0;
    // The hook captures the counts the import reports, so they can be compared with the stored
    // FPlots and FSpecies.
    State.Hooks.ShowCounts = [&](uint32_t plots, uint16_t species) {
        shownPlots = plots;
        shownSpecies = species;
    };

    State.ImportVegetationTable(path, QString());

    const TProjectState &s = State;
    EXPECT_EQ(s.FZQHeaderRows, 4);
    EXPECT_EQ(s.FZQHeaders, QStringList({"", "", "", ""}));
    // 4 table header rows plus 6 plus 1 gives 11 grid rows above the first species.
    EXPECT_EQ(s.FTableHeaderRows, 4 + 6 + 1);
    EXPECT_EQ(s.FPlots, 12u);
    EXPECT_EQ(s.FSpecies, 3);
    EXPECT_EQ(shownPlots, 12u);
    EXPECT_EQ(shownSpecies, 3);
    // 2·P()+4 leading columns plus one per plot: the two empty fields after plot 12 add no plots.
    ASSERT_EQ(s.Vegtable.ColCount(), 2 * P() + 4 + 12);
    ASSERT_EQ(s.Vegtable.RowCount(), R() + 3);
    EXPECT_EQ(s.FDeletedPlots, std::vector<bool>(12, false));
    EXPECT_EQ(s.FData.Species(), 3u);
    EXPECT_EQ(s.FData.Plots(), 12u);

    // Header rows 0..3 hold lines 1..4, the marker line's own values included.
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(0), 0), "1");
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(11), 0), "12");
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(4), 1), "T5");
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(11), 2), "Datum 12");
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(0), 3), "M1");
    // Species rows: number (field 15), index, names in the system code page, Dutch name (field 16).
    EXPECT_EQ(SpeciesNrs(), "1001,1002,1003");
    // Column 1 holds the zero-based index, so the third species shows "2" while its number column
    // shows "1003".
    EXPECT_EQ(s.Vegtable.Cells(1, R() + 2), "2");
    EXPECT_EQ(s.Vegtable.Cells(2 * P() + 2, R()), "Hypericum perforatum");
    // The Dutch name comes from the last field. It was written in Windows-1252 and must come back
    // as the same Unicode text.
    EXPECT_EQ(s.Vegtable.Cells(2 * P() + 3, R()), QString::fromUtf8("Sint-Janskruid\u2019s vorm"));
    EXPECT_EQ(s.Vegtable.Cells(2 * P() + 3, R() + 1), QString::fromUtf8("Gewone \u00EBngelwortel"));
    EXPECT_EQ(s.Vegtable.Cells(2 * P() + 2, R() + 2), QString::fromUtf8("Caf\u00E9 aquatica"));
    // Covers in the matrix, their texts in the grid as written.
    EXPECT_EQ(s.FData.Get(0, 0), 3);
    // Get takes species then plot; plot 12 of species 1 is index 11.
    EXPECT_EQ(s.FData.Get(0, 11), 12);
    // The "r" in plot 3 of species 2 is kept in the matrix as 0.
    EXPECT_EQ(s.FData.Get(1, 2), 0);
    EXPECT_EQ(s.FData.Get(1, 6), 5);
    EXPECT_EQ(s.FData.Get(2, 10), 255);
    // Only the five nonzero covers are stored; zeros, empties and "r" are not counted.
    EXPECT_EQ(s.FData.CoverCount(), 5u);
    EXPECT_EQ(Cover(0, 0), "3");
    // An empty cover stays empty in the grid and is not turned into "0".
    EXPECT_EQ(Cover(0, 1), "");
    EXPECT_EQ(Cover(1, 0), "0");
    EXPECT_EQ(Cover(1, 2), "r");
    EXPECT_EQ(Cover(1, 11), "0");
    EXPECT_EQ(Cover(2, 10), "255");
    EXPECT_EQ(Cover(2, 11), "");
    // Plot-state row: every plot in use.
    const TCellAttr *icon = s.Vegtable.Attr(PlotCol(11), R() - 1);
    // The row just above the first species carries the plot-state image for each plot column.
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->ImageIndex, TProjectState::ImagePlotInUse);
    // Status while loading, cleared afterwards.
    EXPECT_TRUE(Ui.Has("status", "Tabel wordt geladen..."));
    // The last recorded call must be the status being cleared to an empty text.
    ASSERT_FALSE(Ui.Calls.empty());
    EXPECT_EQ(Ui.Calls.back().Kind, "status");
    EXPECT_EQ(Ui.Calls.back().Text, "");
}

// Each case's Name becomes the test name's suffix, so the names must stay valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    BatchTable, BatchTableLayout,
    ::testing::Values(TLineEndCase{"Lf", QStringLiteral("\n"), {}, true},
                      TLineEndCase{"CrLf", QStringLiteral("\r\n"), {}, true},
                      TLineEndCase{"NoFinalLineEnd", QStringLiteral("\r\n"), {}, false},
                      TLineEndCase{"BlankLinesAtTheEnd", QStringLiteral("\n"), {"", ""}, true}),
    [](const ::testing::TestParamInfo<TLineEndCase> &info) { return std::string(info.param.Name); });

TEST_F(BatchTableTest, MarkerOnLineOneGivesOneHeaderRowWithItsOwnValues)
{
    const QString path = Write(QStringLiteral("tabel.csv"),
                               {HeaderLine(QStringLiteral("_KORVALEN2_"), {"11", "12"}),
                                SpeciesLine(QStringLiteral("Carex nigra"), {"2", ""}, QStringLiteral("12"),
                                            QStringLiteral("Zwarte zegge"))});
    State.ImportVegetationTable(path, QString());
    EXPECT_EQ(State.FZQHeaderRows, 1);
    // One header row plus 6 plus 1 gives 8 rows above the species.
    EXPECT_EQ(State.FTableHeaderRows, 1 + 6 + 1);
    EXPECT_EQ(State.FPlots, 2u);
    EXPECT_EQ(State.FSpecies, 1);
    EXPECT_EQ(State.Vegtable.Cells(PlotCol(1), 0), "12");
    EXPECT_EQ(Cover(0, 0), "2");
}

TEST_F(BatchTableTest, MarkerIsSearchedExactlyInFieldOneOfTheFirstTenLines)
{
    // Builds markerLine - 1 "kop" lines, then the marker line with m1 and m2, then one species
    // line.
    auto table = [](int markerLine, const QString &marker) {
        QStringList lines;
        for (int n = 1; n < markerLine; ++n)
            lines << HeaderLine(QStringLiteral("kop"), {QStringLiteral("a%1").arg(n), QStringLiteral("b%1").arg(n)});
        lines << HeaderLine(marker, {"m1", "m2"});
        lines << SpeciesLine(QStringLiteral("Carex nigra"), {"2", "3"}, QStringLiteral("12"), QStringLiteral("Zwarte zegge"));
        return lines;
    };
    const QString marker = QStringLiteral("_KORVALEN2_");

    State.ImportVegetationTable(Write(QStringLiteral("tien.csv"), table(10, marker)), QString());
    EXPECT_EQ(State.FZQHeaderRows, 10);
    EXPECT_EQ(State.FSpecies, 1);
    EXPECT_EQ(State.Vegtable.Cells(PlotCol(1), 9), "m2");

    for (const auto &bad : {std::make_pair(11, marker), std::make_pair(3, QStringLiteral("_korvalen2_")),
                            std::make_pair(3, QStringLiteral(" _KORVALEN2_")),
                            std::make_pair(3, QStringLiteral("_KORVALEN2_ "))}) {
        const QString path = Write(QStringLiteral("fout.csv"), table(bad.first, bad.second));
        const QString message = ImportFailure(path);
        // The message starts with the path in quotes, as written, and names the marker that was
        // looked for.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Fout in '%1': ").arg(path))) << qPrintable(message);
        EXPECT_TRUE(message.contains(QStringLiteral("_KORVALEN2_"))) << qPrintable(message);
    }
    // The failures left the table that was read before.
    EXPECT_EQ(State.FZQHeaderRows, 10);
}

TEST_F(BatchTableTest, EmptyLineBeforeTheMarkerIsAnEmptyHeaderRow)
{
    const QString path = Write(QStringLiteral("tabel.csv"),
                               {HeaderLine(QStringLiteral("Opnamenummer"), {"1", "2"}), QString(),
                                HeaderLine(QStringLiteral("_KORVALEN2_"), {"x", "y"}),
                                SpeciesLine(QStringLiteral("Carex nigra"), {"2", "3"}, QStringLiteral("12"),
                                            QStringLiteral("Zwarte zegge"))});
    State.ImportVegetationTable(path, QString());
    EXPECT_EQ(State.FZQHeaderRows, 3);
    // The empty line becomes header row 1, with empty cells for every plot.
    EXPECT_EQ(State.Vegtable.Cells(PlotCol(0), 1), "");
    EXPECT_EQ(State.Vegtable.Cells(PlotCol(0), 2), "x");
}

TEST_F(BatchTableTest, Utf8ByteOrderMarkSwitchesTheDecoding)
{
    // The BOM bytes go in front and the text is encoded as UTF-8. The Dutch name must decode as
    // UTF-8 and not as the code page.
    const QString path = Write(QStringLiteral("tabel.csv"),
                               {HeaderLine(QStringLiteral("_KORVALEN2_"), {"1"}),
                                SpeciesLine(QStringLiteral("Galium verum"), {"4"}, QStringLiteral("7"),
                                            QString::fromUtf8("Geel walstro \u00EB\u2019"))},
                               QStringLiteral("\n"), QByteArrayLiteral("\xEF\xBB\xBF"), "UTF-8");
    State.ImportVegetationTable(path, QString());
    EXPECT_EQ(State.FZQHeaderRows, 1);
    EXPECT_EQ(State.Vegtable.Cells(2 * P() + 3, R()), QString::fromUtf8("Geel walstro \u00EB\u2019"));
}

TEST_F(BatchTableTest, LinesLongerThanAReadBlockAndLinesAcrossBlocksAreWhole)
{
    // The file is read in blocks of a few megabytes: line 1 alone is longer than a block, and
    // the species lines of about 40 kB each cross several block ends.
    const int plots = 20000;
    const int species = 300;
    QByteArray bytes(9 << 20, 'x');
    bytes += "\t";
    for (int k = 1; k <= plots; ++k)
        bytes += "\t" + QByteArray::number(k);
    // The marker line has just two fields and no plot values; it still ends the header.
    bytes += "\n_KORVALEN2_\t\n";
    for (int s = 0; s < species; ++s) {
        bytes += "Species " + QByteArray::number(s) + "\t";
        for (int k = 0; k < plots; ++k)
            bytes += (k % 97 == s % 97) ? "\t" + QByteArray::number(1 + (s + k) % 200) : QByteArray("\t0");
        // CRLF line ends here, after LF in the header, mix both within one file.
        bytes += "\t" + QByteArray::number(5000 + s) + "\tSoort\r\n";
    }
    State.ImportVegetationTable(WriteBytes(QStringLiteral("lang.csv"), bytes), QString());

    ASSERT_EQ(State.FPlots, uint32_t(plots));
    ASSERT_EQ(State.FSpecies, species);
    uint64_t expected = 0;
    for (int s = 0; s < species; ++s) {
        const TCoverMatrix::TRow &row = State.FData.Row(size_t(s));
        ASSERT_FALSE(row.Plot.empty()) << s;
        for (size_t n = 0; n < row.Plot.size(); ++n) {
            // The matrix stores only nonzero covers, so each stored plot must match the species'
            // residue modulo 97.
            ASSERT_EQ(int(row.Plot[n]) % 97, s % 97) << s;
            ASSERT_EQ(row.Cover[n], 1 + (s + int(row.Plot[n])) % 200) << s;
        }
        // This counts the plots the generator filled. For s = 0 these are k = 0, 97, …, 19982,
        // which is 207 plots, since 97 · 207 exceeds 19999.
        for (int k = s % 97; k < plots; k += 97)
            ++expected;
        ASSERT_EQ(State.Vegtable.Cells(0, R() + s), QString::number(5000 + s));
        ASSERT_EQ(State.Vegtable.Cells(2 * P() + 3, R() + s), "Soort");
    }
    EXPECT_EQ(State.FData.CoverCount(), expected);
    // Plot 2 of species 0 is not a multiple of 97, so its text is the written "0".
    EXPECT_EQ(Cover(0, 1), "0");
    EXPECT_EQ(State.Vegtable.Cells(PlotCol(plots - 1), 0), QString::number(plots));
}

// --- covers ---------------------------------------------------------------------------------

TEST_F(BatchTableTest, CoverTextsAndMatrixAgree)
{
    struct TCase
    {
        QString Text;
        int Cover;
    };
    // The twelve texts go to plots 1..12 of species A. The grid keeps each text as written, and
    // the matrix keeps its whole-number value or 0.
    const std::vector<TCase> cases = {
        {"3", 3},   {"r", 0},   {"0", 0},    {"", 0},     {"255", 255}, {"03", 3},
        {" 7", 7},  {"+", 0},   {"1.5", 0},  {"2a", 0},   {"00", 0},    {"99999999999", 0},
    };
    QStringList covers;
    for (const TCase &c : cases)
        covers << c.Text;
    // Rows 1 and 2: absent covers mostly "0" with one empty, and mostly empty with one "0".
    const QStringList zeros = {"0", "0", "", "0", "0", "0", "0", "0", "0", "0", "0", "9"};
    // Species B writes absence as "0" with one empty cell, and C as empty with one "0". Plot 12
    // holds 9 in both, so neither row is all absent.
    const QStringList empties = {"", "", "0", "", "", "", "", "", "", "", "", "9"};
    const QString path = Write(QStringLiteral("tabel.csv"),
                               {HeaderLine(QStringLiteral("_KORVALEN2_"), Numbered(QString(), 1, 12)),
                                SpeciesLine(QStringLiteral("A"), covers, QStringLiteral("1"), QStringLiteral("a")),
                                SpeciesLine(QStringLiteral("B"), zeros, QStringLiteral("2"), QStringLiteral("b")),
                                SpeciesLine(QStringLiteral("C"), empties, QStringLiteral("3"), QStringLiteral("c"))});
    State.ImportVegetationTable(path, QString());

    // The first loop checks matrix value and grid text for A; the second checks that B's and C's
    // texts are kept exactly.
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(qPrintable(QStringLiteral("cover '%1'").arg(cases[k].Text)));
        EXPECT_EQ(State.FData.Get(0, uint32_t(k)), cases[k].Cover);
        EXPECT_EQ(Cover(0, int(k)), cases[k].Text);
    }
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(Cover(1, k), zeros[k]) << "plot " << k;
        EXPECT_EQ(Cover(2, k), empties[k]) << "plot " << k;
    }
}

TEST_F(BatchTableTest, CoverOutsideTheByteRangeEndsTheRunNamingTheFile)
{
    // A good table is read first, so the failed imports can be checked for leaving it in place.
    const QString good = Write(QStringLiteral("goed.csv"),
                               {HeaderLine(QStringLiteral("_KORVALEN2_"), {"1", "2"}),
                                SpeciesLine(QStringLiteral("A"), {"1", "2"}, QStringLiteral("1"), QStringLiteral("a"))});
    State.ImportVegetationTable(good, QString());

    // " 999" fails like "999" would: the leading space does not hide an out-of-range value.
    for (const QString cover : {"300", "256", "-1", "1000", " 999"}) {
        const QString path = Write(QStringLiteral("fout.csv"),
                                   {HeaderLine(QStringLiteral("_KORVALEN2_"), {"1", "2"}),
                                    SpeciesLine(QStringLiteral("A"), {"1", "2"}, QStringLiteral("1"), QStringLiteral("a")),
                                    SpeciesLine(QStringLiteral("B"), {"4", cover}, QStringLiteral("2"), QStringLiteral("b"))});
        const QString message = ImportFailure(path);
        EXPECT_EQ(message, QStringLiteral("Fout in '%1': bedekking '%2' in regel 3, veld 4 ligt niet tussen 0 en 255")
                               .arg(path, cover));
    }
    // Nothing of the broken tables reached the state.
    EXPECT_EQ(State.FSpecies, 1);
    // The grid still shows the good table's only species, not A and B from the broken ones.
    EXPECT_EQ(State.Vegtable.Cells(2 * P() + 2, R()), "A");
    EXPECT_EQ(State.Vegtable.RowCount(), R() + 1);
    // And the status was cleared every time.
    EXPECT_EQ(Ui.Calls.back().Kind, "status");
    // The status text is empty after each failed import, so a failure still clears the loading
    // status.
    EXPECT_EQ(Ui.Calls.back().Text, "");
}

// --- broken tables --------------------------------------------------------------------------

TEST_F(BatchTableTest, BrokenTablesEndTheRunWithAMessageNamingTheFile)
{
    const QString marker = QStringLiteral("_KORVALEN2_");
    struct TCase
    {
        const char *Name;
        QStringList Lines;
        QString Detail;
    };
    // Each case is written as a file and must fail with "Fout in '<path>': " plus its detail.
    const std::vector<TCase> cases = {
        {"line 1 without plots", {Line({"Opnamenummer", "", ""}), HeaderLine(marker, {"1"})},
         "regel 1 noemt geen opnamen (de opnamen staan vanaf veld 3)"},
        {"empty file", {}, "het bestand is leeg"},
        {"species line without Dutch name",
         {HeaderLine(marker, {"1", "2"}), Line({"A", "", "1", "2", "10"})},
         "regel 2 heeft 5 velden, een soortregel heeft er minstens 6 nodig"},
        {"empty line between species",
         {HeaderLine(marker, {"1", "2"}), SpeciesLine("A", {"1", ""}, "10", "a"), QString(),
          SpeciesLine("B", {"1", ""}, "11", "b")},
         "regel 3 heeft 1 velden, een soortregel heeft er minstens 6 nodig"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(QStringLiteral("fout.csv"), c.Lines);
        EXPECT_EQ(ImportFailure(path), QStringLiteral("Fout in '%1': %2").arg(path, c.Detail));
    }
}

// Each byte case is imported on its own, and the state must stay at zero plots after each one.
TEST_F(BatchTableTest, DamagedLinesEndTheRunNamingTheFileAndTheLine)
{
    // A NUL would end a cover ("50" read as "5"... or as no cover at all) or a name without a
    // word; a line of gigabytes would fill the memory before anything is said.
    const QByteArray head = "Opnamenummer\t\t1\t2\n_KORVALEN2_\t\tA\tB\n";
    // A valid species line for the two-plot header, used before or after the damaged lines.
    const QByteArray species = "Carex nigra\t\t5\t\t101\tZwarte zegge\n";
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        const char *Detail;
    } cases[] = {
        {"NUL in a cover", head + Bytes("Carex nigra\t\t50\0\t\t101\tZwarte zegge\n"),
         "regel 3 bevat een NUL-teken; het bestand is beschadigd of geen tekst"},
        {"NUL in a name", head + species + Bytes("Calluna\0 vulgaris\t\t\t3\t102\tStruikhei\n"),
         "regel 4 bevat een NUL-teken; het bestand is beschadigd of geen tekst"},
        {"NUL in a header", Bytes("Opnamenummer\t\t1\0\t2\n") + species,
         "regel 1 bevat een NUL-teken; het bestand is beschadigd of geen tekst"},
        {"a name of 65 MB", head + QByteArray(65 << 20, 'a') + "\t\t5\t\t101\tx\n" + species,
         "regel 3 is langer dan 64 MB; een tabel heeft zulke regels niet"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteBytes(QStringLiteral("kapot.csv"), c.Bytes);
        EXPECT_EQ(ImportFailure(path), QStringLiteral("Fout in '%1': %2").arg(path, QString::fromLatin1(c.Detail)));
        EXPECT_EQ(State.FPlots, 0u) << "the state stays as it was";
    }

    // A header line that goes on for 3 GB (a file with a hole: it costs no disk).
    const QString endless = WriteBytes(QStringLiteral("eindeloos.csv"), "Opnamenummer\t\t1\t2\t");
    // Resizing the 19-byte file to 3 GiB adds no line end, so the whole file is one header line.
    // The limit must stop it long before that.
    ASSERT_TRUE(QFile::resize(endless, qint64(3) << 30));
    EXPECT_EQ(ImportFailure(endless),
              QStringLiteral("Fout in '%1': regel 1 is langer dan 64 MB; een tabel heeft zulke regels niet").arg(endless));
    // The same in the additional table.
    const QString first = WriteBytes(QStringLiteral("eerste.csv"), head + species);
    const QString add = WriteBytes(QStringLiteral("extra.csv"), Bytes("Soort\t\tC\t\0\tnr\tnaam\n"));
    EXPECT_EQ(ImportFailure(first, add),
              QStringLiteral("Fout in '%1': regel 1 bevat een NUL-teken; het bestand is beschadigd of geen tekst").arg(add));
}

TEST_F(BatchTableTest, MissingTableIsReportedWithThePathFromTheCommandLine)
{
    const QString path = Dir.filePath(QStringLiteral("bestaat niet.csv"));
    // A nonexistent file gives the "niet aangetroffen" text, without the "Fout in" prefix.
    EXPECT_EQ(ImportFailure(path), QStringLiteral("Bestand '%1' niet aangetroffen!").arg(path));
    // A directory path gets the same not-found message as a missing file.
    EXPECT_EQ(ImportFailure(Dir.path()), QStringLiteral("Bestand '%1' niet aangetroffen!").arg(Dir.path()));
    // The failed imports leave the state with no plots.
    EXPECT_EQ(State.FPlots, 0u);
    // Nothing was started, so there is no status to clear.
    EXPECT_EQ(Ui.Count("status"), 0);
}

TEST_F(BatchTableTest, MoreSpeciesThanTheTableCanNumberEndTheRun)
{
    QStringList lines = {HeaderLine(QStringLiteral("_KORVALEN2_"), {"1"})};
    // s runs from 0 to 65535, which makes 65536 species lines, one more than the limit. The empty
    // Dutch name still ends the line with its field.
    for (int s = 0; s <= 65535; ++s)
        lines << SpeciesLine(QStringLiteral("S"), {"1"}, QString::number(s), QString());
    const QString path = Write(QStringLiteral("groot.csv"), lines);
    // The count check fails the run before any state is replaced.
    EXPECT_EQ(ImportFailure(path), QStringLiteral("Fout in '%1': meer dan 65535 soorten").arg(path));
    // With 65535 species the table fits, and the last index is 65534.
    lines.removeLast();
    State.ImportVegetationTable(Write(QStringLiteral("net.csv"), lines), QString());
    EXPECT_EQ(State.FSpecies, 65535);
    EXPECT_EQ(State.Vegtable.Cells(1, R() + 65534), "65534");
}

// --- the additional table -------------------------------------------------------------------

// First table: plots 1..10, species a (1) and b (2).
QStringList FirstTable()
{
    return {HeaderLine(QStringLiteral("Opnamenummer"), Numbered(QString(), 1, 10)),
            HeaderLine(QStringLiteral("_KORVALEN2_"), Numbered(QStringLiteral("T"), 1, 10)),
            SpeciesLine(QStringLiteral("Achillea millefolium"), {"1", "", "", "", "", "", "", "", "", "2"},
                        QStringLiteral("1"), QStringLiteral("Duizendblad")),
            SpeciesLine(QStringLiteral("Bellis perennis"), {"", "3", "", "", "", "", "", "", "", ""},
                        QStringLiteral("2"), QString::fromUtf8("Madeli\u00EBfje"))};
}

// Additional table: five plots; line 1 ends in empty fields that still count; a header line and
// a marker line with empty number fields; species b (known, number with blanks) and c (new).
QStringList AdditionalTable()
{
    // Fields 3..7 are the five plots 201..205, and the two empty fields sit where species lines
    // put their number and Dutch name. Bellis has cover 4 in the first plot, "r" in the fifth and
    // number " 2 ". Cirsium has 5 in the second plot, 6 in the fifth, number 3 and its Dutch name.
    return {Line({"Opnamenummer", "", "201", "202", "203", "204", "205", "", ""}),
            Line({"Lokaal type", "", "X", "X", "Y", "Y", "Z", "", ""}),
            Line({"_KORVALEN2_", "", "", "", "", "", "", "", ""}),
            Line({"Bellis perennis", "", "4", "", "", "", "r", " 2 ", ""}),
            Line({"Cirsium arvense", "", "", "5", "", "", "6", "3", "Akkerdistel"})};
}

TEST_F(BatchTableTest, AdditionalTableAppendsPlotsAndMergesSpeciesByNumber)
{
    const QString first = Write(QStringLiteral("tabel.csv"), FirstTable());
    const QString add = Write(QStringLiteral("extra.csv"), AdditionalTable());
    State.ImportVegetationTable(first, add);

    const TProjectState &s = State;
    // 10 plots from the first table plus 5 appended gives 15. Bellis merges with species 2, so
    // only Cirsium adds a species.
    EXPECT_EQ(s.FPlots, 15u);
    EXPECT_EQ(s.FSpecies, 3);
    // The header row count stays that of the first table; the additional table's three header
    // lines add no rows.
    EXPECT_EQ(s.FZQHeaderRows, 2);
    ASSERT_EQ(s.Vegtable.ColCount(), 2 * P() + 4 + 15);
    ASSERT_EQ(s.Vegtable.RowCount(), R() + 3);
    EXPECT_EQ(s.FDeletedPlots, std::vector<bool>(15, false));
    EXPECT_EQ(s.FData.Plots(), 15u);
    EXPECT_EQ(s.FData.Species(), 3u);

    // Plots 11..15 carry the additional table's line-1 labels behind a "$"; its other header
    // lines are not read.
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(9), 0), "10");
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(10), 0), "$201");
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(14), 0), "$205");
    // The additional table's "Lokaal type" line is not read, so row 1 is empty for the appended
    // plots.
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(10), 1), "");
    EXPECT_EQ(s.Vegtable.Cells(PlotCol(9), 1), "T10");

    // a keeps index 0 and its covers in plots 1..10 only; b (1) has covers in both tables; c (2),
    // only in the additional table, follows with its names from there.
    EXPECT_EQ(SpeciesNrs(), "1,2,3");
    // The index column runs 0, 1, 2 without gaps after the merge.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.Vegtable.Cells(1, R() + i), QString::number(i));
    EXPECT_EQ(s.Vegtable.Cells(2 * P() + 2, R() + 2), "Cirsium arvense");
    EXPECT_EQ(s.Vegtable.Cells(2 * P() + 3, R() + 2), "Akkerdistel");
    // Bellis keeps the Dutch name from the first table even though the additional table's field
    // for it is empty.
    EXPECT_EQ(s.Vegtable.Cells(2 * P() + 3, R() + 1), QString::fromUtf8("Madeli\u00EBfje"));

    EXPECT_EQ(s.FData.DenseRow(0), TByteArray({1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
    // Species 2 has 3 in plot 2 and, from the additional table, 4 in the first appended plot. The
    // "r" in plot 15 is stored as 0.
    EXPECT_EQ(s.FData.DenseRow(1), TByteArray({0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}));
    // Cirsium's covers are 5 in plot 12 and 6 in plot 15; the first table had no line for it.
    EXPECT_EQ(s.FData.DenseRow(2), TByteArray({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 6}));
    EXPECT_EQ(Cover(1, 10), "4");
    EXPECT_EQ(Cover(1, 14), "r");
    EXPECT_EQ(Cover(2, 11), "5");
    // Species 1 has no line in the additional table, so its appended plots are empty in the grid.
    EXPECT_EQ(Cover(0, 12), "");
    // The appended plots get the same plot-state image as the first table's plots.
    const TCellAttr *icon = s.Vegtable.Attr(PlotCol(14), R() - 1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->ImageIndex, TProjectState::ImagePlotInUse);
}

// Covers such as "r", "+" or "1.5" count as absent: the run says so once, counting them in both
// tables and naming the first few by plot (as the table shows it) and species. Whole numbers
// written otherwise ("03", " 7") are no such covers.
TEST_F(BatchTableTest, CoversThatAreNoWholeNumbersAreCountedInOneWarning)
{
    QStringList first = FirstTable();
    // Species a's covers now include "+" in plot 2, "03" in plot 3, " 7" in plot 4 and "1.5" in
    // plot 9.
    first[2] = SpeciesLine(QStringLiteral("Achillea millefolium"), {"1", "+", "03", " 7", "", "", "", "", "1.5", "2"},
                           QStringLiteral("1"), QStringLiteral("Duizendblad"));
    const QString table = Write(QStringLiteral("tabel.csv"), first);
    const QString add = Write(QStringLiteral("extra.csv"), AdditionalTable());
    State.ImportVegetationTable(table, add);

    // The two tables give three such covers: "+" and "1.5" here and "r" in the additional table.
    // Together they produce a single warning.
    ASSERT_EQ(Ui.Count(QStringLiteral("warning")), 1);
    // The listed plots use the table's own labels, which is why the additional plot reads "$205".
    // They follow file order, first table first.
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"),
                       QStringLiteral("3 bedekkingen in de vegetatietabel zijn geen geheel getal (zoals r, +, 2a of "
                                      "5%). Zulke bedekkingen tellen in de berekening als afwezig; zet ze om in "
                                      "getallen om ze mee te laten tellen.\nopname 2, Achillea millefolium: '+'"
                                      "\nopname 9, Achillea millefolium: '1.5'\nopname $205, Bellis perennis: 'r'")));
    // "03" is a whole number written with a leading zero, so it is stored as 3 and is not in the
    // warning.
    EXPECT_EQ(State.FData.Get(0, 2), 3);
    EXPECT_EQ(Cover(0, 1), "+");

    // A table without them says nothing.
    Ui.Clear();
    // Importing again without such covers must not repeat the warning; Ui.Clear dropped the
    // earlier one.
    State.ImportVegetationTable(Write(QStringLiteral("heel.csv"), FirstTable()), QString());
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 0);
}

TEST_F(BatchTableTest, LaterLineOfTheSameSpeciesReplacesItsCoversInTheAdditionalPlots)
{
    QStringList add = AdditionalTable();
    // A second Cirsium line has "7" in the first appended plot, nothing in the next three and "x"
    // in the last.
    add << Line({"Cirsium arvense", "", "7", "", "", "", "x", "3", "Akkerdistel"});
    State.ImportVegetationTable(Write(QStringLiteral("tabel.csv"), FirstTable()),
                                Write(QStringLiteral("extra.csv"), add));
    // The repeated line merges by number 3 and adds no species.
    EXPECT_EQ(State.FSpecies, 3);
    // The later line replaces all of Cirsium's appended covers: plot 12's 5 is gone and the "x" in
    // plot 15 counts as 0.
    EXPECT_EQ(State.FData.DenseRow(2), TByteArray({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0}));
    EXPECT_EQ(Cover(2, 10), "7");
    // The grid text follows the later line too, so the former "5" is now empty.
    EXPECT_EQ(Cover(2, 11), "");
    EXPECT_EQ(Cover(2, 14), "x");
}

TEST_F(BatchTableTest, BrokenAdditionalTableEndsTheRun)
{
    const QString first = Write(QStringLiteral("tabel.csv"), FirstTable());
    const QString missing = Dir.filePath(QStringLiteral("ontbreekt.csv"));
    // A missing additional table gets the same not-found message as a missing first table.
    EXPECT_EQ(ImportFailure(first, missing), QStringLiteral("Bestand '%1' niet aangetroffen!").arg(missing));

    // A line without its species-number field: the program's own report, exactly.
    QStringList shortLine = AdditionalTable();
    // Seven fields stop before the species number, which would be field 8 with five plots.
    shortLine << Line({"Daucus carota", "", "1", "", "", "", ""});
    const QString add1 = Write(QStringLiteral("kort.csv"), shortLine);
    // This failure has only the bare "Fout in '<path>'" report, with no detail after it.
    EXPECT_EQ(ImportFailure(first, add1), QStringLiteral("Fout in '%1'").arg(add1));

    QStringList emptyLine = AdditionalTable();
    // Insert at index 3, which puts an empty line between the marker line and the first species
    // line.
    emptyLine.insert(3, QString());
    const QString add2 = Write(QStringLiteral("leeg.csv"), emptyLine);
    EXPECT_EQ(ImportFailure(first, add2), QStringLiteral("Fout in '%1'").arg(add2));

    // A known species may leave out its Dutch name; a new one may not.
    QStringList knownShort = AdditionalTable();
    // Bellis has 8 fields, without the Dutch name. Its cover 1 lands in the fourth appended plot,
    // index 13.
    knownShort << Line({"Bellis perennis", "", "", "", "", "1", "", "2"});
    State.ImportVegetationTable(first, Write(QStringLiteral("bekend.csv"), knownShort));
    // This import succeeds, so the state now has 15 plots, which the later failures must keep.
    EXPECT_EQ(State.FData.Get(1, 13), 1);
    const uint32_t plotsBefore = State.FPlots;

    QStringList newShort = AdditionalTable();
    newShort << Line({"Daucus carota", "", "", "", "", "1", "", "9"});
    const QString add3 = Write(QStringLiteral("nieuw.csv"), newShort);
    EXPECT_EQ(ImportFailure(first, add3),
              QStringLiteral("Fout in '%1': regel 6 heeft 8 velden, een nieuwe soort heeft er 9 nodig").arg(add3));

    QStringList badCover = AdditionalTable();
    badCover << Line({"Daucus carota", "", "", "", "", "1000", "", "9", "Peen"});
    const QString add4 = Write(QStringLiteral("bedekking.csv"), badCover);
    // "1000" is the fourth cover, in field 6 (name, empty, three empty covers, then this one).
    EXPECT_EQ(ImportFailure(first, add4),
              QStringLiteral("Fout in '%1': bedekking '1000' in regel 6, veld 6 ligt niet tussen 0 en 255").arg(add4));
    // The two failed imports left the plots of the last good import.
    EXPECT_EQ(State.FPlots, plotsBefore);
}

// --- growth form left out -------------------------------------------------------------------

TEST_F(BatchTableTest, GrowthFormIsLeftOutOfBothTablesThroughABoundParameter)
{
    // 100 species numbered 1..100; the growth form "Gras" holds 7 of them, and a growth form whose
    // name is SQL holds species 50 only.
    const QString sqlName = QStringLiteral("gras'; DROP TABLE levensengroeivormen; --");
    // Case-insensitive "gras" covers species 2, 3, 10, 11, 40, 41, 99 and 100, which is 8 species;
    // species 50 has the SQL-text name. In all, 10 rows are inserted.
    MakeDatabase(QStringLiteral("INSERT INTO levensengroeivormen VALUES (3, 'Gras'), (10, 'gras'), (11, 'GRAS'),"
                                " (40, 'Gras'), (41, 'Gras'), (99, 'Gras'), (100, 'Gras'), (1, 'Kruid'),"
                                " (50, 'gras''; DROP TABLE levensengroeivormen; --'), (2, 'Gras');"));
    QStringList lines = {HeaderLine(QStringLiteral("_KORVALEN2_"), {"1", "2", "3"})};
    // Species n has cover n % 4 in plot 1, an empty plot 2 and 1 in plot 3. The number is n and
    // the Dutch name is empty.
    for (int n = 1; n <= 100; ++n)
        lines << SpeciesLine(QStringLiteral("Soort %1").arg(n), {QString::number(n % 4), "", "1"},
                             QString::number(n), QString());
    const QString table = Write(QStringLiteral("tabel.csv"), lines);

    // Pasted into the statement, this text would match "gras" and run more SQL.
    State.FBatch.Exclude = sqlName;
    // Only species 50 has this exact growth-form text, so one species is left out of 100.
    State.ImportVegetationTable(table, QString());
    EXPECT_EQ(State.FSpecies, 99);
    EXPECT_FALSE(SpeciesNrs().split(',').contains("50"));
    EXPECT_TRUE(SpeciesNrs().split(',').contains("3"));
    {
        TSqlStatement q = Db->SQLite3Db().Prepare(QStringLiteral("SELECT count(*) FROM levensengroeivormen"));
        ASSERT_TRUE(q.Step());
        // The row count is still 10, so the table the name mentions still exists after the import.
        EXPECT_EQ(q.ColumnInt(0), 10);
    }

    // Growth forms are compared without regard to case: 8 species are "gras" in some spelling.
    State.FBatch.Exclude = QStringLiteral("GRAS");
    State.ImportVegetationTable(table, QString());
    // The 8 "gras" species in any case are left out of 100, giving 92.
    EXPECT_EQ(State.FSpecies, 92);
    EXPECT_EQ(State.FData.Species(), 92u);
    EXPECT_EQ(State.Vegtable.RowCount(), R() + 92);
    const QStringList nrs = SpeciesNrs().split(',');
    for (const char *gone : {"2", "3", "10", "11", "40", "41", "99", "100"})
        EXPECT_FALSE(nrs.contains(gone)) << gone;
    EXPECT_EQ(nrs.front(), "1");
    // 99 and 100 are excluded, so the last remaining species is 98.
    EXPECT_EQ(nrs.back(), "98");
    // Indexes without gaps, covers following their species.
    for (int i = 0; i < 92; ++i)
        ASSERT_EQ(State.Vegtable.Cells(1, R() + i), QString::number(i));
    // With 2 and 3 gone, the second species row is number 4.
    EXPECT_EQ(State.Vegtable.Cells(0, R() + 1), "4");
    // Species 4 has cover 4 % 4 = 0 in plot 1.
    EXPECT_EQ(State.FData.Get(1, 0), 0);
    EXPECT_EQ(State.FData.Get(2, 0), 1); // species 5

    // In the additional table an excluded species is passed over, even a new one.
    const QString add = Write(QStringLiteral("extra.csv"),
                              {Line({"nr", "", "p1", "", ""}), Line({"Soort 3", "", "7", "3", "Gras drie"}),
                               Line({"Nieuw gras", "", "7", " 2", "Gras twee"}),
                               Line({"Soort 4", "", "8", "4", "Vier"})});
    State.ImportVegetationTable(table, add);
    EXPECT_EQ(State.FSpecies, 92);
    // The first table's three plots plus one appended plot.
    EXPECT_EQ(State.FPlots, 4u);
    // Species 4 sits at index 1 after the exclusions, and plot 4 is index 3.
    EXPECT_EQ(State.FData.Get(1, 3), 8);
    // The appended plot's label carries the "$" prefix, as in the merge test.
    EXPECT_EQ(State.Vegtable.Cells(PlotCol(3), 0), "$p1");
}

TEST_F(BatchTableTest, SpeciesLinesOfAnExcludedSpeciesAreNotRead)
{
    // The database says "mos" and the exclusion says "Mos"; the case-insensitive match still
    // applies.
    MakeDatabase(QStringLiteral("INSERT INTO levensengroeivormen VALUES (2, 'mos');"));
    State.FBatch.Exclude = QStringLiteral("Mos");
    // The excluded line's cover would be out of range; it is passed over unread.
    const QString path = Write(QStringLiteral("tabel.csv"),
                               {HeaderLine(QStringLiteral("_KORVALEN2_"), {"1", "2"}),
                                SpeciesLine(QStringLiteral("A"), {"1", "2"}, QStringLiteral("1"), QStringLiteral("a")),
                                SpeciesLine(QStringLiteral("Mos"), {"500", "2"}, QStringLiteral("2"), QStringLiteral("m"))});
    State.ImportVegetationTable(path, QString());
    // The excluded species' line, with cover 500, neither raised the range error nor added a
    // species.
    EXPECT_EQ(State.FSpecies, 1);
}

// --- what follows the reading ---------------------------------------------------------------

// --- reading in stretches ---------------------------------------------------------------------

// What reading a table gives: the message of a broken one, or every cell of the grid and every
// cover of the matrix.
QString ReadingOf(const QString &path, int stretches)
{
    // A fresh state per call, with its own stretch count, so one reading cannot affect another.
    TProjectState state;
    state.FEcoParams.Load(TEcoSystem::esTerrestrisch);
    state.FParamCount = state.FEcoParams.Count();
    // Four threads with the given number of stretches; one stretch is the reference reading.
    state.Threads = 4;
    state.TableStretches = stretches;
    try {
        // A broken table returns its message, so equality of strings also checks that the same
        // failure is reported.
        state.ImportVegetationTable(path, QString());
    } catch (const EBatchFatal &e) {
        return e.Message();
    }
    QStringList parts;
    // Every grid cell, row by row joined with '|', followed by one "species:plot=cover" entry per
    // stored cover.
    for (int r = 0; r < state.Vegtable.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < state.Vegtable.ColCount(); ++c)
            cells << state.Vegtable.Cells(c, r);
        parts << cells.join(QLatin1Char('|'));
    }
    for (size_t s = 0; s < state.FData.Species(); ++s) {
        const TCoverMatrix::TRow &row = state.FData.Row(s);
        for (size_t n = 0; n < row.Plot.size(); ++n)
            parts << QStringLiteral("%1:%2=%3").arg(s).arg(row.Plot[n]).arg(row.Cover[n]);
    }
    return parts.join(QLatin1Char('\n'));
}

TEST_F(BatchTableTest, StretchesOfTheFileReadAsOneReaderDoes)
{
    // Species lines of every length, so that the stretches begin at line starts, inside lines,
    // on a CR and on an LF; names beyond ASCII; absent covers as "0" and as empty.
    const QByteArray head = "\xEF\xBB\xBFOpnamenummer\t\t1\t2\t3\t4\r\n_KORVALEN2_\t\tA\tB\tC\tD\r\n";
    QByteArray lines;
    // The name lengths vary with s: 300 x's for every seventh species, otherwise s % 5. Every
    // third species also gets UTF-8 bytes. This puts stretch boundaries at many positions within
    // lines.
    for (int s = 1; s <= 60; ++s) {
        const QByteArray name = "Soort " + QByteArray(s % 7 == 0 ? 300 : s % 5, 'x') + (s % 3 ? "" : " \xC3\xA9\xC3\xA9n");
        // There are four plot covers: s % 4, "0" or empty, "r" or "7", and s % 256, which is at
        // most 255. With the number and Dutch name that makes 8 fields a line.
        lines += name + "\t\t" + QByteArray::number(s % 4) + "\t" + (s % 2 ? "0" : "") + "\t" + (s % 9 == 0 ? "r" : "7")
                 + "\t" + QByteArray::number(s % 256) + "\t" + QByteArray::number(1000 + s) + "\tNed " + QByteArray::number(s)
                 + "\r\n";
    }
    const auto lineOf = [](int s) {
        // The tail species lines, 8 fields each, follow the broken line, so a later stretch has
        // valid lines to read after it.
        return "S" + QByteArray::number(s) + "\t\t1\t\t\t2\t" + QByteArray::number(2000 + s) + "\tN\r\n";
    };
    QByteArray tail;
    for (int s = 1; s <= 20; ++s)
        tail += lineOf(s);
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } tables[] = {
        {"whole, empty lines at the end", head + lines + "\r\n\r\n"},
        {"without a final line end", head + lines + "Laatste\t\t1\t1\t1\t1\t9999\tL"},
        {"a short line deep in the file", head + lines + "Kort\t\t1\t2\r\n" + tail},
        {"an empty line before a species", head + lines + "\r\n" + tail},
        {"a cover out of range", head + lines + "Veel\t\t1\t300\t1\t1\t3000\tV\r\n" + tail},
        {"a NUL after a short line", head + lines + "Kort\t\t1\r\n" + tail + Bytes("N\0ul\t\t1\t1\t1\t1\t1\tn\r\n")},
        {"a NUL before a short line", head + lines + Bytes("N\0ul\t\t1\t1\t1\t1\t1\tn\r\n") + tail + "Kort\r\n"},
    };
    for (const auto &table : tables) {
        SCOPED_TRACE(table.Name);
        const QString path = WriteBytes(QStringLiteral("tabel.csv"), table.Bytes);
        // The single-stretch reading is the reference, and it must have produced either a message
        // or content.
        const QString whole = ReadingOf(path, 1);
        ASSERT_FALSE(whole.isEmpty());
        // 999 stretches is more than the file has lines, so many stretches hold no line start.
        for (const int stretches : {2, 3, 5, 8, 13, 64, 999}) {
            const QString split = ReadingOf(path, stretches);
            EXPECT_EQ(split, whole) << stretches << " stretches";
        }
    }
    // The references themselves: the broken lines are numbered as in the file.
    EXPECT_TRUE(ReadingOf(WriteBytes(QStringLiteral("kort.csv"), tables[2].Bytes), 1).endsWith(QStringLiteral("regel 63 heeft 4 velden, een soortregel heeft er minstens 8 nodig")));
    // The 2 header lines plus 60 species lines put the inserted line at 63.
    EXPECT_TRUE(ReadingOf(WriteBytes(QStringLiteral("leeg.csv"), tables[3].Bytes), 1).endsWith(QStringLiteral("regel 63 heeft 1 velden, een soortregel heeft er minstens 8 nodig")));
    EXPECT_TRUE(ReadingOf(WriteBytes(QStringLiteral("nul.csv"), tables[6].Bytes), 1).endsWith(QStringLiteral("regel 63 bevat een NUL-teken; het bestand is beschadigd of geen tekst")));
}

TEST_F(BatchTableTest, ImportedTableFeedsTheIndicatorValuesTheRoundsAndTheStatistics)
{
    // Species 1 has a fixed trophic value of 6; species 2 has none and shares plot 2 with it.
    MakeDatabase(QStringLiteral("INSERT INTO Trofie_Heel_Nederland VALUES (1, 'A', 'a', -1, 50, 6.0);"));
    // Plot 2 holds both species. Plot 3 has only species 2 (cover 4), and plot 1 has species 1 and
    // the "r" of species 2.
    const QString path = Write(QStringLiteral("tabel.csv"),
                               {HeaderLine(QStringLiteral("Opnamenummer"), {"11", "12", "13"}),
                                HeaderLine(QStringLiteral("_KORVALEN2_"), {"X", "Y", "Z"}),
                                SpeciesLine(QStringLiteral("Anthoxanthum odoratum"), {"3", "2", ""}, QStringLiteral("1"),
                                            QStringLiteral("Gewoon reukgras")),
                                SpeciesLine(QStringLiteral("Bromus hordeaceus"), {"r", "1", "4"}, QStringLiteral("2"),
                                            QString::fromUtf8("Zachte dravik één"))});
    State.FBatch.Active = true;
    State.FLandscapeIdx = 1;
    State.ImportVegetationTable(path, QString());
    // Both species get indicator entries, and species 1's value from the database row is marked
    // fixed.
    State.LoadSpeciesIndicators(true);
    ASSERT_EQ(State.FSpeciesIndicatorsUDF.size(), 2u);
    EXPECT_TRUE(State.FSpeciesIndicatorsUDF[0].Indicators[1].Fixed);
    // The species-1 grid row shows 50, the database value, in column 3 + 2 · 1.
    EXPECT_EQ(State.Vegtable.Cells(3 + 2 * 1, R()), "50");

    State.NumOfRounds = 2;
    // Two rounds let the value reach plot 3, which has only species 2.
    State.ExecuteRounds();
    // Plot 3 gets its value in round 2, through species 2.
    EXPECT_EQ(State.FPlotIndicators[2].ValueAvg[1], 6.0f);
    // The plot's indicator value is written to the grid one row below the table's header rows,
    // with one decimal.
    EXPECT_EQ(State.Vegtable.Cells(PlotCol(2), State.FZQHeaderRows + 1), "6.0");
    // The original "r" text is still in the grid after the rounds.
    EXPECT_EQ(Cover(1, 0), "r");

    State.StatsSpeciesTab = 1;
    State.StatisticsSpecies();
    EXPECT_EQ(State.StatSpeciesTable.Cells(2, 2), "Bromus hordeaceus");
    // The "r" of species 2 in plot 1 counts as absent.
    EXPECT_EQ(State.StatSpeciesTable.Cells(10, 1), "2");
    EXPECT_EQ(State.StatSpeciesTable.Cells(10, 2), "2");
    // Species 2's statistics row shows 6.00 in column 8, two decimals, which is the fixed value 6
    // it shares with species 1.
    EXPECT_EQ(State.StatSpeciesTable.Cells(8, 2), "6.00");
}

} // namespace
