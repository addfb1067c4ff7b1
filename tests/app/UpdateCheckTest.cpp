// The update check: the descriptor on a server the test runs, the text comparison of versions,
// and silence on every failure.

#include "UpdateCheck.h"

#include "KorvalenError.h"
#include "LoopbackHttpServer.h"
#include "RecordingInteraction.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString DescriptorPath = QStringLiteral("Korvalen/Setup/version.xml");

struct TVersionCase
{
    const char *Own;
    const char *Remote;
    bool Newer;
};
std::ostream &operator<<(std::ostream &out, const TVersionCase &c)
{
    return out << c.Own << " / " << c.Remote;
}

class UpdateCheckVersionTest : public ::testing::TestWithParam<TVersionCase>
{
};

TEST_P(UpdateCheckVersionTest, ComparesTheTextsCharacterByCharacter)
{
    const TVersionCase &c = GetParam();
    EXPECT_EQ(VersionSortsBefore(QString::fromUtf8(c.Own), QString::fromUtf8(c.Remote)), c.Newer)
        << c.Own << " vs " << c.Remote;
}

// Reading the rows: equal texts are not newer, and an empty remote text is not newer. A longer
// text with the same start is newer, as is a letter, which sorts after a digit.
INSTANTIATE_TEST_SUITE_P(UpdateCheck, UpdateCheckVersionTest,
                         ::testing::Values(TVersionCase{"1.0.0.0", "1.0.0.0", false},
                                           TVersionCase{"1.0.0.0", "1.0.0.1", true},
                                           TVersionCase{"1.0.0.1", "1.0.0.0", false},
                                           TVersionCase{"2.4.9.0", "2.5.0.0", true},
                                           TVersionCase{"2.4.9.0", "2.4.10.0", false},
                                           TVersionCase{"2.4.10.0", "2.4.9.0", true},
                                           TVersionCase{"1.0.0.0", "1.0.0.0.1", true},
                                           TVersionCase{"1.0.0.0", "", false},
                                           TVersionCase{"1.0.0.0", "a", true}));

struct TDescriptorCase
{
    const char *Name;
    const char *Xml;
    // Descriptor cases: the document element's text, line breaks trimmed and nested elements
    // joined, or refused with nullptr.
    const char *Version; // nullptr: the descriptor is refused
};
std::ostream &operator<<(std::ostream &out, const TDescriptorCase &c)
{
    return out << c.Name;
}

class UpdateCheckDescriptorTest : public ::testing::TestWithParam<TDescriptorCase>
{
};

TEST_P(UpdateCheckDescriptorTest, GivesTheDocumentElementsText)
{
    const TDescriptorCase &c = GetParam();
    // DecodeXmlText goes first so that a byte order mark or a declared encoding is applied before
    // the document is read.
    const QString xml = DecodeXmlText(QByteArray(c.Xml));
    if (c.Version) {
        EXPECT_EQ(ReadVersionDescriptor(xml), QString::fromUtf8(c.Version));
    } else {
        EXPECT_THROW(ReadVersionDescriptor(xml), EKorvalenError);
    }
}

// The Nested case shows that the text of child elements counts along with the element's own text.
// The HTML page, plain text, an empty body and two root elements all throw EKorvalenError.
INSTANTIATE_TEST_SUITE_P(
    UpdateCheck, UpdateCheckDescriptorTest,
    ::testing::Values(
        TDescriptorCase{"Plain", "<versie>2.5.0.0</versie>", "2.5.0.0"},
        TDescriptorCase{"DeclarationAndLineBreaks",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<versie>\r\n  2.5.0.0\r\n</versie>\r\n",
                        "2.5.0.0"},
        TDescriptorCase{"Latin1Declared",
                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><v>2.5\xe9</v>", "2.5\u00e9"},
        TDescriptorCase{"ByteOrderMark", "\xef\xbb\xbf<v>3.0.0.0</v>", "3.0.0.0"},
        TDescriptorCase{"Nested", "<v><a>2.5</a>.0.0</v>", "2.5.0.0"},
        TDescriptorCase{"ErrorPage", "<html><body>Niet gevonden<br></body></html>", nullptr},
        TDescriptorCase{"NoXml", "Service Unavailable", nullptr},
        TDescriptorCase{"Empty", "", nullptr},
        TDescriptorCase{"TwoRoots", "<v>1</v><v>2</v>", nullptr}),
    [](const ::testing::TestParamInfo<TDescriptorCase> &info) { return std::string(info.param.Name); });

// A check that may ask: no debugger, a connection, the statuses recorded, the server's address.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FServer.Listening()); }

    // Points the check at the loopback server and stubs both guards so the request goes out.
    // Statuses are collected in FStatus so tests can compare the exact sequence.
    std::unique_ptr<TUpdateCheck> MakeCheck(const QStringList &args = {})
    {
        auto check = std::make_unique<TUpdateCheck>(args);
        check->SetBaseUrl(FServer.BaseUrl());
        check->Http().SetTimeout(3000);
        check->DebuggerAttached = [] { return false; };
        check->InternetConnected = [] { return true; };
        check->OnStatus = [this](const QString &text) { FStatus << text; };
        return check;
    }

    TLoopbackHttpServer FServer;
    QStringList FStatus;
    TRecordingInteraction FUi;
    // FScope is declared after FUi, so it is built after the recorder and destroyed before it.
    TScopedInteraction FScope{FUi};
};

TEST_F(UpdateCheckTest, NewerVersionOnTheSiteGivesTheNotice)
{
    FServer.Ok(DescriptorPath, "<?xml version=\"1.0\"?>\n<versie>1.0.0.1</versie>\n");
    auto check = MakeCheck();
    QSignalSpy notice(check.get(), &TUpdateCheck::NewVersionNotice);
    EXPECT_TRUE(check->CheckForUpdate(QStringLiteral("1.0.0.0")));
    EXPECT_EQ(notice.count(), 1);
    // Exactly one request, and only for the descriptor path under the base URL.
    EXPECT_EQ(FServer.Requests, QStringList{DescriptorPath});
    // The status is set before the request and cleared with an empty text afterwards.
    EXPECT_EQ(FStatus, QStringList({"Controle beschikbaarheid update...", ""}));
}

// Whatever goes wrong, there is no notice and no message, and the status is cleared.
struct TSilentCase
{
    const char *Name;
    int Status; // -1: the server never answers
    const char *Body;
    const char *Own = "1.0.0.0";
};
std::ostream &operator<<(std::ostream &out, const TSilentCase &c)
{
    return out << c.Name;
}

class UpdateCheckSilentTest : public UpdateCheckTest, public ::testing::WithParamInterface<TSilentCase>
{
};

TEST_P(UpdateCheckSilentTest, NoNoticeAndNoMessage)
{
    const TSilentCase &c = GetParam();
    if (c.Status < 0)
        FServer.NeverAnswer(DescriptorPath);
    else
        FServer.Answer(DescriptorPath, c.Status, "X", QByteArray(c.Body));
    auto check = MakeCheck();
    // The short timeout lets the NeverAnswers case fail within the test without hanging.
    check->Http().SetTimeout(300);
    QSignalSpy notice(check.get(), &TUpdateCheck::NewVersionNotice);
    // CheckForUpdate returns false on every failure path, and the notice spy and the recorder
    // confirm that nothing reaches the user.
    EXPECT_FALSE(check->CheckForUpdate(QString::fromLatin1(c.Own)));
    EXPECT_EQ(notice.count(), 0);
    EXPECT_EQ(FServer.Requests.size(), 1);
    // Even on a timeout or a refused descriptor, the empty status still follows the first one.
    EXPECT_EQ(FStatus, QStringList({"Controle beschikbaarheid update...", ""}));
    for (const char *kind : {"info", "warning", "error"})
        EXPECT_EQ(FUi.Count(QString::fromLatin1(kind)), 0) << kind;
}

INSTANTIATE_TEST_SUITE_P(
    UpdateCheck, UpdateCheckSilentTest,
    ::testing::Values(TSilentCase{"SameVersion", 200, "<versie>1.0.0.0</versie>"},
                      TSilentCase{"OlderVersion", 200, "<versie>0.9.9.9</versie>"},
                      TSilentCase{"TwoDigitPartSortsFirst", 200, "<versie>2.4.10.0</versie>", "2.4.9.0"},
                      TSilentCase{"ErrorPageWithNewerLookingXml", 404, "<versie>9.9.9.9</versie>"},
                      TSilentCase{"ServerError", 500, "<versie>9.9.9.9</versie>"},
                      TSilentCase{"NoXml", 200, "Onderhoud: probeer het later"},
                      TSilentCase{"NoDocumentElement", 200, "<?xml version=\"1.0\"?>"},
                      TSilentCase{"NeverAnswers", -1, ""}),
    [](const ::testing::TestParamInfo<TSilentCase> &info) { return std::string(info.param.Name); });

TEST_F(UpdateCheckTest, SwitchStillAsksButHidesTheNotice)
{
    FServer.Ok(DescriptorPath, "<versie>9.0.0.0</versie>");
    // In any case, and also when it runs across two parameters.
    for (const QStringList &args : {QStringList{"DoNotCheckForUpdate"}, QStringList{"donotcheck", "forupdate"}}) {
        FServer.Requests.clear();
        auto check = MakeCheck(args);
        QSignalSpy notice(check.get(), &TUpdateCheck::NewVersionNotice);
        EXPECT_FALSE(check->CheckForUpdate(QStringLiteral("1.0.0.0"))) << args.join(' ').toStdString();
        EXPECT_EQ(notice.count(), 0);
        EXPECT_EQ(FServer.Requests.size(), 1) << "the request is still made";
        // NewerVersionAvailable still finds the newer version, so the switch hides only the notice
        // and the true result.
        EXPECT_TRUE(check->NewerVersionAvailable(QStringLiteral("1.0.0.0")));
    }
}

TEST_F(UpdateCheckTest, NoRequestAndNoStatusUnderADebuggerOrOffline)
{
    FServer.Ok(DescriptorPath, "<versie>9.0.0.0</versie>");
    // The first pass has a debugger and a connection, and the second has neither. An empty request
    // list after both shows that either guard alone stops the check before any request or status.
    for (bool debugger : {true, false}) {
        auto check = MakeCheck();
        check->DebuggerAttached = [debugger] { return debugger; };
        check->InternetConnected = [debugger] { return debugger; };
        EXPECT_FALSE(check->CheckForUpdate(QStringLiteral("1.0.0.0")));
    }
    EXPECT_TRUE(FServer.Requests.isEmpty());
    EXPECT_TRUE(FStatus.isEmpty());
}

TEST_F(UpdateCheckTest, DescriptorLiesOnTheSiteOrOnThisMachine)
{
    // Only the exact argument "localhost" switches to plain http on this machine.
    EXPECT_EQ(TUpdateCheck({QStringLiteral("localhost")}).DescriptorUrl(),
              QStringLiteral("http://localhost/Korvalen/Setup/version.xml"));
    // Other letter case or extra characters leave the site's https address in place.
    for (const QStringList &args : {QStringList(), QStringList{"Localhost"}, QStringList{"localhostx"}}) {
        const QString url = TUpdateCheck(args).DescriptorUrl();
        EXPECT_TRUE(url.startsWith(QStringLiteral("https://"))) << url.toStdString();
        EXPECT_TRUE(url.endsWith(QStringLiteral("/Korvalen/Setup/version.xml"))) << url.toStdString();
    }
    // The product page and the help do not follow the switch.
    EXPECT_EQ(ProductPageUrl().scheme(), QStringLiteral("https"));
    // ProductPageUrl takes no arguments, so it cannot follow the localhost switch.
    EXPECT_TRUE(ProductPageUrl().path().endsWith(QStringLiteral("/korvalen")));
}

TEST_F(UpdateCheckTest, UrlTextIsTheDocumentAndRefusesWhatIsNoXml)
{
    FServer.Ok(QStringLiteral("goed.xml"), "<versie>2.0.0.0</versie>");
    FServer.Ok(QStringLiteral("fout.xml"), "geen xml");
    auto check = MakeCheck();
    // GetUrlText returns the body unchanged when it is XML.
    EXPECT_EQ(check->GetUrlText(FServer.Url(QStringLiteral("goed.xml"))), QStringLiteral("<versie>2.0.0.0</versie>"));
    EXPECT_THROW(check->GetUrlText(FServer.Url(QStringLiteral("fout.xml"))), EKorvalenError);
    // A path the server was never given is refused with the same exception as a body that is not
    // XML.
    EXPECT_THROW(check->GetUrlText(FServer.Url(QStringLiteral("ontbreekt.xml"))), EKorvalenError);
}

} // namespace
