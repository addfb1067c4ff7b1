// Reading the command line into the batch job, the switches and the modes.

#include "KorvalenCommandLine.h"

#include "GeneralFunctions.h"
#include "SettingsStore.h"

#include <gtest/gtest.h>

namespace {

// Builds a TCommandLine as a temporary so each expectation parses afresh.
TCommandLine Parse(const QStringList &args)
{
    return TCommandLine(args);
}

// The expected result of parsing Args: whether a batch job is present, whether it is accepted, and
// its table, landscape, additional table and exclusion.
struct TBatchCase
{
    QStringList Args;
    bool Active;
    bool Valid;
    QString Vegtable;
    int Landscape;
    QString AddVegtable;
    QString Exclude;
};

TEST(CommandLine, BatchJobAndItsRefusals)
{
    // The surrounding spaces in " 7 " are accepted and give landscape 7. A fifth argument is
    // ignored. Landscape 0, 8, 256, -1, "2.0" and an empty string are all refused.
    const TBatchCase cases[] = {
        {{}, false, true, "", 0, "", ""},
        {{"geenbeheer"}, false, true, "", 0, "", ""},
        {{"/data/tabel.csv", "2"}, true, true, "/data/tabel.csv", 2, "", ""},
        {{"tabel.CSV", " 7 ", "extra.txt", "Mos"}, true, true, "tabel.CSV", 7, "extra.txt", "Mos"},
        {{"tabel.csv", "1", "extra.txt", "Mos", "vijfde"}, true, true, "tabel.csv", 1, "extra.txt", "Mos"},
        // Parameters 3 and 4 are the additional table and the growth form, even as switches.
        {{"tabel.csv", "3", "donotloadsvg", "geenbeheer"}, true, true, "tabel.csv", 3, "donotloadsvg", "geenbeheer"},
        // Two switches as separate parameters are a batch job whose landscape is no number.
        {{"geenbeheer", "donotloadsvg"}, true, false, "geenbeheer", 0, "", ""},
        // Landscapes outside the seven pH tables.
        {{"tabel.csv", "0"}, true, false, "tabel.csv", 0, "", ""},
        {{"tabel.csv", "8"}, true, false, "tabel.csv", 0, "", ""},
        {{"tabel.csv", "256"}, true, false, "tabel.csv", 0, "", ""},
        {{"tabel.csv", "-1"}, true, false, "tabel.csv", 0, "", ""},
        {{"tabel.csv", "2.0"}, true, false, "tabel.csv", 0, "", ""},
        {{"tabel.csv", ""}, true, false, "tabel.csv", 0, "", ""},
        // A table that does not end in ".csv" could be named as its own output.
        {{"tabel.txt", "2"}, true, false, "tabel.txt", 2, "", ""},
        {{"tabel", "2"}, true, false, "tabel", 2, "", ""},
        {{"tabel.csv.txt", "2"}, true, false, "tabel.csv.txt", 2, "", ""},
        {{"/data/.csv", "2"}, true, false, "/data/.csv", 2, "", ""},
    };
    // The trace joins the arguments with '|', so a failure names the case that produced it.
    for (const TBatchCase &c : cases) {
        SCOPED_TRACE(c.Args.join(QLatin1Char('|')).toStdString());
        const TCommandLine cl(c.Args);
        const TBatch &b = cl.Batch();
        EXPECT_EQ(b.Active, c.Active);
        EXPECT_EQ(cl.Valid(), c.Valid);
        EXPECT_EQ(b.Vegtable, c.Vegtable);
        // For refused jobs the landscape index is not compared, even where the text was a valid
        // number, as in tabel.txt with 2.
        if (c.Valid) {
            EXPECT_EQ(int(b.LandscapeIdx), c.Landscape);
        }
        EXPECT_EQ(b.AddVegtable, c.AddVegtable);
        EXPECT_EQ(b.Exclude, c.Exclude);
    }
}

TEST(CommandLine, SwitchesAreFoundInTheFirstFourParametersJoined)
{
    struct TCase
    {
        QStringList Args;
        QString Params;
        bool NoUpdate, NoSvg, GeenBeheer;
    };
    // Params is the first four arguments joined with no separator and lower-cased. For example,
    // "donotcheck" and "forUpdate" give "donotcheckforupdate", which contains the update switch
    // although neither argument does alone.
    const TCase cases[] = {
        {{}, "", false, false, false},
        {{"DoNotLoadSVG"}, "donotloadsvg", false, true, false},
        // Across parameter boundaries, since the parameters are joined without separator.
        {{"donotcheck", "forUpdate"}, "donotcheckforupdate", true, false, false},
        {{"a.csv", "1", "b", "geenbeheer"}, "a.csv1bgeenbeheer", false, false, true},
        // The fifth parameter is not searched.
        {{"a.csv", "1", "b", "c", "geenbeheer"}, "a.csv1bc", false, false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Args.join(QLatin1Char('|')).toStdString());
        const TCommandLine cl(c.Args);
        EXPECT_EQ(cl.Params(), c.Params);
        EXPECT_EQ(cl.DoNotCheckForUpdate(), c.NoUpdate);
        EXPECT_EQ(cl.DoNotLoadSvg(), c.NoSvg);
        EXPECT_EQ(cl.GeenBeheer(), c.GeenBeheer);
    }
}

// cursus is matched in any case but only as the whole first argument. localhost must be lower
// case, and any other spelling keeps the other web base address.
TEST(CommandLine, CursusAndLocalhostCountOnlyAsTheWholeFirstParameter)
{
    EXPECT_TRUE(Parse({"cursus"}).Cursus());
    EXPECT_TRUE(Parse({"CURSUS", "x"}).Cursus());
    EXPECT_FALSE(Parse({"x", "cursus"}).Cursus());
    EXPECT_FALSE(Parse({"cursussen"}).Cursus());

    EXPECT_TRUE(Parse({"localhost"}).Localhost());
    EXPECT_EQ(Parse({"localhost"}).WebBaseUrl(), QStringLiteral("http://localhost/"));
    EXPECT_FALSE(Parse({"Localhost"}).Localhost());
    EXPECT_NE(Parse({"Localhost"}).WebBaseUrl(), QStringLiteral("http://localhost/"));
    EXPECT_FALSE(Parse({"x", "localhost"}).Localhost());
}

TEST(CommandLine, ModesFollowTheAccountAndCursus)
{
    const QString user = GetWindowsUserName();
    ASSERT_FALSE(user.isEmpty());
    // Account names come from the settings keys under Algemeen. The TRestore destructor removes
    // both keys even when an ASSERT ends the test early.
    auto settings = OpenSettings();
    struct TRestore
    {
        ~TRestore()
        {
            auto s = OpenSettings();
            s->remove(QStringLiteral("Algemeen/OntwikkelaarAccount"));
            s->remove(QStringLiteral("Algemeen/BeheerderAccount"));
        }
    } restore;

    // Nobody is named: both modes off.
    EXPECT_FALSE(Parse({}).DeveloperMode());
    EXPECT_FALSE(Parse({}).ManagementMode());

    // The manager account is stored upper-cased, so the match against the login name must ignore
    // case.
    settings->setValue(QStringLiteral("Algemeen/BeheerderAccount"), user.toUpper());
    // sync writes the value out before the next TCommandLine is built, so each Parse sees the
    // settings of that moment.
    settings->sync();
    EXPECT_FALSE(Parse({}).DeveloperMode());
    EXPECT_TRUE(Parse({}).ManagementMode());
    EXPECT_TRUE(Parse({}).ManagementMenuVisible());
    // GeenBeheer hides the management menu but leaves management mode on.
    EXPECT_FALSE(Parse({"GeenBeheer"}).ManagementMenuVisible());
    EXPECT_TRUE(Parse({"GeenBeheer"}).ManagementMode());

    settings->remove(QStringLiteral("Algemeen/BeheerderAccount"));
    settings->setValue(QStringLiteral("Algemeen/OntwikkelaarAccount"), user);
    settings->sync();
    EXPECT_TRUE(Parse({}).DeveloperMode());
    EXPECT_TRUE(Parse({}).ManagementMode()) << "a developer manages too";
    // Cursus turns both modes off, even for the developer account.
    EXPECT_FALSE(Parse({"Cursus"}).DeveloperMode());
    EXPECT_FALSE(Parse({"Cursus"}).ManagementMode());
}

} // namespace
