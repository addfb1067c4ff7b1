// The batch run end to end: the command-line entry run in-process and as the real program in a
// child process without a display, on a small table and reference database made here. Checks
// exit codes, the exact output names, their first lines and a few values, the settings left
// behind, and that bad input ends with its message and writes nothing.

#include "KorvalenBatchRun.h"

#include "BatchFixture.h"
#include "BatchInputs.h"
#include "KorvalenProjectState.h"
#include "KorvalenExports.h"
#include "RecordingInteraction.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <utility>
#include <vector>

using namespace BatchFixture;

namespace {

const QString Table = QStringLiteral("tabel.csv");

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList StandardOutputs(const QString &stem, bool allSix = false)
{
    QStringList names = {stem + "_Indicatiewaarden.csv", stem + "_Indicatorwaarden_Soorten.csv"};
    const QStringList &captions = BatchStatisticsCaptions();
    for (int i = 0; i < (allSix ? 6 : 3); ++i)
        names << stem + "_Stats_" + captions.at(i) + ".xlsx";
    return names;
}

// Class bounds that hold every value of the fixture, one sheet per tab.
std::vector<std::array<double, 11>> WideBounds()
{
    return {Bounds(0, 1), Bounds(0, 1), Bounds(-100, 100), Bounds(-100, 100), Bounds(0, 1), Bounds(0, 1)};
}

// Row of the sheet whose column 2 holds name; 0 when none.
int RowOf(const TSheet &sheet, const QString &name)
{
    for (int r = 1; r <= sheet.RowCount(); ++r)
        if (sheet.Text(r, 2) == name)
            return r;
    return 0;
}

class BatchRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkpath(QStringLiteral("app"));
        QDir(FDir.path()).mkpath(QStringLiteral("data"));
        App = FDir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        Data = FDir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        MakeReferenceDatabase(App);
        WriteBatchTable(Data + Table);
        auto s = OpenSettings();
        s->clear();
        s->sync();
    }

    int Run(const QStringList &args)
    {
        FUI.Calls.clear();
        return RunCommandLine(args, App);
    }

    QStringList Errors() const
    {
        QStringList errors;
        for (const auto &call : FUI.Calls)
            if (call.Kind == QLatin1String("error"))
                errors << call.Text;
        return errors;
    }

    QTemporaryDir FDir;
    QString App, Data;
    TRecordingInteraction FUI;
    TScopedInteraction FScope{FUI};
};

TEST_F(BatchRunTest, WritesPlotValuesSpeciesListAndThreeStatisticsBesideTheTable)
{
    ASSERT_EQ(Run({Data + Table, "2"}), 0) << Errors().join('\n').toStdString();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_EQ(Sorted(FileNames(Data)), Sorted(StandardOutputs("tabel") << Table));

    // Plot 1 holds only Carex, plot 3 Carex and Calluna (weights 10 and 20, covers 10 each),
    // plot 2 Calluna and the free Molinia, which takes Calluna's value; plot 6 only a species
    // without any value.
    const QStringList plots = ReadLines(Data + "tabel_Indicatiewaarden.csv");
    ASSERT_EQ(plots.size(), 7);
    EXPECT_TRUE(plots[0].startsWith(QString::fromUtf8("\tpH - H\u2082" "0\tTrofie\tGVG (cm t.o.v. maaiveld)\t")))
        << plots[0].toStdString();
    EXPECT_EQ(plots[1], QStringLiteral("1\t4.5\t2\t20\t40\t0.5\t1"));
    EXPECT_EQ(plots[2], QStringLiteral("2\t6.5\t4\t60\t90\t1.5\t2"));
    EXPECT_EQ(plots[3], QStringLiteral("3\t5.83\t3.33\t46.67\t73.33\t1.17\t1.67"));
    EXPECT_EQ(plots[4], QStringLiteral("4\t3.5\t1\t5\t10\t0.2\t0.5"));
    EXPECT_EQ(plots[6], QStringLiteral("6\t-9999\t-9999\t-9999\t-9999\t-9999\t-9999"));

    const QStringList species = ReadLines(Data + "tabel_Indicatorwaarden_Soorten.csv", "Windows-1252");
    ASSERT_EQ(species.size(), 6);
    EXPECT_EQ(species[0], QStringLiteral("Soortnummer,Soortnaam,pH,pH_vast,pH_weegwaarde,Trofie,Trofie_vast,"
                                         "Trofie_weegwaarde,GVG,GVG_vast,GVG_weegwaarde,n"));
    EXPECT_EQ(species[1], QStringLiteral("101,Carex nigra,4.5,1,10,2.0,1,10,20,1,10,2"));
    EXPECT_EQ(species[3], QStringLiteral("103,Molinia caerulea,6.5,0,33,4.0,0,33,60,0,33,2"));
    EXPECT_EQ(species[5], QStringLiteral("105,Galium aparine,,0,33,,0,33,,0,33,1"));

    const TWorkbook stats = LoadWorkbook(Data + "tabel_Stats_pH - H2O.xlsx");
    const TSheet &sheet = stats.Sheet(1);
    EXPECT_EQ(sheet.Text(1, 1), QStringLiteral("Soortnummer"));
    EXPECT_EQ(sheet.Text(1, 2), QStringLiteral("Wetenschappelijke naam"));
    EXPECT_EQ(sheet.Text(1, 10), QStringLiteral("Aantal"));
    EXPECT_EQ(sheet.ColCount(), 12) << "no class columns without Groepen.xlsx";
    const int carex = RowOf(sheet, QStringLiteral("Carex nigra"));
    ASSERT_GT(carex, 1);
    EXPECT_EQ(sheet.Number(carex, 1), 101);
    EXPECT_EQ(sheet.Text(carex, 5), QStringLiteral("x")) << "fixed";
    EXPECT_EQ(sheet.Number(carex, 10), 2);
    EXPECT_EQ(sheet.Number(carex, 8), 5.17) << "mean of 4.5 and 5.83";

    // What the run leaves in the settings.
    EXPECT_EQ(OpenSettings()->value(QStringLiteral("Algemeen/Iteraties")).toInt(), 25);
    EXPECT_EQ(OpenSettings()->value(QStringLiteral("Algemeen/LaatstGeopendeProject")).toString(),
              QStringLiteral("tabel"));
}

TEST_F(BatchRunTest, GrowthFormIsLeftOutOfTableAndResults)
{
    ASSERT_EQ(Run({Data + Table, "2", "", "MOS"}), 0) << Errors().join('\n').toStdString();
    const QStringList species = ReadLines(Data + "tabel_Indicatorwaarden_Soorten.csv", "Windows-1252");
    ASSERT_EQ(species.size(), 5);
    for (const QString &line : species)
        EXPECT_FALSE(line.startsWith(QStringLiteral("104,"))) << line.toStdString();
    // Plot 4 held only the moss.
    const QStringList plots = ReadLines(Data + "tabel_Indicatiewaarden.csv");
    ASSERT_EQ(plots.size(), 7);
    EXPECT_EQ(plots[4], QStringLiteral("4\t-9999\t-9999\t-9999\t-9999\t-9999\t-9999"));
    const TWorkbook stats = LoadWorkbook(Data + "tabel_Stats_Trofie - landelijk.xlsx");
    EXPECT_EQ(RowOf(stats.Sheet(1), QStringLiteral("Sphagnum palustre")), 0);
    EXPECT_GT(RowOf(stats.Sheet(1), QStringLiteral("Carex nigra")), 0);
}

TEST_F(BatchRunTest, GroepenGivesSixWorkbooksWithClassColumns)
{
    WriteGroepen(App + "Groepen.xlsx", BatchStatisticsCaptions(), WideBounds());
    ASSERT_EQ(Run({Data + Table, "2"}), 0) << Errors().join('\n').toStdString();
    EXPECT_EQ(Sorted(FileNames(Data)), Sorted(StandardOutputs("tabel", true) << Table));

    const TWorkbook stats = LoadWorkbook(Data + "tabel_Stats_pH - H2O.xlsx");
    const TSheet &sheet = stats.Sheet(1);
    EXPECT_EQ(sheet.Text(1, 13), QStringLiteral("0 - 1"));
    EXPECT_EQ(sheet.Text(1, 23), QStringLiteral("Totaal"));
    // Carex: cover 5 at pH 4.5 (class 5), cover 10 at pH 5.8 (class 6).
    const int carex = RowOf(sheet, QStringLiteral("Carex nigra"));
    ASSERT_GT(carex, 1);
    EXPECT_EQ(sheet.Number(carex, 23), 15);
    EXPECT_EQ(sheet.Number(carex, 12 + 5), 33);
    EXPECT_EQ(sheet.Number(carex, 12 + 6), 67);
    const TWorkbook kwel = LoadWorkbook(Data + "tabel_Stats_Kwel - Hogere zandgronden.xlsx");
    EXPECT_EQ(kwel.Sheet(1).Text(1, 23), QStringLiteral("Totaal"));
}

TEST_F(BatchRunTest, ValueOutsideTheClassesFailsThatWorkbookOnly)
{
    auto bounds = WideBounds();
    bounds[0] = Bounds(5, 1); // pH 4.5 and 3.5 fall below
    const QString groepen = App + "Groepen.xlsx";
    WriteGroepen(groepen, BatchStatisticsCaptions(), bounds);
    EXPECT_EQ(Run({Data + Table, "2"}), 1);
    const QStringList errors = Errors();
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("4.5"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(groepen)) << errors[0].toStdString();
    QStringList expected = StandardOutputs("tabel", true) << Table;
    expected.removeAll(QStringLiteral("tabel_Stats_pH - H2O.xlsx"));
    EXPECT_EQ(Sorted(FileNames(Data)), Sorted(expected));
}

// The outputs are written side by side; one that cannot be saved is reported in its place among
// the others, which are written all the same.
TEST_F(BatchRunTest, OutputsThatCannotBeSavedAreReportedInTheirOrderAndTheOthersWritten)
{
    // A folder where a file should go.
    ASSERT_TRUE(QDir(Data).mkdir(QStringLiteral("tabel_Stats_Trofie - landelijk.xlsx")));
    ASSERT_TRUE(QDir(Data).mkdir(QStringLiteral("tabel_Indicatiewaarden.csv")));
    EXPECT_EQ(Run({Data + Table, "2"}), 1);
    const QStringList errors = Errors();
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith("Bestand '" + Data + "tabel_Indicatiewaarden.csv' kan niet worden opgeslagen"))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith("Bestand '" + Data + "tabel_Stats_Trofie - landelijk.xlsx' kan niet worden opgeslagen"))
        << errors[1].toStdString();
    EXPECT_EQ(ReadLines(Data + "tabel_Indicatorwaarden_Soorten.csv", "Windows-1252").size(), 6);
    for (const char *written : {"tabel_Stats_pH - H2O.xlsx", "tabel_Stats_GVG - landelijk.xlsx"})
        EXPECT_EQ(LoadWorkbook(Data + written).Sheet(1).Text(1, 1), QStringLiteral("Soortnummer")) << written;
    // Nothing half-written is left beside them.
    EXPECT_EQ(QDir(Data).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(BatchRunTest, BadInputEndsWithItsMessageAndWritesNothing)
{
    QFile::copy(Data + Table, Data + "tabel.txt");
    // An additional table that carries the name of an output must survive the run.
    QFile::copy(Data + Table, Data + "tabel_Indicatiewaarden.csv");
    // An additional table whose second line lacks its species-number field.
    {
        QFile extra(Data + "extra.txt");
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.write("Opnamenummer\t\tA\tB\t\t\r\nCarex nigra\t\t1\r\n");
    }
    // A table whose third species line lacks its Dutch name.
    {
        QFile broken(Data + "kapot.csv");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(ReadBytes(Data + Table).replace("\tPijpenstrootje", ""));
    }
    // A table whose covers the reader warns about: "r" is no whole number.
    {
        QFile rare(Data + "r.csv");
        ASSERT_TRUE(rare.open(QIODevice::WriteOnly));
        rare.write(ReadBytes(Data + Table).replace("Carex nigra\t\t5", "Carex nigra\t\tr"));
    }
    const QStringList before = FileNames(Data);
    const QByteArray additional = ReadBytes(Data + "tabel_Indicatiewaarden.csv");

    enum TDatabase { Good, Missing, NoDatabase };
    struct TCase
    {
        QStringList Args;
        QString Message;
        TDatabase Database;
    };
    const QString broken = "Fout in '" + Data + "kapot.csv': regel 5 heeft";
    const QString notOpened = "Database '" + App + "Korvalen.db3' kan niet worden geopend met deze sleutel";
    const TCase cases[] = {
        {{Data + Table, "0"}, "Parameters zijn niet correct!", Good},
        {{Data + Table, "8"}, "Parameters zijn niet correct!", Good},
        {{Data + Table, "twee"}, "Parameters zijn niet correct!", Good},
        {{Data + "tabel.txt", "2"}, "Parameters zijn niet correct!", Good},
        {{Data + "ontbreekt.csv", "2"}, "Bestand '" + Data + "ontbreekt.csv' niet aangetroffen!", Good},
        {{Data + Table, "2", Data + "ook_weg.txt"}, "Bestand '" + Data + "ook_weg.txt' niet aangetroffen!", Good},
        {{Data + Table, "2", Data + "tabel_Indicatiewaarden.csv"}, "zou de invoertabel", Good},
        {{Data + Table, "2", Data + "extra.txt"}, "Fout in '" + Data + "extra.txt'", Good},
        {{Data + "kapot.csv", "2"}, broken, Good},
        // The database is opened while the table is read; its failure still comes first, and
        // alone, before anything the table has to say.
        {{Data + "kapot.csv", "2"}, notOpened, NoDatabase},
        {{Data + Table, "2"}, notOpened, NoDatabase},
        {{Data + "r.csv", "2"}, notOpened, NoDatabase},
        {{Data + "kapot.csv", "2"}, "De database 'Korvalen.db3' ontbreekt.", Missing},
        {{Data + Table, "2"}, "De database 'Korvalen.db3' ontbreekt.", Missing},
        {{Data + "r.csv", "2"}, "De database 'Korvalen.db3' ontbreekt.", Missing},
    };
    const QByteArray database = ReadBytes(App + DatabaseFileName);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
        {
            QFile::remove(App + DatabaseFileName);
            QFile file(App + DatabaseFileName);
            if (c.Database != Missing) {
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(c.Database == Good ? database : QByteArray(4096, 'x'));
            }
        }
        EXPECT_EQ(Run(c.Args), 1);
        const QStringList errors = Errors();
        ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors[0].contains(c.Message)) << errors[0].toStdString();
        EXPECT_EQ(FUI.Count(QStringLiteral("warning")), 0);
        EXPECT_EQ(FileNames(Data), before);
        EXPECT_FALSE(OpenSettings()->contains(QStringLiteral("Algemeen/Iteraties")));
    }
    EXPECT_EQ(ReadBytes(Data + "tabel_Indicatiewaarden.csv"), additional);
}

// The parts of a workbook in their order with their unpacked bytes; the creation time that every
// save writes anew is left out.
std::vector<std::pair<QString, QByteArray>> PackageParts(const QString &path)
{
    std::vector<std::pair<QString, QByteArray>> parts;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr) << path.toStdString();
    if (!zip)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(int(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), zip_int64_t(stat.size));
        zip_fclose(file);
        const QString name = QString::fromUtf8(stat.name);
        if (name == QLatin1String("docProps/core.xml"))
            bytes = QString::fromUtf8(bytes)
                        .remove(QRegularExpression(QStringLiteral("<dcterms:(created|modified)[^<]*</dcterms:\\w+>")))
                        .toUtf8();
        parts.emplace_back(name, bytes);
    }
    zip_discard(zip);
    return parts;
}

// The run goes on as many threads as the machine has once a table is big enough: the reading,
// the rounds, the statistics and the writing of the outputs side by side. The outputs must not
// show how many there were.
TEST(BatchRunThreads, OutputsAreTheSameOnAnyNumberOfThreads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("app")) + QLatin1Char('/');
    QDir().mkpath(app);
    BatchInputs::WriteReferenceDatabase(app, 400);
    const QString source = dir.filePath(QStringLiteral("tabel.csv"));
    // Plots enough for the plot values to be made on several threads; species 401 .. 450 have
    // no reference rows.
    BatchInputs::WriteTable(source, 9000, 450, 0.01);
    // The class columns count the plot values as the table shows them.
    WriteGroepen(app + "Groepen.xlsx", BatchStatisticsCaptions(),
                 {Bounds(-1, 1), Bounds(-1, 1.1), Bounds(-1, 16), Bounds(-1, 21), Bounds(-1, 0.5), Bounds(-1, 0.5)});
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);

    std::vector<std::vector<QByteArray>> texts;
    std::vector<std::vector<std::vector<std::pair<QString, QByteArray>>>> workbooks;
    // One thread reads the table in one stretch; the others in several, split anywhere.
    for (const auto &[threads, stretches] : {std::pair{1, 0}, std::pair{3, 5}, std::pair{8, 17}}) {
        const QString data = dir.filePath(QStringLiteral("data%1").arg(threads)) + QLatin1Char('/');
        QDir().mkpath(data);
        ASSERT_TRUE(QFile::copy(source, data + Table));
        TBatch batch;
        batch.Active = true;
        batch.Vegtable = data + Table;
        batch.LandscapeIdx = Landscape;
        TProjectState state;
        state.Threads = threads;
        state.TableStretches = stretches;
        TReferenceDatabase database(app);
        ASSERT_EQ(RunBatch(state, database, batch, app), 0) << threads << " threads";
        const QStringList outputs = StandardOutputs(QStringLiteral("tabel"), true);
        texts.push_back({ReadBytes(data + outputs.at(0)), ReadBytes(data + outputs.at(1))});
        workbooks.emplace_back();
        for (int k = 2; k < outputs.size(); ++k)
            workbooks.back().push_back(PackageParts(data + outputs.at(k)));
    }
    ASSERT_GT(texts[0][0].size(), 9000 * 20);
    for (size_t t = 1; t < texts.size(); ++t) {
        EXPECT_EQ(texts[t], texts[0]) << "run " << t;
        // Every part of every workbook, byte for byte, in the same order.
        EXPECT_EQ(workbooks[t], workbooks[0]) << "run " << t;
    }
}

TEST_F(BatchRunTest, WithoutABatchJobTheDesktopIsNotAvailable)
{
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"donotloadsvg"}), 2);
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_EQ(FileNames(Data), QStringList{Table});
}

// The real program in a child process: no display, no platform plugin chosen, private settings.
class BatchRunProcessTest : public BatchRunTest
{
protected:
    void SetUp() override
    {
        BatchRunTest::SetUp();
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/korvalen"));
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        // A copy beside the test's own database: the program looks for it in its own folder.
        Program = App + "korvalen";
        ASSERT_TRUE(QFile::copy(program, Program));
        QDir(FDir.path()).mkpath(QStringLiteral("config"));
        Config = FDir.filePath(QStringLiteral("config"));
    }

    int Start(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(FDir.path());
        process.start(Program, args);
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        Stderr = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString Program, Config, Stderr;
};

TEST_F(BatchRunProcessTest, RunsWithoutADisplayAndNamesOutputsAfterTheTable)
{
    ASSERT_TRUE(QFile::rename(Data + Table, Data + "tabel.CSV"));
    ASSERT_EQ(Start({Data + "tabel.CSV", "2"}), 0) << Stderr.toStdString();
    EXPECT_EQ(Sorted(FileNames(Data)), Sorted(StandardOutputs("tabel") << "tabel.CSV"));
    const QStringList plots = ReadLines(Data + "tabel_Indicatiewaarden.csv");
    ASSERT_EQ(plots.size(), 7);
    EXPECT_EQ(plots[1], QStringLiteral("1\t4.5\t2\t20\t40\t0.5\t1"));

    QSettings settings(Config + "/Trelvik/Korvalen.ini", QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Algemeen/Iteraties")).toInt(), 25);
    EXPECT_EQ(settings.value(QStringLiteral("Algemeen/LaatstGeopendeProject")).toString(), QStringLiteral("tabel"));
}

TEST_F(BatchRunProcessTest, ExitCodesOfBadInputAndOfTheDesktopStart)
{
    EXPECT_EQ(Start({Data + Table, "8"}), 1);
    EXPECT_TRUE(Stderr.contains(QStringLiteral("Parameters zijn niet correct!"))) << Stderr.toStdString();
    ASSERT_TRUE(QFile::remove(App + DatabaseFileName));
    EXPECT_EQ(Start({Data + Table, "2"}), 1);
    EXPECT_TRUE(Stderr.contains(QStringLiteral("De database 'Korvalen.db3' ontbreekt."))) << Stderr.toStdString();
    EXPECT_EQ(Start({}), 2);
    EXPECT_TRUE(Stderr.contains(QStringLiteral("bureaubladvenster"))) << Stderr.toStdString();
    EXPECT_EQ(FileNames(Data), QStringList{Table});
    EXPECT_FALSE(QFileInfo::exists(Config + "/Trelvik/Korvalen.ini"));
}

} // namespace
