#include "GeneralFunctions.h"

#include "RecordingInteraction.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A sheet whose cells come from a function, so a very tall sheet costs no memory.
class TFakeSheet : public ISheetCells
{
public:
    TFakeSheet(int rows, int cols, std::function<QString(int, int)> cell)
        : FRows(rows), FCols(cols), FCell(std::move(cell))
    {
    }
    int RowCount() const override { return FRows; }
    int ColCount() const override { return FCols; }
    QString CellText(int row1, int col1) const override
    {
        if (row1 < 1 || row1 > FRows || col1 < 1 || col1 > FCols)
            throw std::out_of_range("cell outside the sheet");
        return FCell(row1, col1);
    }

private:
    int FRows;
    int FCols;
    std::function<QString(int, int)> FCell;
};

// Installs a recorder for the test's lifetime and puts the batch interaction back afterwards.
class GeneralFunctionsRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUserInteraction(&Rec); }
    void TearDown() override { SetUserInteraction(nullptr); }
    TRecordingInteraction Rec;
};

// Writes settings for one test and removes exactly those keys afterwards.
class GeneralFunctionsSettingsTest : public ::testing::Test
{
protected:
    void Set(const QString &key, const QString &value)
    {
        OpenSettings()->setValue(key, value);
        FKeys << key;
    }
    void TearDown() override
    {
        auto settings = OpenSettings();
        for (const QString &key : qAsConst(FKeys))
            settings->remove(key);
    }

private:
    QStringList FKeys;
};

} // namespace

// --- Message boxes go through the interaction seam ---

TEST_F(GeneralFunctionsRecordingTest, MessageBoxesAndQueryReachTheInteraction)
{
    Rec.YesNoAnswers = {true, false};
    Rec.ComboAnswers = {QStringLiteral("Duinen")};
    ShowInfo(QStringLiteral("i"));
    ShowWarning(QStringLiteral("w"));
    ShowError(QStringLiteral("e"));
    EXPECT_TRUE(AskYesNo(QStringLiteral("q1")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("q2")));
    EXPECT_EQ(InputComboQuery(QStringLiteral("Landschap"), QStringLiteral("Kies"),
                              {QStringLiteral("Duinen")}, QString()),
              QStringLiteral("Duinen"));
    ASSERT_EQ(Rec.Calls.size(), 6u);
    const char *kinds[] = {"info", "warning", "error", "ask", "ask", "combo"};
    const char *texts[] = {"i", "w", "e", "q1", "q2", "Landschap"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Rec.Calls[i].Kind, QString::fromLatin1(kinds[i])) << i;
        EXPECT_EQ(Rec.Calls[i].Text, QString::fromLatin1(texts[i])) << i;
    }
}

// --- Cover classes ---

TEST(GeneralFunctionsCoverPercentToClassTest, ClassBoundsAreInclusiveAndOutOfRangeIsZero)
{
    const struct
    {
        double cover;
        int cls;
    } cases[] = {
        {0.01, 0}, {0.02, 1}, {1, 1},   {1.0001, 2}, {2, 2},  {3, 3},  {6, 4},
        {6.5, 5},  {12, 5},   {25, 6},  {50, 7},     {75, 8}, {75.1, 9}, {100, 9},
        {100.5, 0}, {0, 0},   {-3, 0},  {std::nan(""), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CoverPercentToClass(c.cover), c.cls) << "cover " << c.cover;
}

// --- Delimiter detection ---

TEST(GeneralFunctionsDetectFileDelimiterTest, FirstLineWithAnyCandidateDecides)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        QByteArray content;
        QChar expected;
    } cases[] = {
        {"tab_before_semicolon", "a;b\tc\n", QLatin1Char('\t')},
        {"semicolon_before_comma", "a;b,c\n", QLatin1Char(';')},
        {"comma_after_one_field_line", "x\na,b\n", QLatin1Char(',')},
        {"blank_lines_skipped", "\n\n\na;b\n", QLatin1Char(';')},
        {"crlf", "x\r\n\r\na;b\r\n", QLatin1Char(';')},
        {"only_one_field_lines", "x\ny\nz", QLatin1Char('-')},
        {"one_field_then_blank", "x\r\n\r\n", QLatin1Char('-')},
        {"empty_file", "", QLatin1Char(' ')},
        {"only_blank_lines", "\n\r\n\n", QLatin1Char(' ')},
        {"utf8_bom", "\xEF\xBB\xBFsoort\tplot1\n", QLatin1Char('\t')},
        {"windows1252_text", "Gr\xFCnland;Zilverspar\n", QLatin1Char(';')},
        {"utf16_bom", QByteArray("\xFF\xFE" "a\0;\0b\0\n\0", 10), QLatin1Char(';')},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".csv");
        ASSERT_TRUE(WriteBytes(path, c.content));
        QString error;
        EXPECT_EQ(DetectFileDelimiter(path, error), c.expected) << c.name;
        EXPECT_TRUE(error.isEmpty()) << c.name;
        EXPECT_EQ(GetFileDelimiter(path), c.expected) << c.name;
    }
}

TEST(GeneralFunctionsDetectFileDelimiterTest, LinesOfAnyLengthAreScannedWithoutHoldingThem)
{
    // Files with holes: lines of hundreds of megabytes that cost no disk. The detection never
    // throws and needs no memory for them.
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray start;
        qint64 size;
        const char *end;
        QChar expected;
    } cases[] = {
        {"tab_at_the_start_of_3_GB", "soort\tplot", qint64(3) << 30, "", QLatin1Char('\t')},
        {"semicolon_then_200_MB", "soort;plot", 200 << 20, "\nx\ty\n", QLatin1Char(';')},
        {"tab_after_200_MB_wins", "soort;plot", 200 << 20, "\tplot\n", QLatin1Char('\t')},
        {"one_field_of_200_MB", "soort", 200 << 20, "\na,b\n", QLatin1Char(',')},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".csv");
        ASSERT_TRUE(WriteBytes(path, c.start));
        ASSERT_TRUE(QFile::resize(path, c.size));
        QFile tail(path);
        ASSERT_TRUE(tail.open(QIODevice::Append));
        tail.write(c.end);
        tail.close();
        QString error;
        EXPECT_EQ(DetectFileDelimiter(path, error), c.expected) << c.name;
        EXPECT_TRUE(error.isEmpty()) << c.name;
        QFile::remove(path);
    }
}

TEST(GeneralFunctionsDetectFileDelimiterTest, MissingFileGivesBlankAndAnErrorText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bestaat_niet.csv"));
    QString error;
    EXPECT_EQ(DetectFileDelimiter(path, error), QLatin1Char(' '));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(GetFileDelimiter(path), QLatin1Char(' '));
}

// --- Statistics and rounding ---

TEST(GeneralFunctionsMeanAndStdDevTest, PopulationDeviationAndCallersArraySorted)
{
    std::vector<double> values = {9, 4, 2, 5, 4, 7, 4, 5};
    int count = -1;
    double mean = -1, sd = -1;
    MeanAndStdDev(values, count, mean, sd);
    EXPECT_EQ(count, 8);
    EXPECT_DOUBLE_EQ(mean, 5);
    EXPECT_DOUBLE_EQ(sd, 2); // the sample deviation would be 2.138
    EXPECT_EQ(values, (std::vector<double>{2, 4, 4, 4, 5, 5, 7, 9}));

    std::vector<double> one = {3.5};
    MeanAndStdDev(one, count, mean, sd);
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(mean, 3.5);
    EXPECT_EQ(sd, 0);
}

TEST(GeneralFunctionsMeanAndStdDevTest, EmptyArrayGivesZerosAndInfiniteBounds)
{
    std::vector<double> values;
    int count = -1;
    double mean = -1, sd = -1, minimum = 0, maximum = 0;
    MeanStdDevMinMax(values, count, mean, sd, minimum, maximum);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(sd, 0);
    EXPECT_EQ(minimum, std::numeric_limits<double>::infinity());
    EXPECT_EQ(maximum, -std::numeric_limits<double>::infinity());
}

TEST(GeneralFunctionsMeanAndStdDevTest, MinMaxOfUnsortedValues)
{
    std::vector<double> values = {3, -1.5, 8, 0};
    int count = 0;
    double mean = 0, sd = 0, minimum = 0, maximum = 0;
    MeanStdDevMinMax(values, count, mean, sd, minimum, maximum);
    EXPECT_EQ(count, 4);
    EXPECT_DOUBLE_EQ(mean, 2.375);
    EXPECT_EQ(minimum, -1.5);
    EXPECT_EQ(maximum, 8);
    EXPECT_EQ(values.front(), -1.5);
}

TEST(GeneralFunctionsRoundingTest, HalvesAsTheProgramRoundsThem)
{
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(2.49), 2);
    EXPECT_EQ(RoundHalfUp(-2.5), -2);
    EXPECT_EQ(RoundHalfUp(-2.7), -2);
    EXPECT_NEAR(double(RoundToDecimals(2.25L, 1)), 2.3, 1e-12);
    EXPECT_NEAR(double(RoundToDecimals(-2.25L, 1)), -2.3, 1e-12);
}

// --- Marker row and species-number column ---

TEST(GeneralFunctionsFindRowBelowMarkerTest, RowBelowTheExactMarkerInColumnOne)
{
    const auto markerAt = [](int markerRow, int markerCol, const QString &marker) {
        return TFakeSheet(10, 3, [=](int r, int c) {
            return (r == markerRow && c == markerCol) ? marker : QStringLiteral("x");
        });
    };
    EXPECT_EQ(FindRowBelowMarker(markerAt(5, 1, QStringLiteral("_KORVALEN2_"))), 6);
    EXPECT_EQ(FindRowBelowMarker(markerAt(10, 1, QStringLiteral("_KORVALEN2_"))), 11);

    const TFakeSheet notFound[] = {
        markerAt(5, 1, QStringLiteral("_korvalen2_")),
        markerAt(5, 2, QStringLiteral("_KORVALEN2_")),
        markerAt(5, 1, QStringLiteral(" _KORVALEN2_")),
        TFakeSheet(0, 0, [](int, int) { return QString(); }),
    };
    for (const auto &sheet : notFound) {
        try {
            FindRowBelowMarker(sheet);
            ADD_FAILURE() << "no error raised";
        } catch (const EKorvalenError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Geen correcte vegetatietabel voor KORVALEN v2!"));
            EXPECT_STREQ(e.what(), "Geen correcte vegetatietabel voor KORVALEN v2!");
        }
    }
}

TEST(GeneralFunctionsFindRowBelowMarkerTest, SheetTallerThanSixteenBitsIsSearchedInFull)
{
    const TFakeSheet tall(70000, 1, [](int r, int) {
        return r == 69999 ? QStringLiteral("_KORVALEN2_") : QString();
    });
    EXPECT_EQ(FindRowBelowMarker(tall), 70000);
}

TEST(GeneralFunctionsFindLastIntegerColumnTest, RightmostIntegerCell)
{
    const struct
    {
        QStringList row;
        int expected;
    } cases[] = {
        {{"Abies alba", "", "3", "1", "4711", "Zilverspar"}, 5},
        {{"Abies alba", "", "x", "Zilverspar"}, -1},
        {{"12", "12.0", "1e3", "", "abc"}, 1},
        {{"7"}, 1},
        {{}, -1},
    };
    for (const auto &c : cases) {
        const QStringList cells = c.row;
        const TFakeSheet sheet(3, cells.size(), [cells](int r, int col) {
            return r == 2 ? cells.at(col - 1) : QStringLiteral("99");
        });
        EXPECT_EQ(FindLastIntegerColumn(sheet, 2), c.expected) << cells.join('|').toStdString();
    }
}

// --- Legend files ---

TEST_F(GeneralFunctionsRecordingTest, LegendFileFoundWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ASSERT_TRUE(WriteBytes(folder + "Legenda/PH_H2ONW.avl", "x"));
    ASSERT_TRUE(WriteBytes(folder + "Legenda/kwel.avl", "x"));

    EXPECT_EQ(GetLegendFileName(folder, 0), folder + "Legenda/PH_H2ONW.avl");
    EXPECT_EQ(GetLegendFileName(folder, 5), folder + "Legenda/kwel.avl");
    EXPECT_EQ(GetLegendFileName(dir.path(), 5), folder + "Legenda/kwel.avl"); // no trailing "/"
    EXPECT_TRUE(Rec.Calls.empty());
}

TEST_F(GeneralFunctionsRecordingTest, MissingLegendFileWarnsWithThePathAndGivesEmpty)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ASSERT_TRUE(WriteBytes(folder + "legenda/kwel.avl", "x"));
    const QString otherFolder = dir.path() + "/leeg/";
    QDir().mkpath(otherFolder);

    const struct
    {
        QString folder;
        uint8_t index;
        QString pathInMessage;
    } cases[] = {
        {folder, 1, folder + "legenda/trofie_nw.avl"},
        {folder, 6, folder + "legenda/"},         // no file name for this index
        {otherFolder, 2, otherFolder + "legenda/gvg_hydro.avl"}, // no legend folder at all
    };
    for (const auto &c : cases) {
        Rec.Clear();
        EXPECT_TRUE(GetLegendFileName(c.folder, c.index).isEmpty()) << int(c.index);
        ASSERT_EQ(Rec.Calls.size(), 1u) << int(c.index);
        EXPECT_EQ(Rec.Calls[0].Kind, QStringLiteral("warning"));
        EXPECT_EQ(Rec.Calls[0].Text,
                  QStringLiteral("Legendabestand '%1' niet gevonden").arg(c.pathInMessage));
    }
}

// --- Colours ---

TEST(GeneralFunctionsLightenColorTest, ChannelsMoveTowardsWhiteWithRounding)
{
    const TColor c = RGBColor(0, 128, 255);
    EXPECT_EQ(LightenColor(c, 0), c);
    EXPECT_EQ(LightenColor(c, 100), clWhite);
    // 255 * 0.5 = 127.5 -> 128; 127 * 0.5 = 63.5 -> 64.
    EXPECT_EQ(LightenColor(c, 50), RGBColor(128, 192, 255));
    // 255 * 0.33 = 84.15 -> 84; 127 * 0.33 = 41.91 -> 42.
    EXPECT_EQ(LightenColor(c, 33), RGBColor(84, 170, 255));
    EXPECT_EQ(LightenColor(clGreen, 100), clWhite);
    EXPECT_THROW(LightenColor(c, 101), std::range_error);
    EXPECT_THROW(LightenColor(c, 255), std::range_error);
}

// --- Proxy ---

TEST(GeneralFunctionsProxyTest, ProxyListParsing)
{
    const struct
    {
        const char *list;
        bool result;
        const char *server;
        int port;
    } cases[] = {
        {"proxy:8080", true, "proxy", 8080},
        {"proxy:3128", true, "proxy", 3128},
        {"http=proxy:8080;https=proxy:8443", true, "proxy", 8080},
        {"ftp=f:21;http=h:80", true, "h", 80},
        {"https=s:443;http=h:81;ftp=f:21", true, "h", 81},
        {"proxy", true, "proxy", 0},
        {"proxy:abc", true, "proxy", 0},
        // Ports are whole numbers from 1 to 65535; anything else names no port.
        {"proxy:-5", true, "proxy", 0},
        {"proxy:99999", true, "proxy", 0},
        {"proxy:0", true, "proxy", 0},
        {"proxy:65535", true, "proxy", 65535},
        {"[::1]:3128", true, "::1", 3128},
        {"pro xy:1", false, "", 0},
        {"http=proxy:3128/p@evil.example;ftp=f:21", true, "proxy", 3128},
        {"", false, "", 0},
        // Only other protocols: there is no HTTP proxy, and "ftp=f" is no host.
        {"ftp=f:21", false, "", 0},
    };
    for (const auto &c : cases) {
        QString server = QStringLiteral("old");
        int port = -1;
        EXPECT_EQ(ParseProxyList(QString::fromLatin1(c.list), server, port), c.result) << c.list;
        EXPECT_EQ(server, QString::fromLatin1(c.server)) << c.list;
        EXPECT_EQ(port, c.port) << c.list;
    }
}

class GeneralFunctionsEnvProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY"}) {
            FSaved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
            qunsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const auto &entry : FSaved) {
            if (entry.second.first)
                qputenv(entry.first.c_str(), entry.second.second);
            else
                qunsetenv(entry.first.c_str());
        }
    }

private:
    std::map<std::string, std::pair<bool, QByteArray>> FSaved;
};

TEST_F(GeneralFunctionsEnvProxyTest, EnvironmentFormsAndCredentialsDropped)
{
    const struct
    {
        const char *variable;
        const char *value;
        bool result;
        const char *server;
        int port;
    } cases[] = {
        {"http_proxy", "http://user:pw@proxy:3128/", true, "proxy", 3128},
        {"http_proxy", "http://us@r:p@ss@proxy.example.nl:8080", true, "proxy.example.nl", 8080},
        {"http_proxy", "proxy:8080", true, "proxy", 8080},
        {"http_proxy", "https://corp/path/x", true, "corp", 0},
        {"HTTP_PROXY", "http://upper:1234/", true, "upper", 1234},
        // An "@" in the path, query or fragment names no server.
        {"http_proxy", "http://proxy:3128/p@evil.example", true, "proxy", 3128},
        {"http_proxy", "http://proxy:3128?x=1@evil.example", true, "proxy", 3128},
        {"http_proxy", "http://proxy#@evil.example", true, "proxy", 0},
        {"http_proxy", "http://proxy:99999/", true, "proxy", 0},
        {"http_proxy", "http://user@/", false, "", 0},
        {"http_proxy", "", false, "", 0},
        {"http_proxy", "   ", false, "", 0},
    };
    for (const auto &c : cases) {
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        qputenv(c.variable, c.value);
        QString server = QStringLiteral("old");
        int port = -1;
        EXPECT_EQ(GetSystemProxy(server, port), c.result) << c.value;
        EXPECT_EQ(server, QString::fromLatin1(c.server)) << c.value;
        EXPECT_EQ(port, c.port) << c.value;
        const TProxy proxy = SystemProxy();
        EXPECT_EQ(proxy.Server, QString::fromLatin1(c.server)) << c.value;
        EXPECT_EQ(proxy.Port, c.port) << c.value;
        EXPECT_TRUE(proxy.Username.isEmpty());
        EXPECT_TRUE(proxy.Password.isEmpty());
    }
}

TEST_F(GeneralFunctionsEnvProxyTest, LowerCaseVariableWinsAndUnsetMeansNoProxy)
{
    QString server;
    int port = -1;
    EXPECT_FALSE(GetSystemProxy(server, port));
    EXPECT_TRUE(server.isEmpty());
    EXPECT_EQ(port, 0);

    qputenv("HTTP_PROXY", "upper:1");
    qputenv("http_proxy", "lower:2");
    EXPECT_TRUE(GetSystemProxy(server, port));
    EXPECT_EQ(server, QStringLiteral("lower"));
    EXPECT_EQ(port, 2);
}

// --- Accounts and web address ---

TEST(GeneralFunctionsAccountTest, DeveloperAndManagerRules)
{
    const struct
    {
        const char *firstParam;
        const char *user;
        const char *developer;
        const char *manager;
        bool isDeveloper;
        bool isManager;
    } cases[] = {
        {"", "jdevries", "JDEVRIES", "", true, true},
        {"", "JDeVries", "jdevries", "", true, true},
        {"CURSUS", "jdevries", "JDEVRIES", "", false, false},
        {"cursus", "jdevries", "JDEVRIES", "", false, false},
        {"CuRsUs", "jdevries", "JDEVRIES", "", false, false},
        {"cursus2", "jdevries", "JDEVRIES", "", true, true},
        {"", "piet", "JDEVRIES", "PIET", false, true},
        {"CURSUS", "piet", "JDEVRIES", "PIET", false, true},
        {"", "klaas", "JDEVRIES", "PIET", false, false},
        // Unconfigured accounts match nobody, not even an unknown (empty) user.
        {"", "", "", "", false, false},
        {"", "jdevries", "", "", false, false},
    };
    for (const auto &c : cases) {
        const QString p = QString::fromLatin1(c.firstParam), u = QString::fromLatin1(c.user),
                      d = QString::fromLatin1(c.developer), m = QString::fromLatin1(c.manager);
        EXPECT_EQ(IsDeveloperMode(p, u, d), c.isDeveloper) << c.firstParam << "/" << c.user;
        EXPECT_EQ(IsManagerUser(p, u, d, m), c.isManager) << c.firstParam << "/" << c.user;
    }
}

TEST_F(GeneralFunctionsSettingsTest, AccountsComeFromTheSettings)
{
    const QString me = GetWindowsUserName();
    if (me.isEmpty())
        GTEST_SKIP() << "no user name on this machine";

    EXPECT_FALSE(IsDeveloperMode(QStringList()));
    EXPECT_FALSE(IsManagerUser(QStringList()));

    Set(QStringLiteral("Algemeen/BeheerderAccount"), me.toUpper());
    EXPECT_FALSE(IsDeveloperMode(QStringList()));
    EXPECT_TRUE(IsManagerUser({QStringLiteral("CURSUS")}));

    Set(QStringLiteral("Algemeen/BeheerderAccount"), QStringLiteral("iemand_anders"));
    Set(QStringLiteral("Algemeen/OntwikkelaarAccount"), me.toUpper());
    EXPECT_TRUE(IsDeveloperMode(QStringList()));
    EXPECT_TRUE(IsManagerUser(QStringList()));
    EXPECT_FALSE(IsDeveloperMode({QStringLiteral("Cursus")}));
    EXPECT_FALSE(IsManagerUser({QStringLiteral("Cursus")}));
}

TEST_F(GeneralFunctionsSettingsTest, WebBaseUrl)
{
    EXPECT_EQ(GetWebBaseUrl({QStringLiteral("localhost")}), QStringLiteral("http://localhost/"));
    EXPECT_EQ(GetWebBaseUrl({QStringLiteral("LOCALHOST")}),
              QStringLiteral("https://www.korvalen.nl/"));
    EXPECT_EQ(GetWebBaseUrl({}), QStringLiteral("https://www.korvalen.nl/"));
    EXPECT_EQ(GetWebBaseUrl({QStringLiteral("x"), QStringLiteral("localhost")}),
              QStringLiteral("https://www.korvalen.nl/"));

    Set(QStringLiteral("Algemeen/WebHost"), QStringLiteral("test.korvalen.example/"));
    EXPECT_EQ(GetWebBaseUrl({}), QStringLiteral("https://test.korvalen.example/"));
    EXPECT_EQ(GetWebBaseUrl({QStringLiteral("localhost")}), QStringLiteral("http://localhost/"));
}

// --- Small services ---

TEST(GeneralFunctionsStringsEqualTest, EmptyAndCaseRules)
{
    const struct
    {
        QString a, b;
        bool equal;
    } cases[] = {
        {QString(), QString(), true},
        {QString(), QStringLiteral(""), true},
        {QStringLiteral("a"), QString(), false},
        {QString(), QStringLiteral("a"), false},
        {QStringLiteral("Abies"), QStringLiteral("abies"), false},
        {QStringLiteral("Abies"), QStringLiteral("Abies"), true},
        {QStringLiteral("Abies "), QStringLiteral("Abies"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StringsEqual(c.a, c.b), c.equal) << c.a.toStdString() << "|" << c.b.toStdString();
}

TEST(GeneralFunctionsSaveTextFileUtf8Test, BomThenExactUtf8AndReplacesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("osm.ttkgp"));
    ASSERT_TRUE(WriteBytes(path, QByteArray(1000, 'z')));
    const QString text = QStringLiteral("Gr\u00FCnland \u20AC\r\nregel 2\n");
    ASSERT_TRUE(SaveTextFileUtf8(path, text));
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    // Nothing but the target is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("osm.ttkgp")});

    ASSERT_TRUE(SaveTextFileUtf8(path, QString()));
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF"));

    EXPECT_FALSE(SaveTextFileUtf8(dir.filePath(QStringLiteral("geen/map/x.txt")), text));
}

TEST(GeneralFunctionsConversionTest, VariantToIntDef)
{
    const struct
    {
        QVariant value;
        int expected;
    } cases[] = {
        {QVariant(), -5},
        {QVariant(QVariant::Int), -5}, // a null integer
        {QVariant(42), 42},
        {QVariant(QStringLiteral("17")), 17},
        {QVariant(QStringLiteral("-3")), -3},
        {QVariant(QStringLiteral("abc")), -5},
        {QVariant(QStringLiteral("")), -5},
        {QVariant(3.5), -5},
        {QVariant(4.0), 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VariantToIntDef(c.value, -5), c.expected) << c.value.toString().toStdString();
}

TEST(GeneralFunctionsConversionTest, SmallHelpers)
{
    EXPECT_EQ(YearOfDateTime(QDateTime(QDate(2017, 12, 31), QTime(23, 59))), 2017);
    EXPECT_EQ(IfThenText(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(IfThenText(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(IfThenCardinal(true, 4000000000u, 1u), 4000000000u);
    EXPECT_EQ(IfThenCardinal(false, 4000000000u, 1u), 1u);
    const QString temp = GetTempDirectory();
    EXPECT_TRUE(temp.endsWith('/'));
    EXPECT_TRUE(QFileInfo(temp).isDir());
}

TEST(GeneralFunctionsSystemServiceTest, UnknownPathsAreNotRemovableAndMissingResourceThrows)
{
    EXPECT_FALSE(IsRemovableDrive(QString()));
    EXPECT_FALSE(IsRemovableDrive(QStringLiteral("/bestaat/niet/echt")));
    try {
        LoadResourceText(QStringLiteral("GEEN_RESOURCE"));
        ADD_FAILURE() << "no error raised";
    } catch (const EKorvalenError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("GEEN_RESOURCE")));
    }
}

TEST(GeneralFunctionsShellCopyFilesTest, FilesAndFolderTrees)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    ASSERT_TRUE(WriteBytes(root + "src/a.gpkg", "AAA"));
    ASSERT_TRUE(WriteBytes(root + "src/sub/b.txt", "BBB"));
    ASSERT_TRUE(WriteBytes(root + "src/.hidden", "H"));
    QDir().mkpath(root + "src/empty");
    QDir().mkpath(root + "QVX");

    // A file into an existing folder keeps its name.
    ShellCopyFiles(root + "src/a.gpkg", root + "QVX");
    EXPECT_EQ(ReadBytes(root + "QVX/a.gpkg"), QByteArray("AAA"));

    // A file onto a path that is no folder becomes that file, replacing what was there.
    ASSERT_TRUE(WriteBytes(root + "copy.gpkg", "OLD CONTENT THAT IS LONGER"));
    ShellCopyFiles(root + "src/a.gpkg", root + "copy.gpkg");
    EXPECT_EQ(ReadBytes(root + "copy.gpkg"), QByteArray("AAA"));
    ShellCopyFiles(root + "src/a.gpkg", root + "new/deep/n.gpkg");
    EXPECT_EQ(ReadBytes(root + "new/deep/n.gpkg"), QByteArray("AAA"));

    // A folder into an existing folder arrives as a subfolder, whole.
    ShellCopyFiles(root + "src", root + "QVX");
    EXPECT_EQ(ReadBytes(root + "QVX/src/a.gpkg"), QByteArray("AAA"));
    EXPECT_EQ(ReadBytes(root + "QVX/src/sub/b.txt"), QByteArray("BBB"));
    EXPECT_EQ(ReadBytes(root + "QVX/src/.hidden"), QByteArray("H"));
    EXPECT_TRUE(QFileInfo(root + "QVX/src/empty").isDir());

    // A folder onto a new path becomes that folder.
    ShellCopyFiles(root + "src", root + "kopie");
    EXPECT_EQ(ReadBytes(root + "kopie/sub/b.txt"), QByteArray("BBB"));
}

TEST(GeneralFunctionsShellCopyFilesTest, CopiesOntoThemselvesLeaveTheSourceIntact)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    ASSERT_TRUE(WriteBytes(root + "src/a.gpkg", "AAA"));

    ShellCopyFiles(root + "src/a.gpkg", root + "src/a.gpkg");
    ShellCopyFiles(root + "src/a.gpkg", root + "src");
    EXPECT_EQ(ReadBytes(root + "src/a.gpkg"), QByteArray("AAA"));

    // A folder into itself or below itself would never end: nothing is copied.
    ShellCopyFiles(root + "src", root + "src");
    ShellCopyFiles(root + "src", root + "src/deeper/copy");
    EXPECT_FALSE(QFileInfo::exists(root + "src/src"));
    EXPECT_FALSE(QFileInfo::exists(root + "src/deeper"));
    EXPECT_EQ(QDir(root + "src").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.gpkg")});

    // A missing source copies nothing and creates nothing.
    ShellCopyFiles(root + "geen.gpkg", root + "doel.gpkg");
    EXPECT_FALSE(QFileInfo::exists(root + "doel.gpkg"));
}
