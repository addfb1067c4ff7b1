// The download from the mapping service against a fake service that the test runs on loopback:
// the login, the search and the package download with their headers and bodies, the credentials
// kept only after an accepted login (the password never in the settings file), every reply's
// status checked, the downloaded file named safely in the chosen folder, and the main window's
// hand-over of the zip to a new project.

#include "FormProjectFixture.h"
#include "KorvalenForm.h"
#include "KorvalenSettings.h"
#include "KorvalenZorvClient.h"
#include "KorvalenZorvDownload.h"
#include "LoopbackHttpServer.h"
#include "MemorySecretStore.h"
#include "RecordingInteraction.h"
#include "SettingsStore.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString Base = QStringLiteral("zorv/v1/");
const QString LoginPath = Base + QStringLiteral("token-auth?format=json");
const QString SearchPath = Base + QStringLiteral("vegetatiekarteringpackage/search?geom=true&point=true&limit=inf");

QString PackagePath(const QString &localId, int version)
{
    return Base + QStringLiteral("vegetatiekarteringpackage/gpkg/%1/%2").arg(localId, QString::number(version));
}

QByteArray SearchReply(int count, const QList<QJsonObject> &results)
{
    QString list;
    for (const QJsonObject &r : results)
        list += (list.isEmpty() ? QString() : QStringLiteral(",")) + QString::fromUtf8(QJsonDocument(r).toJson());
    return QStringLiteral(R"({"limit": 0, "count": %1, "offset": 0, "success": true, "results": [%2]})")
        .arg(count)
        .arg(list)
        .toUtf8();
}

QJsonObject Package(const QString &naam, const QString &localId, int version, const QString &point)
{
    return QJsonObject{{"bronhouder", "Provincie Drenthe"}, {"id", 1}, {"id_lokaal_id", localId},
                       {"id_versie", version}, {"kwaliteit", "goed"}, {"naam", naam}, {"point", point}};
}

const QByteArray PackageBytes("PK\x03\x04 een kartering \x00\xff", 22);

class ZorvDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Listening());
        ASSERT_TRUE(Dir.isValid());
        ProjectsDir = Dir.filePath(QStringLiteral("projecten"));
        DownloadDir = Dir.filePath(QStringLiteral("downloads"));
        QDir().mkpath(ProjectsDir);
        QDir().mkpath(DownloadDir);
        auto settings = OpenSettings();
        settings->remove(QStringLiteral("ZORV"));
        settings->setValue(QStringLiteral("ZORV/Adres"), Server.Url(Base));
        Host.ProjectsFolder = [this] { return ProjectsDir + QLatin1Char('/'); };
    }

    // A service that knows the user and offers two packages.
    void ServeTwoPackages(const QByteArray &token = "tok-1")
    {
        Server.Ok(LoginPath, R"({"token":")" + token + R"("})");
        Server.Ok(SearchPath, SearchReply(2, {Package("Dwingelderveld", "DR-04", 3, "POINT (226000 539000)"),
                                              Package("Fochteloerveen", "DR-05", 1, "POINT (215000 556000)")}));
        Server.Ok(PackagePath(QStringLiteral("DR-04"), 3), PackageBytes);
    }

    QStringList DownloadFolderEntries() const
    {
        return QDir(DownloadDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString IniText() const
    {
        QFile file(OpenSettings()->fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TLoopbackHttpServer Server;
    QTemporaryDir Dir;
    QString ProjectsDir;
    QString DownloadDir;
    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    TMemorySecretStore Secrets;
    TZorvDownloadHost Host;
};

TEST_F(ZorvDownloadTest, EmptyCredentialsSendNothing)
{
    ServeTwoPackages();
    TZorvDownload work(Host);
    const std::pair<const char *, const char *> cases[] = {{"", ""}, {"jan", ""}, {"", "geheim"}, {"  ", "geheim"}, {"jan", " \t"}};
    for (const auto &[user, password] : cases) {
        Ui.Clear();
        EXPECT_FALSE(work.LoginAndSearch(QString::fromLatin1(user), QString::fromLatin1(password)));
        ASSERT_EQ(Ui.Count(QStringLiteral("warning")), 1);
        EXPECT_EQ(Ui.Calls.front().Text, QStringLiteral("Voer gebruikersnaam en wachtwoord in!"));
    }
    EXPECT_TRUE(Server.Requests.isEmpty());
    EXPECT_FALSE(work.DownloadEnabled());
}

TEST_F(ZorvDownloadTest, LoginSearchAndDownloadInOrderWithTheirHeadersAndBody)
{
    ServeTwoPackages();
    TZorvDownload work(Host);
    EXPECT_EQ(work.WindowCaption(), QStringLiteral(" Kartering uit de ZORV ophalen  [") + Server.Url(Base) + ']');
    // A quote and a backslash are part of the password, not the end of a JSON text.
    const QString password = QStringLiteral("ge\"heim\\ \u00e9");
    ASSERT_TRUE(work.LoginAndSearch(QStringLiteral(" jan "), password));
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 0);

    ASSERT_EQ(Server.Received.size(), 2);
    const auto &login = Server.Received[0];
    EXPECT_EQ(login.Method, "POST");
    EXPECT_EQ(login.Path, LoginPath);
    EXPECT_EQ(login.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(login.HeaderCount("Authorization"), 0);
    const QJsonObject body = QJsonDocument::fromJson(login.Body).object();
    EXPECT_EQ(body.value(QStringLiteral("username")).toString(), QStringLiteral(" jan "));
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), password);
    const auto &search = Server.Received[1];
    EXPECT_EQ(search.Method, "GET");
    EXPECT_EQ(search.Path, SearchPath);
    EXPECT_EQ(search.Header("Authorization"), "JWT tok-1");

    ASSERT_EQ(work.Packages().size(), 2u);
    const TZorvListEntry &first = work.Packages()[0];
    EXPECT_EQ(first.Bronhouder, QStringLiteral("Provincie Drenthe"));
    EXPECT_EQ(first.Gebied, QStringLiteral("Dwingelderveld"));
    EXPECT_EQ(first.Versie, 3);
    EXPECT_EQ(first.Kwaliteit, QStringLiteral("goed"));
    EXPECT_EQ(first.LokaalId, QStringLiteral("DR-04"));
    EXPECT_TRUE(first.HasPoint);
    EXPECT_EQ(first.X, 226000);
    EXPECT_EQ(first.Y, 539000);
    EXPECT_TRUE(work.DownloadEnabled());

    // Kept for the next time: the name in the settings, the password only in the secret store.
    EXPECT_EQ(TKorvalenSettings::ZorvGebruikersnaam(), QStringLiteral("jan"));
    EXPECT_EQ(Secrets.Secrets.value(TZorvDownload::PasswordKey), password);
    EXPECT_FALSE(IniText().contains(QStringLiteral("heim")));
    EXPECT_EQ(work.StoredPassword(), password);

    Ui.FolderAnswers.push_back(DownloadDir);
    bool shown = false;
    int messages = 0;
    ASSERT_TRUE(work.DownloadPackage(0, [&](bool on) {
        shown = on;
        ++messages;
    }));
    EXPECT_EQ(messages, 2);
    EXPECT_FALSE(shown) << "the message is hidden again";
    ASSERT_EQ(Ui.Count(QStringLiteral("folder")), 1);
    for (const auto &call : Ui.Calls) {
        if (call.Kind == QLatin1String("folder")) {
            EXPECT_EQ(QDir(call.Folder).absolutePath(), QDir(ProjectsDir).absolutePath())
                << "the folder choice starts in the projects folder";
        }
    }
    ASSERT_EQ(Server.Received.size(), 3);
    EXPECT_EQ(Server.Received[2].Method, "GET");
    EXPECT_EQ(Server.Received[2].Path, PackagePath(QStringLiteral("DR-04"), 3));
    EXPECT_EQ(Server.Received[2].Header("Authorization"), "JWT tok-1");
    EXPECT_EQ(Server.Received[2].HeaderCount("Authorization"), 1);

    const QString expected = QDir(DownloadDir).filePath(QStringLiteral("Dwingelderveld.zip"));
    EXPECT_EQ(work.Download(), expected);
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), PackageBytes);
    EXPECT_EQ(DownloadFolderEntries(), QStringList{QStringLiteral("Dwingelderveld.zip")});
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 0);
}

TEST_F(ZorvDownloadTest, RefusedLoginWarnsAndKeepsTheStoredCredentials)
{
    ServeTwoPackages();
    Server.Answer(LoginPath, 401, "Unauthorized", R"({"non_field_errors":["Unable to log in"]})");
    TKorvalenSettings::SetZorvGebruikersnaam(QStringLiteral("oud"));
    Secrets.Secrets[TZorvDownload::PasswordKey] = QStringLiteral("oud wachtwoord");

    TZorvDownload work(Host);
    EXPECT_EQ(work.StoredUserName(), QStringLiteral("oud"));
    EXPECT_FALSE(work.LoginAndSearch(QStringLiteral("nieuw"), QStringLiteral("fout")));
    ASSERT_EQ(Ui.Count(QStringLiteral("warning")), 1);
    EXPECT_EQ(Ui.Calls.back().Text,
              QStringLiteral("Er is iets misgegaan met inloggen!\nZijn gebruikersnaam en wachtwoord correct ingevoerd?"));
    EXPECT_EQ(Server.Requests, QStringList{LoginPath}) << "no search without a token";
    EXPECT_EQ(TKorvalenSettings::ZorvGebruikersnaam(), QStringLiteral("oud"));
    EXPECT_EQ(Secrets.Secrets.value(TZorvDownload::PasswordKey), QStringLiteral("oud wachtwoord"));
    EXPECT_FALSE(work.DownloadEnabled());
}

// Replies the list cannot be built from: the login warning, an empty list, download disabled.
struct TReplyCase
{
    const char *Name;
    int LoginStatus;
    QByteArray LoginBody;
    int SearchStatus;
    QByteArray SearchBody;
    bool Ok;
    size_t Packages;
};
std::ostream &operator<<(std::ostream &out, const TReplyCase &c)
{
    return out << c.Name;
}

class ZorvReplyTest : public ZorvDownloadTest, public ::testing::WithParamInterface<TReplyCase>
{
};

TEST_P(ZorvReplyTest, ListFollowsTheReply)
{
    const TReplyCase &c = GetParam();
    Server.Answer(LoginPath, c.LoginStatus, "Status", c.LoginBody);
    Server.Answer(SearchPath, c.SearchStatus, "Status", c.SearchBody);
    TZorvDownload work(Host);
    EXPECT_EQ(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim")), c.Ok);
    EXPECT_EQ(work.Packages().size(), c.Packages);
    EXPECT_EQ(work.DownloadEnabled(), c.Packages > 0);
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), c.Ok ? 0 : 1);
    if (!c.Ok) {
        EXPECT_TRUE(Ui.Calls.back().Text.startsWith(QStringLiteral("Er is iets misgegaan met inloggen!")));
    }
}

const QByteArray Token = R"({"token":"t"})";

// A reply of count packages that are empty objects.
QByteArray ManyPackages(int count)
{
    QByteArray list;
    list.reserve(count * 3);
    for (int i = 0; i < count; ++i)
        list += i ? ",{}" : "{}";
    return R"({"count": )" + QByteArray::number(count) + R"(, "results": [)" + list + "]}";
}
const QJsonObject A = Package("A", "a", 1, "POINT (1 2)");
const QJsonObject B = Package("B", "b", 1, "POINT (3 4)");

INSTANTIATE_TEST_SUITE_P(
    ZorvDownload, ZorvReplyTest,
    ::testing::Values(
        TReplyCase{"NothingFound", 200, Token, 200, SearchReply(0, {}), true, 0},
        TReplyCase{"CountBelowResultsListsCount", 200, Token, 200, SearchReply(1, {A, B}), true, 1},
        TReplyCase{"CountBeyondResults", 200, Token, 200, SearchReply(3, {A, B}), false, 0},
        TReplyCase{"NegativeCount", 200, Token, 200, SearchReply(-1, {A}), false, 0},
        TReplyCase{"MoreThanTheGridHolds", 200, Token, 200, ManyPackages(65537), false, 0},
        TReplyCase{"AsManyAsTheGridHolds", 200, Token, 200, ManyPackages(65536), true, 65536},
        TReplyCase{"SearchServerError", 200, Token, 500, SearchReply(1, {A}), false, 0},
        TReplyCase{"SearchNoJson", 200, Token, 200, "<html>onderhoud</html>", false, 0},
        TReplyCase{"LoginNoToken", 200, R"({"detail":"ok"})", 200, SearchReply(1, {A}), false, 0},
        TReplyCase{"LoginTokenInOtherText", 200, R"(token: "abc")", 200, SearchReply(1, {A}), false, 0},
        TReplyCase{"LoginServerError", 500, Token, 200, SearchReply(1, {A}), false, 0},
        TReplyCase{"LoginRedirectedNowhere", 302, Token, 200, SearchReply(1, {A}), false, 0}),
    [](const ::testing::TestParamInfo<TReplyCase> &info) { return std::string(info.param.Name); });

TEST_F(ZorvDownloadTest, PackageWithoutReadableLocationIsListedAllTheSame)
{
    Server.Ok(LoginPath, Token);
    Server.Ok(SearchPath, SearchReply(2, {Package("Zonder punt", "z", 1, "POINT EMPTY"), A}));
    TZorvDownload work(Host);
    ASSERT_TRUE(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim")));
    ASSERT_EQ(work.Packages().size(), 2u);
    EXPECT_FALSE(work.Packages()[0].HasPoint);
    EXPECT_TRUE(work.Packages()[1].HasPoint);
}

// A name the service gives becomes a plain file in the chosen folder, whatever it holds; a local
// id stays one segment of the package's address.
TEST_F(ZorvDownloadTest, HostileNamesGiveASafeFileInTheChosenFolder)
{
    struct TCase
    {
        QString Naam;
        QString LocalId;
        QString File;
        QString Path;
    };
    const TCase cases[] = {
        {QStringLiteral("Gebied/1"), QStringLiteral("g1"), QStringLiteral("Gebied_1.zip"), PackagePath(QStringLiteral("g1"), 2)},
        {QStringLiteral("..\\x"), QStringLiteral("x"), QStringLiteral("_x.zip"), PackagePath(QStringLiteral("x"), 2)},
        {QStringLiteral("../../buiten"), QStringLiteral("a/../b"), QStringLiteral("_._buiten.zip"),
         PackagePath(QStringLiteral("a%2F..%2Fb"), 2)},
        {QStringLiteral("Veld: \"oost\" *?<>|"), QStringLiteral("id met spatie?x=1#y"),
         QStringLiteral("Veld_ _oost_ _____.zip"), PackagePath(QStringLiteral("id%20met%20spatie%3Fx%3D1%23y"), 2)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Naam.toStdString());
        Server.Ok(LoginPath, Token);
        Server.Ok(SearchPath, SearchReply(1, {Package(c.Naam, c.LocalId, 2, "POINT (1 2)")}));
        Server.Ok(c.Path, PackageBytes);
        Server.Received.clear();
        TZorvDownload work(Host);
        ASSERT_TRUE(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim")));
        Ui.FolderAnswers.push_back(DownloadDir);
        ASSERT_TRUE(work.DownloadPackage(0)) << Server.Requests.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(Server.Received.back().Path, c.Path);
        EXPECT_EQ(work.Download(), QDir(DownloadDir).filePath(c.File));
        EXPECT_EQ(DownloadFolderEntries(), QStringList{c.File});
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QFile::remove(work.Download());
    }
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 0);
}

TEST(ZorvPackageFileName, OnlyWhatAFileNameCanHold)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Dwingelderveld"), QStringLiteral("Dwingelderveld.zip")},
        {QStringLiteral("Veen \u00e9\u00e9n 2019"), QStringLiteral("Veen \u00e9\u00e9n 2019.zip")},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a_b_c.zip")},
        {QStringLiteral(".."), QStringLiteral("kartering.zip")},
        {QStringLiteral(" . "), QStringLiteral("kartering.zip")},
        {QString(), QStringLiteral("kartering.zip")},
        {QStringLiteral(".verborgen"), QStringLiteral("verborgen.zip")},
        {QStringLiteral("a...b"), QStringLiteral("a.b.zip")},
        {QStringLiteral("NUL"), QStringLiteral("_NUL.zip")},
        {QStringLiteral("com1.txt"), QStringLiteral("_com1.txt.zip")},
        {QStringLiteral("Console"), QStringLiteral("Console.zip")},
    };
    for (const auto &[naam, file] : cases)
        EXPECT_EQ(TZorvDownload::PackageFileName(naam), file) << naam.toStdString();

    // Long names stay within a file name's 255 bytes, also in characters of several bytes.
    const QString longName = TZorvDownload::PackageFileName(QString(300, QChar(0x00e9)));
    EXPECT_LE(longName.toUtf8().size(), 204);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".zip")));
    const QString emoji = TZorvDownload::PackageFileName(QString::fromUtf8("\xF0\x9F\x8C\xBF").repeated(80));
    EXPECT_LE(emoji.toUtf8().size(), 204);
    EXPECT_FALSE(emoji.contains(QChar(QChar::ReplacementCharacter)));
    EXPECT_EQ(emoji.toUtf8(), QString::fromUtf8(emoji.toUtf8()).toUtf8()) << "no half of a character";
}

TEST_F(ZorvDownloadTest, FailedDownloadWarnsAndLeavesNoFile)
{
    ServeTwoPackages();
    Server.Answer(PackagePath(QStringLiteral("DR-04"), 3), 500, "Internal Server Error", "<html>fout</html>");
    // A file of the same name from before stays as it was.
    Server.Answer(PackagePath(QStringLiteral("DR-05"), 1), 404, "Not Found", "niet gevonden");
    {
        QFile old(QDir(DownloadDir).filePath(QStringLiteral("Fochteloerveen.zip")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("vorige");
    }
    TZorvDownload work(Host);
    ASSERT_TRUE(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim")));
    for (int index : {0, 1}) {
        Ui.Clear();
        Ui.FolderAnswers.push_back(DownloadDir);
        EXPECT_FALSE(work.DownloadPackage(index));
        ASSERT_EQ(Ui.Count(QStringLiteral("warning")), 1);
        EXPECT_EQ(Ui.Calls.back().Text, QStringLiteral("Er is iets misgegaan met het downloaden van de kartering!"));
    }
    EXPECT_TRUE(work.Download().isEmpty());
    EXPECT_EQ(DownloadFolderEntries(), QStringList{QStringLiteral("Fochteloerveen.zip")});
    QFile old(QDir(DownloadDir).filePath(QStringLiteral("Fochteloerveen.zip")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "vorige");

    // A cancelled folder choice downloads nothing and says nothing.
    Ui.Clear();
    const int requests = Server.Requests.size();
    EXPECT_FALSE(work.DownloadPackage(0));
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 0);
    EXPECT_EQ(Server.Requests.size(), requests);
}

TEST_F(ZorvDownloadTest, SecondLoginSendsOneHeaderWithTheNewToken)
{
    ServeTwoPackages("eerste");
    TZorvDownload work(Host);
    ASSERT_TRUE(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim")));
    Server.Ok(LoginPath, R"({"token":"tweede"})");
    ASSERT_TRUE(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim")));
    Ui.FolderAnswers.push_back(DownloadDir);
    ASSERT_TRUE(work.DownloadPackage(0));

    ASSERT_EQ(Server.Received.size(), 5);
    EXPECT_EQ(Server.Received[2].HeaderCount("Authorization"), 0) << "the second login carries no token";
    for (int i : {3, 4}) {
        EXPECT_EQ(Server.Received[i].HeaderCount("Authorization"), 1) << i;
        EXPECT_EQ(Server.Received[i].Header("Authorization"), "JWT tweede") << i;
    }
}

TEST_F(ZorvDownloadTest, WithoutASecretServiceThePasswordIsKeptNowhere)
{
    ServeTwoPackages();
    Secrets.Answers = false;
    TZorvDownload work(Host);
    ASSERT_TRUE(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim-1")));
    EXPECT_EQ(TKorvalenSettings::ZorvGebruikersnaam(), QStringLiteral("jan"));
    EXPECT_TRUE(Secrets.Secrets.isEmpty());
    EXPECT_TRUE(work.StoredPassword().isEmpty());
    EXPECT_FALSE(IniText().contains(QStringLiteral("geheim-1")));
}

// A password goes only to the service over https, or to one on this very computer.
TEST_F(ZorvDownloadTest, AddressThatIsNoHttpsGetsNothingSent)
{
    for (const char *address : {"http://zorv.example.org/zorv/v1/", "ftp://127.0.0.1/zorv/", "geen adres",
                                "https://jan:geheim@zorv.example.org/zorv/v1/", "https://zorv.example.org/v1/?x=1"}) {
        OpenSettings()->setValue(QStringLiteral("ZORV/Adres"), QString::fromLatin1(address));
        Ui.Clear();
        TZorvDownload work(Host);
        EXPECT_FALSE(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim"))) << address;
        EXPECT_EQ(Ui.Count(QStringLiteral("error")), 1) << address;
    }
    EXPECT_TRUE(Server.Requests.isEmpty());

    EXPECT_EQ(TZorvClient::CheckedBaseAddress(QStringLiteral("https://zorv.example.org/zorv/v1")),
              QStringLiteral("https://zorv.example.org/zorv/v1/"));
    EXPECT_EQ(TZorvClient::CheckedBaseAddress(QStringLiteral("http://localhost:8080/zorv/v1/")),
              QStringLiteral("http://localhost:8080/zorv/v1/"));
    EXPECT_EQ(TZorvClient::CheckedBaseAddress(QStringLiteral("http://[::1]:8080/zorv/v1/")),
              QStringLiteral("http://[::1]:8080/zorv/v1/"));
}

// The service is reached through the system proxy taken at start-up: an https address is asked
// of the proxy with CONNECT.
TEST_F(ZorvDownloadTest, RequestsGoThroughTheSystemProxy)
{
    OpenSettings()->setValue(QStringLiteral("ZORV/Adres"), QStringLiteral("https://zorv.invalid/zorv/v1/"));
    Host.Proxy.Server = QStringLiteral("127.0.0.1");
    Host.Proxy.Port = QUrl(Server.BaseUrl()).port();
    TZorvDownload work(Host);
    EXPECT_FALSE(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim")));
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 1) << "the proxy refused the tunnel";
    ASSERT_EQ(Server.Received.size(), 1);
    EXPECT_EQ(Server.Received[0].Method, "CONNECT");
    EXPECT_TRUE(Server.Received[0].Header("Host").startsWith("zorv.invalid"));
}

// The main window: the download action saves nothing needlessly, shows the dialog and, when its
// box was ticked and a zip came down, opens the project dialog for a new project with that zip.
class ZorvDownloadActionTest : public ZorvDownloadTest
{
protected:
    void SetUp() override
    {
        ZorvDownloadTest::SetUp();
        OpenSettings()->setValue(QStringLiteral("Algemeen/Projectenfolder"), ProjectsDir);
        AppDir = Dir.filePath(QStringLiteral("program"));
        QDir().mkpath(AppDir);
        BatchFixture::MakeReferenceDatabase(AppDir);
        Form = std::make_unique<TformKorvalen>(QStringList(), AppDir);
        Form->Session().ProjectDialog = [this](const TProjectDialogRequest &request) {
            Requests.push_back(request);
            return TProjectDialogResult();
        };
    }
    void TearDown() override { Form.reset(); }

    QString AppDir;
    std::unique_ptr<TformKorvalen> Form;
    std::vector<TProjectDialogRequest> Requests;
};

TEST_F(ZorvDownloadActionTest, TickedBoxAndADownloadStartANewProjectWithTheZip)
{
    QAction *action = Form->actDownLoadFromZORV;
    Form->updateActions();
    EXPECT_TRUE(action->isEnabled());
    for (QAction *item : Form->menuProjects->actions()) {
        if (item->text() == action->text()) {
            EXPECT_FALSE(item->isVisible()) << "the menu item is never shown";
        }
    }

    const QString zip = QDir(DownloadDir).filePath(QStringLiteral("Dwingelderveld.zip"));
    struct TCase
    {
        bool Ticked;
        QString Download;
        bool Project;
    };
    const TCase cases[] = {{true, zip, true}, {false, zip, false}, {true, QString(), false}};
    for (const TCase &c : cases) {
        Requests.clear();
        int shown = 0;
        Form->DownloadDialog = [&](const TZorvDownloadHost &host) {
            ++shown;
            EXPECT_EQ(QDir(host.ProjectsFolder()).absolutePath(), QDir(ProjectsDir).absolutePath());
            return TZorvDownloadResult{c.Ticked, c.Download};
        };
        action->trigger();
        EXPECT_EQ(shown, 1);
        ASSERT_EQ(Requests.size(), c.Project ? 1u : 0u) << c.Ticked << c.Download.toStdString();
        if (c.Project) {
            EXPECT_TRUE(Requests[0].New);
            EXPECT_EQ(Requests[0].Vegtable, zip);
        }
    }
}

} // namespace
