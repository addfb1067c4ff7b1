// The demo data: the reference database the build puts beside the program, the demo batch table
// with its additional table, and the class bounds workbook. These are what a first run of the
// program meets, so they must fit the layouts the program reads and agree with one another.
//
// The build's Korvalen.db3 is never opened in place (the program's open encrypts a plain file):
// every test works on a copy.

#include "KorvalenConstantsAndTypes.h"
#include "KorvalenDatabase.h"
#include "KorvalenProjectState.h"
#include "NumberFormat.h"
#include "RecordingInteraction.h"
#include "SqlCipher.h"
#include "Workbook.h"
#include "WorkbookFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// The program folder of the build (the tests can be pointed at another one).
QString BinDir()
{
    const QByteArray env = qgetenv("KORVALEN_BIN_DIR");
    return env.isEmpty() ? QStringLiteral(KORVALEN_BIN_DIR) : QString::fromLocal8Bit(env);
}

QString DemoFile(const QString &name)
{
    return QDir(QStringLiteral(KORVALEN_DEMO_DIR)).filePath(name);
}

const QString DemoTable = QStringLiteral("vegetatietabel_demo.csv");
const QString DemoExtraTable = QStringLiteral("vegetatietabel_demo_extra.csv");
// The growth form whose species the demo leaves out.
const QString DemoExclusion = QStringLiteral("boom");

// The captions of the species-statistics tabs of a batch run, in site-factor order, and the
// decimals the plot-value rows show (the class grouping classes the shown values).
struct TStatTab
{
    QString Caption;
    int Decimals;
};
const std::vector<TStatTab> BatchTabs = {
    {QStringLiteral("pH - H2O"), 1},           {QStringLiteral("Trofie - landelijk"), 1},
    {QStringLiteral("GVG - landelijk"), 0},    {QStringLiteral("GLG - hoogveen"), 0},
    {QStringLiteral("Saliniteit - Wadden"), 1}, {QStringLiteral("Kwel - Hogere zandgronden"), 1}};

// A batch table as the batch reader sees it: lines of TAB-separated fields, counted from 1 in
// the comments (field f is Fields(line)[f - 1]).
struct TTextTable
{
    std::vector<QStringList> Lines;
    QString Error; // empty when the text decoded cleanly
};

TTextTable ReadTextTable(const QString &path)
{
    TTextTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.Error = QStringLiteral("cannot open ") + path;
        return table;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        table.Error = QStringLiteral("UTF-8 byte-order mark: the batch reader reads Windows-1252");
    const QString text = QTextCodec::codecForName("Windows-1252")->toUnicode(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        table.Error = QStringLiteral("bytes that Windows-1252 does not define");
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the last line break
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        table.Lines.push_back(line.split(QLatin1Char('\t')));
    }
    return table;
}

// Position (from 1) of the last non-empty field, 0 when all are empty.
int LastNonEmptyField(const QStringList &fields)
{
    for (int f = fields.size(); f >= 1; --f)
        if (!fields[f - 1].isEmpty())
            return f;
    return 0;
}

class DemoDataDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString built = QDir(BinDir()).filePath(DatabaseFileName);
        ASSERT_TRUE(QFileInfo::exists(built)) << built.toStdString()
                                              << " is missing: the build makes it from data/demo";
        ASSERT_TRUE(FDir.isValid());
        FCopy = FDir.filePath(DatabaseFileName);
        ASSERT_TRUE(QFile::copy(built, FCopy));
        QFile::setPermissions(FCopy, QFile::ReadOwner | QFile::WriteOwner);
        // Plain as built; encrypted once the program has opened it.
        const bool encrypted = TSqlCipherDatabase::IsEncryptedFile(FCopy);
        FDb.Open(FCopy, encrypted ? DatabasePassword() : QString());
    }

    int QueryInt(const QString &sql)
    {
        TSqlStatement q = FDb.Prepare(sql);
        EXPECT_TRUE(q.Step()) << sql.toStdString();
        return q.ColumnInt(0);
    }

    // Species number -> scientific name of the valid names of the species list.
    std::map<int, QString> SpeciesList()
    {
        std::map<int, QString> list;
        TSqlStatement q = FDb.Prepare(QStringLiteral(
            "SELECT ZQ2ValidID, ScientificName FROM uris_Floranld2017 WHERE IsSynonym = 0"));
        while (q.Step())
            list.emplace(q.ColumnInt(0), q.ColumnText(1));
        return list;
    }

    QSet<QString> GrowthFormSpecies(const QString &form)
    {
        // The batch reader's own query.
        TSqlStatement q = FDb.Prepare(
            QStringLiteral("SELECT species_nr FROM levensengroeivormen WHERE LOWER(groeivorm)='%1'")
                .arg(form.toLower()));
        QSet<QString> numbers;
        while (q.Step())
            numbers.insert(q.ColumnText(0));
        return numbers;
    }

    QTemporaryDir FDir;
    QString FCopy;
    TSqlCipherDatabase FDb;
};

TEST_F(DemoDataDatabase, EveryIndicatorTableHoldsValuesOfListedSpeciesWithBothKindsOfFlag)
{
    // The weights of all terrestrial and of all aquatic tables together.
    std::vector<int> weights[2];
    for (const QString &table : IndicatorTableNames()) {
        SCOPED_TRACE(table.toStdString());
        const QString t = TSqlCipherDatabase::QuoteIdentifier(table);
        const int rows = QueryInt(QStringLiteral("SELECT count(*) FROM %1").arg(t));
        EXPECT_GT(rows, 0);
        // Number and scientific name as the species list has them, so a project's species
        // check and the indicator loading agree.
        EXPECT_EQ(0, QueryInt(QStringLiteral("SELECT count(*) FROM %1 t WHERE NOT EXISTS"
                                             " (SELECT 1 FROM uris_Floranld2017 u"
                                             " WHERE u.IsSynonym = 0 AND u.ZQ2ValidID = t.nummer"
                                             " AND u.ScientificName = t.wet_naam)")
                                  .arg(t)));
        EXPECT_EQ(0, QueryInt(QStringLiteral("SELECT count(*) FROM %1 WHERE typeof(\"IN\") NOT IN"
                                             " ('real', 'integer') OR typeof(gewicht) <> 'integer'"
                                             " OR gewicht < 1 OR ned_naam = ''")
                                  .arg(t)));
        // Fixed as the management import stores it: -1, and 0 for not fixed; the table
        // browser ticks -1.
        EXPECT_EQ(0, QueryInt(QStringLiteral("SELECT count(*) FROM %1 WHERE vast NOT IN (0, -1)").arg(t)));
        const int fixed =
            QueryInt(QStringLiteral("SELECT count(*) FROM %1 WHERE vast <> 0").arg(t));
        EXPECT_GT(fixed, 0);
        EXPECT_LT(fixed, rows);
        TSqlStatement q = FDb.Prepare(QStringLiteral("SELECT gewicht FROM %1").arg(t));
        while (q.Step())
            weights[table.startsWith(QLatin1String("Aqua_")) ? 1 : 0].push_back(q.ColumnInt(0));
    }

    // The weights are on the scale of the default weight of a species without a row (33
    // terrestrial, 13 aquatic): the default lies between the quartiles, an ordinary weight.
    const int defaults[2] = {33, 13};
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "terrestrial" : "aquatic");
        std::vector<int> &w = weights[kind];
        ASSERT_FALSE(w.empty());
        std::sort(w.begin(), w.end());
        EXPECT_LE(w[w.size() / 4], defaults[kind]);
        EXPECT_GE(w[w.size() * 3 / 4], defaults[kind]);
    }
}

TEST_F(DemoDataDatabase, ProgramOpensTheBuiltFileShowsItsVersionAndReadsItsTypes)
{
    FDb.Close();
    TReferenceDatabase db(FDir.path());
    QString shown;
    db.OnShowVersion = [&shown](const QString &text) { shown = text; };
    db.OnTerminate = [] { FAIL() << "the program would end: database missing"; };
    db.OpenDatabase(false);

    EXPECT_TRUE(TSqlCipherDatabase::IsEncryptedFile(FCopy)) << "the first open encrypts it";
    const QString version = db.GetDatabaseVersion();
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ("databaseversie: " + version.toStdString(), shown.toStdString());

    TProjectState state;
    ASSERT_NO_THROW(db.LoadNationalTypes(state)); // no national code twice
    EXPECT_FALSE(state.FNationalTypes.empty());

    // The indicator loading's own statement finds a species of the demo table.
    const TTextTable demo = ReadTextTable(DemoFile(DemoTable));
    ASSERT_GE(demo.Lines.size(), 3u);
    const QString speciesNr = demo.Lines.back().value(demo.Lines.back().size() - 2);
    const QString trophic = QStringLiteral("Trofie_Heel_Nederland");
    EXPECT_FALSE(db.QuerySpeciesIndicators(trophic, speciesNr).empty())
        << speciesNr.toStdString();
}

TEST_F(DemoDataDatabase, MappingImportViewsGiveCodesByPosition)
{
    const std::map<int, QString> species = SpeciesList();
    TSqlStatement names = FDb.Prepare(QStringLiteral("SELECT * FROM v_soortenlijst"));
    QSet<QString> codes;
    int rows = 0;
    while (names.Step()) {
        ++rows;
        ASSERT_EQ(4, names.ColumnCount());
        const QString code = names.ColumnText(0);
        EXPECT_FALSE(codes.contains(code)) << code.toStdString();
        codes.insert(code);
        EXPECT_EQ(TSqlColumnType::ctInteger, names.ColumnType(3));
        const auto found = species.find(names.ColumnInt(3));
        ASSERT_NE(found, species.end()) << code.toStdString();
        EXPECT_EQ(found->second.toStdString(), names.ColumnText(1).toStdString());
    }
    EXPECT_GT(rows, 0);

    TSqlStatement covers = FDb.Prepare(QStringLiteral("SELECT * FROM v_covercodes"));
    rows = 0;
    while (covers.Step()) {
        ++rows;
        ASSERT_EQ(2, covers.ColumnCount());
        EXPECT_EQ(TSqlColumnType::ctInteger, covers.ColumnType(1));
        EXPECT_GT(covers.ColumnInt(1), 0);
        EXPECT_LE(covers.ColumnInt(1), 100);
    }
    EXPECT_GT(rows, 0);
}

TEST_F(DemoDataDatabase, DemoTableSpeciesAreListedAndTheExclusionLeavesSomeOut)
{
    const std::map<int, QString> species = SpeciesList();
    const QSet<QString> excluded = GrowthFormSpecies(DemoExclusion);
    for (const QString &file : {DemoTable, DemoExtraTable}) {
        SCOPED_TRACE(file.toStdString());
        const TTextTable table = ReadTextTable(DemoFile(file));
        ASSERT_TRUE(table.Error.isEmpty()) << table.Error.toStdString();
        int left = 0, kept = 0;
        // Species lines follow the marker line (the main table has three header lines, the
        // additional one two).
        size_t first = 0;
        while (first < table.Lines.size() && table.Lines[first].value(0) != QLatin1String("_KORVALEN2_"))
            ++first;
        for (size_t i = first + 1; i < table.Lines.size(); ++i) {
            const QStringList &fields = table.Lines[i];
            const QString number = fields.value(fields.size() - 2);
            int n = 0;
            ASSERT_TRUE(NumberFormat::ParseInt(number, n)) << number.toStdString();
            const auto found = species.find(n);
            ASSERT_NE(found, species.end()) << number.toStdString();
            // The project dialog compares names exactly, case included.
            EXPECT_EQ(found->second.toStdString(), fields.value(0).toStdString());
            (excluded.contains(number) ? left : kept) += 1;
        }
        EXPECT_GT(left, 0) << "the exclusion of '" << DemoExclusion.toStdString()
                           << "' has nothing to do";
        EXPECT_GT(kept, 0);
    }
}

// A survey list as users bring it: the demo table with more species that the reference
// database does not know (invented names and numbers) than species it knows. Like real species,
// each invented one keeps to the plots of one vegetation type and strays now and then, with
// covers like the known ones. They get the default weight; on the scale of the demo weights that
// is an ordinary weight, so the plot values must still follow the known species: the same order
// of the plots and nearly the same spread as the table without the unknown species.
TEST_F(DemoDataDatabase, PlotValuesFollowTheKnownSpeciesAmongUnknownOnes)
{
    FDb.Close();
    const TTextTable demo = ReadTextTable(DemoFile(DemoTable));
    ASSERT_TRUE(demo.Error.isEmpty()) << demo.Error.toStdString();
    const int plots = LastNonEmptyField(demo.Lines[0]) - 2;
    ASSERT_GT(plots, 100);
    QStringList types; // the local type of each plot
    for (int k = 0; k < plots; ++k)
        types << demo.Lines[1].value(k + 2);
    // Sorted: a set's order changes from run to run, and with it which invented species go where.
    QStringList distinct = QStringList(QSet<QString>(types.begin(), types.end()).values());
    distinct.sort();

    // Per type 15 invented species, each in half of that type's plots and in one plot in a
    // hundred elsewhere: some 10 unknown species per plot beside the 5 to 15 known ones.
    const int perType = 15;
    const auto mix = [](uint32_t a, uint32_t b) {
        uint32_t h = a * 2654435761u ^ (b + 0x9E3779B9u) * 40503u;
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        return h ^ (h >> 15);
    };
    QStringList known, mixed;
    for (const QStringList &line : demo.Lines)
        known << line.join(QLatin1Char('\t'));
    mixed = known;
    int u = 0;
    for (const QString &type : distinct) {
        for (int n = 0; n < perType; ++n, ++u) {
            QStringList fields = {QStringLiteral("Planta ignota %1").arg(u + 1), QString()};
            for (int k = 0; k < plots; ++k) {
                const uint32_t h = mix(uint32_t(u), uint32_t(k));
                const bool present = types[k] == type ? h % 2 == 0 : h % 100 == 0;
                fields << (present ? QString::number(1 + (h >> 8) % 30) : QString());
            }
            fields << QString::number(990001 + u) << QStringLiteral("Onbekende soort %1").arg(u + 1);
            mixed << fields.join(QLatin1Char('\t'));
        }
    }
    const auto write = [this](const QString &name, const QStringList &lines) {
        QFile file(FDir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QTextCodec::codecForName("Windows-1252")->fromUnicode(lines.join(QStringLiteral("\r\n")) + "\r\n"));
        return file.fileName();
    };
    const QString knownTable = write(QStringLiteral("bekend.csv"), known);
    const QString mixedTable = write(QStringLiteral("gemengd.csv"), mixed);

    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    TReferenceDatabase db(FDir.path());
    db.OnShowVersion = [](const QString &) {};
    db.OnTerminate = [] { FAIL() << "the program would end: database missing"; };
    // The batch run's own steps: landscape 2 (the higher sandy soils), 25 rounds.
    const auto run = [&db](const QString &table) {
        TProjectState state;
        state.FBatch.Active = true;
        state.FBatch.Vegtable = table;
        state.FBatch.LandscapeIdx = 2;
        state.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        state.FParamCount = state.FEcoParams.Count();
        state.FLandscapeIdx = 1;
        state.Database = &db;
        state.ImportVegetationTable(table, QString());
        state.LoadSpeciesIndicators(true);
        state.NumOfRounds = 25;
        state.ExecuteRounds();
        return state.FPlotIndicators;
    };
    const std::vector<TIndicators> alone = run(knownTable);
    const std::vector<TIndicators> among = run(mixedTable);
    ASSERT_EQ(size_t(plots), alone.size());
    ASSERT_EQ(size_t(plots), among.size());

    // pH, trophic level and spring groundwater level: every demo species has a value there.
    for (int factor = 0; factor < 3; ++factor) {
        SCOPED_TRACE("site factor " + std::to_string(factor));
        std::vector<double> x, y;
        for (int p = 0; p < plots; ++p) {
            const float a = alone[size_t(p)].ValueAvg[size_t(factor)];
            const float b = among[size_t(p)].ValueAvg[size_t(factor)];
            ASSERT_FALSE(IsMissing(a));
            ASSERT_FALSE(IsMissing(b));
            x.push_back(a);
            y.push_back(b);
        }
        const auto mean = [](const std::vector<double> &v) {
            double sum = 0;
            for (double d : v)
                sum += d;
            return sum / double(v.size());
        };
        const double mx = mean(x), my = mean(y);
        double sxy = 0, sxx = 0, syy = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            sxy += (x[i] - mx) * (y[i] - my);
            sxx += (x[i] - mx) * (x[i] - mx);
            syy += (y[i] - my) * (y[i] - my);
        }
        const double correlation = sxy / std::sqrt(sxx * syy);
        const double spread = std::sqrt(syy / sxx);
        // An unknown species weighs as much as an ordinary known one, so it dilutes the plot
        // values somewhat; with the weights of the known species far below the default it
        // pulled every plot to nearly the same value (correlation about 0.8, a tenth of the
        // spread).
        EXPECT_GT(correlation, 0.9);
        EXPECT_GT(spread, 0.33) << "the unknown species pull every plot to the same value";
        EXPECT_LT(spread, 1.2);
    }
}

TEST_F(DemoDataDatabase, GroupBoundsEncloseEveryValueTheBatchStatisticsShow)
{
    const TWorkbook groups = LoadWorkbook(DemoFile(QStringLiteral("Groepen.xlsx")));
    ASSERT_EQ(int(BatchTabs.size()), groups.SheetCount());

    // Plot values are weighted means of species values, so they stay between the least and the
    // greatest species value of the table; the statistics class them as shown.
    QStringList tables[6] = {{},
                             {QStringLiteral("Trofie_Heel_Nederland")},
                             {QStringLiteral("GVG_Heel_Nederland")},
                             {QStringLiteral("GLG_Hoogveen")},
                             {QStringLiteral("Zout_Wadden")},
                             {QStringLiteral("Kwel_hogere_zandgronden")}};
    for (const char *ph : PHTables)
        tables[0] << QString::fromLatin1(ph);

    for (size_t s = 0; s < BatchTabs.size(); ++s) {
        const TSheet &sheet = groups.Sheet(int(s) + 1);
        SCOPED_TRACE(sheet.Name().toStdString());
        // The export finds the sheet by the lower-cased tab caption; the position must match
        // too, since it picks the plot-value row by the sheet's position.
        EXPECT_EQ(BatchTabs[s].Caption.toLower().toStdString(),
                  sheet.Name().toLower().toStdString());
        std::vector<double> bounds;
        for (int r = 1; r <= 11; ++r) {
            ASSERT_EQ(TCellKind::Number, sheet.Kind(r, 1)) << "A" << r;
            bounds.push_back(sheet.Number(r, 1));
        }
        EXPECT_TRUE(std::is_sorted(bounds.begin(), bounds.end()));
        EXPECT_EQ(bounds.end(), std::adjacent_find(bounds.begin(), bounds.end()));

        for (const QString &table : tables[s]) {
            SCOPED_TRACE(table.toStdString());
            TSqlStatement q = FDb.Prepare(QStringLiteral("SELECT min(\"IN\"), max(\"IN\") FROM %1")
                                              .arg(TSqlCipherDatabase::QuoteIdentifier(table)));
            ASSERT_TRUE(q.Step());
            double least = 0, greatest = 0;
            ASSERT_TRUE(NumberFormat::ParseDouble(
                NumberFormat::FormatFixed(q.ColumnDouble(0), BatchTabs[s].Decimals), least));
            ASSERT_TRUE(NumberFormat::ParseDouble(
                NumberFormat::FormatFixed(q.ColumnDouble(1), BatchTabs[s].Decimals), greatest));
            EXPECT_GT(least, bounds.front()) << "class 1 takes only values above the first bound";
            EXPECT_LE(greatest, bounds.back());
        }
    }
}

TEST(DemoDataTable, MainTableHasTheBatchLayout)
{
    const TTextTable table = ReadTextTable(DemoFile(DemoTable));
    ASSERT_TRUE(table.Error.isEmpty()) << table.Error.toStdString();
    ASSERT_GE(table.Lines.size(), 3u);

    // The marker line is the last header line and lies within the first ten lines.
    size_t marker = 0;
    for (size_t i = 0; i < std::min<size_t>(10, table.Lines.size()); ++i)
        if (table.Lines[i].value(0) == QLatin1String("_KORVALEN2_")) {
            marker = i + 1;
            break;
        }
    ASSERT_GT(marker, 0u) << "no marker line among lines 1 to 10";
    // Three plot header rows: plot number, local type (the row the vegetation-type statistics
    // group by) and, on the marker line, the national type.
    EXPECT_EQ(3u, marker);
    EXPECT_EQ(table.Lines[1].value(0), QStringLiteral("* Loc_type"));

    // Line 1 ends with the last plot's number in field L + 1; the plots are fields 3 .. L + 1.
    const QStringList &first = table.Lines[0];
    const int lastPlotField = LastNonEmptyField(first);
    ASSERT_GE(lastPlotField, 3);
    const int plots = lastPlotField - 2;
    QSet<QString> plotNumbers;
    for (int f = 3; f <= lastPlotField; ++f) {
        EXPECT_TRUE(NumberFormat::IsInteger(first[f - 1])) << "field " << f;
        EXPECT_FALSE(plotNumbers.contains(first[f - 1]))
            << "plot number twice: " << first[f - 1].toStdString();
        plotNumbers.insert(first[f - 1]);
        EXPECT_FALSE(table.Lines[marker - 1].value(f - 1).isEmpty())
            << "no local type in field " << f;
    }

    // Species lines: name, empty field 2, one cover per plot, species number, Dutch name.
    std::vector<int> speciesPerPlot(size_t(plots), 0);
    QSet<QString> numbers;
    for (size_t i = marker; i < table.Lines.size(); ++i) {
        const QStringList &fields = table.Lines[i];
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_GE(fields.size(), lastPlotField + 2);
        EXPECT_FALSE(fields[0].isEmpty());
        EXPECT_TRUE(fields[1].isEmpty());
        for (int k = 1; k <= plots; ++k) {
            const QString &cover = fields[k + 1];
            if (cover.isEmpty())
                continue;
            int value = -1;
            ASSERT_TRUE(NumberFormat::ParseInt(cover, value) && NumberFormat::IsInteger(cover))
                << cover.toStdString();
            EXPECT_GE(value, 0);
            EXPECT_LE(value, 100);
            if (value > 0)
                ++speciesPerPlot[size_t(k - 1)];
        }
        const QString &number = fields[lastPlotField]; // field L + 2
        EXPECT_TRUE(NumberFormat::IsInteger(number)) << number.toStdString();
        EXPECT_FALSE(numbers.contains(number)) << "species twice: " << number.toStdString();
        numbers.insert(number);
        EXPECT_FALSE(fields[lastPlotField + 1].isEmpty()) << "no Dutch name";
    }
    // An empty plot would get no value at all.
    EXPECT_GT(*std::min_element(speciesPerPlot.begin(), speciesPerPlot.end()), 0);
}

TEST(DemoDataTable, AdditionalTableHasItsOwnLayoutAndAddsPlotsAndSpecies)
{
    const TTextTable main = ReadTextTable(DemoFile(DemoTable));
    const TTextTable extra = ReadTextTable(DemoFile(DemoExtraTable));
    ASSERT_TRUE(extra.Error.isEmpty()) << extra.Error.toStdString();
    ASSERT_GE(main.Lines.size(), 3u);
    ASSERT_GE(extra.Lines.size(), 3u);

    // Its line 1, trailing empty fields included, fixes the layout: F fields, species number in
    // field F - 1, Dutch name in field F, covers in fields 3 .. F - 2.
    const QStringList &first = extra.Lines[0];
    const int F = first.size();
    ASSERT_GE(F, 5);
    // The merge reads line 1 for species too: it must leave the number field empty.
    EXPECT_TRUE(first[F - 2].trimmed().isEmpty());
    EXPECT_TRUE(first[F - 1].isEmpty());

    QSet<QString> mainPlots, mainSpecies;
    const int mainLast = LastNonEmptyField(main.Lines[0]);
    for (int f = 3; f <= mainLast; ++f)
        mainPlots.insert(main.Lines[0][f - 1]);
    for (size_t i = 2; i < main.Lines.size(); ++i)
        mainSpecies.insert(main.Lines[i].value(mainLast)); // field L + 2
    for (int f = 3; f <= F - 2; ++f) {
        EXPECT_FALSE(first[f - 1].isEmpty()) << "field " << f;
        EXPECT_FALSE(mainPlots.contains(first[f - 1])) << "plot label also in the main table";
    }

    int shared = 0, added = 0;
    for (size_t i = 1; i < extra.Lines.size(); ++i) {
        const QStringList &fields = extra.Lines[i];
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_GE(fields.size(), F - 1);
        const QString number = fields[F - 2].trimmed();
        if (number.isEmpty())
            continue; // the marker line
        ASSERT_EQ(F, fields.size());
        EXPECT_TRUE(NumberFormat::IsInteger(number)) << number.toStdString();
        EXPECT_FALSE(fields[F - 1].isEmpty()) << "no Dutch name";
        for (int f = 3; f <= F - 2; ++f)
            EXPECT_TRUE(fields[f - 1].isEmpty() || NumberFormat::IsInteger(fields[f - 1]));
        (mainSpecies.contains(number) ? shared : added) += 1;
    }
    // Both ways of the merge: covers added to a species of the main table, and new species.
    EXPECT_GT(shared, 0);
    EXPECT_GT(added, 0);
}

} // namespace
