// The HTTP data module against a server the test runs on 127.0.0.1.

#include "HttpResponseModule.h"

#include "KorvalenConstantsAndTypes.h"
#include "KorvalenError.h"
#include "LoopbackHttpServer.h"
#include "RecordingInteraction.h"
#include "SelfSignedHttpsServer.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Each test gets its own loopback server, module, temporary directory and recording interaction;
// the error messages the module shows are counted in FUi after DownloadFile calls.
class HttpResponseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A server that could not bind or a temporary directory that could not be made stops the
        // test here, before any request is sent.
        ASSERT_TRUE(FServer.Listening());
        ASSERT_TRUE(FDir.isValid());
        // A generous timeout for ordinary tests; only the case where the server never answers
        // lowers it.
        FModule.SetTimeout(5000);
    }

    // An unopenable file reads as an empty string, so a missing target and an empty one compare
    // the same.
    QString ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TLoopbackHttpServer FServer;
    TModHttpResponse FModule;
    QTemporaryDir FDir;
    TRecordingInteraction FUi;
    // Declared after FUi because members are built in declaration order and FScope is given FUi;
    // it is also destroyed first.
    TScopedInteraction FScope{FUi};
};

TEST_F(HttpResponseTest, BodyReachesStreamStringAndFileUnchanged)
{
    // The bytes include a zero and values above 0x7f, so a text conversion or a stop at the first
    // zero byte would show up as a mismatch below.
    QByteArray binary("PK\x03\x04\x00\x01\xff\xfe zip", 14);
    // The server sends UTF-8 bytes and the string below expects two é characters, so the string
    // entry point must decode the body as UTF-8.
    FServer.Ok(QStringLiteral("tekst"), QByteArray("Zwarte zegge \xc3\xa9\xc3\xa9n"));
    FServer.Ok(QStringLiteral("QVX/sjabloon.zip"), binary);

    // The buffer is never opened by the test; GetResponse has to open it itself.
    QBuffer stream;
    FModule.GetResponse(FServer.Url(QStringLiteral("QVX/sjabloon.zip")), &stream);
    EXPECT_EQ(stream.data(), binary) << "a closed stream is opened and gets every byte";

    EXPECT_EQ(FModule.GetResponseString(FServer.Url(QStringLiteral("tekst"))),
              QStringLiteral("Zwarte zegge \u00e9\u00e9n"));

    const QString target = FDir.filePath(QStringLiteral("sjabloon.zip"));
    EXPECT_TRUE(FModule.DownloadFile(FServer.Url(QStringLiteral("QVX/sjabloon.zip")), target));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), binary);
    // None of the three fetches reported an error through the interaction.
    EXPECT_EQ(FUi.Count(QStringLiteral("error")), 0);
}

// An empty address or a null stream makes GetResponse return before connecting: the server logs no
// request and the buffer stays empty.
TEST_F(HttpResponseTest, NothingIsAskedWithoutAddressOrStream)
{
    QBuffer stream;
    FModule.GetResponse(QString(), &stream);
    FModule.GetResponse(FServer.Url(QStringLiteral("tekst")), nullptr);
    EXPECT_TRUE(FServer.Requests.isEmpty());
    EXPECT_TRUE(stream.data().isEmpty());
}

// The 302 points at another path on the same http server; the request log shows exactly two paths
// in order, so one hop was made.
TEST_F(HttpResponseTest, RedirectOnTheSameSchemeIsFollowed)
{
    FServer.Ok(QStringLiteral("nieuw.zip"), "inhoud");
    // The extra header text goes into the reply as raw bytes, so it carries its own CRLF.
    FServer.Answer(QStringLiteral("oud.zip"), 302, "Found", QByteArray(),
                   "Location: " + FServer.Url(QStringLiteral("nieuw.zip")).toLatin1() + "\r\n");
    EXPECT_EQ(FModule.GetResponseString(FServer.Url(QStringLiteral("oud.zip"))), QStringLiteral("inhoud"));
    EXPECT_EQ(FServer.Requests, QStringList({"oud.zip", "nieuw.zip"}));
}

// Every answer but a 2xx is a failure: the body is an error page, never the file asked for.
// DownloadFile says why, returns false and leaves a file already at the target alone.
struct TFailureCase
{
    const char *Name;
    // Values above zero are real HTTP statuses sent by the loopback server.
    int Status; // 0: no server at all; -1: the server never answers
    const char *Expected;
};
// Lets gtest print a case by its name in failure messages.
std::ostream &operator<<(std::ostream &out, const TFailureCase &c)
{
    return out << c.Name;
}

class HttpResponseFailureTest : public HttpResponseTest,
                                public ::testing::WithParamInterface<TFailureCase>
{
};

// Each case checks both entry points: GetResponseString must throw with the expected text, and
// DownloadFile must return false, report exactly one error with that text and keep the target's
// earlier content.
TEST_P(HttpResponseFailureTest, IsAnErrorAndWritesNothing)
{
    const TFailureCase &c = GetParam();
    QString url = FServer.Url(QStringLiteral("QVX/sjabloon.zip"));
    // A real reply with an HTML body, so a module that saved any body would overwrite the target.
    if (c.Status > 0) {
        FServer.Answer(QStringLiteral("QVX/sjabloon.zip"), c.Status, "Fout",
                       "<html><body>Er ging iets mis</body></html>");
    } else if (c.Status < 0) {
        FServer.NeverAnswer(QStringLiteral("QVX/sjabloon.zip"));
        FModule.SetTimeout(300);
    } else {
        // Binding to port 0 lets the system pick a free port; closing it at once leaves an address
        // where connecting fails.
        QTcpServer closed; // a port that was free a moment ago and has nobody listening now
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        url = QStringLiteral("http://127.0.0.1:%1/QVX/sjabloon.zip").arg(closed.serverPort());
        closed.close();
    }

    // If nothing is thrown, ADD_FAILURE records it and the test still runs the DownloadFile half.
    try {
        FModule.GetResponseString(url);
        ADD_FAILURE() << "no error raised";
    } catch (const EKorvalenError &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Expected))) << e.Message().toStdString();
    }

    const QString target = FDir.filePath(QStringLiteral("sjabloon.zip"));
    {
        // The target already holds known content, so the final check can prove the failed download
        // left it untouched.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("vorige versie");
    }
    // Drops whatever the first half recorded, so the count below covers DownloadFile alone.
    FUi.Clear();
    EXPECT_FALSE(FModule.DownloadFile(url, target));
    ASSERT_EQ(FUi.Count(QStringLiteral("error")), 1);
    EXPECT_TRUE(FUi.Calls.back().Text.contains(QString::fromUtf8(c.Expected)))
        << FUi.Calls.back().Text.toStdString();
    EXPECT_EQ(ReadFile(target), QStringLiteral("vorige versie"));
}

// 304 is not 2xx, so it fails like the others; with nobody listening there is no status, and the
// message is only expected to name the file.
INSTANTIATE_TEST_SUITE_P(
    HttpResponse, HttpResponseFailureTest,
    ::testing::Values(TFailureCase{"NotFound", 404, "HTTP-status 404"},
                      TFailureCase{"ServerError", 500, "HTTP-status 500"},
                      TFailureCase{"NoContentButNot2xx", 304, "HTTP-status 304"},
                      TFailureCase{"Forbidden", 403, "HTTP-status 403"},
                      TFailureCase{"NobodyListening", 0, "sjabloon.zip"},
                      TFailureCase{"NeverAnswers", -1, "geen antwoord binnen 1 seconde"}),
    [](const ::testing::TestParamInfo<TFailureCase> &info) { return std::string(info.param.Name); });

// With a limit of 100000 the 200000-byte body is refused and no file, not even a partial one,
// appears; a limit of exactly 200000 lets the same body through, so a body equal to the limit is
// accepted.
TEST_F(HttpResponseTest, ATooLargeReplyIsGivenUp)
{
    FServer.Ok(QStringLiteral("groot.zip"), QByteArray(200000, 'x'));
    FModule.SetMaxBytes(100000);
    const QString target = FDir.filePath(QStringLiteral("groot.zip"));
    EXPECT_FALSE(FModule.DownloadFile(FServer.Url(QStringLiteral("groot.zip")), target));
    ASSERT_EQ(FUi.Count(QStringLiteral("error")), 1);
    EXPECT_TRUE(FUi.Calls.back().Text.contains(QStringLiteral("groter dan"))) << FUi.Calls.back().Text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    // Within the limit, all of it.
    FModule.SetMaxBytes(200000);
    EXPECT_TRUE(FModule.DownloadFile(FServer.Url(QStringLiteral("groot.zip")), target));
    EXPECT_EQ(QFileInfo(target).size(), 200000);
}

// A file URL, a data URL, text that is no URL and an http URL without a host each make
// GetResponseString throw.
TEST_F(HttpResponseTest, OnlyWebAddressesAreFetched)
{
    const QString local = FDir.filePath(QStringLiteral("geheim.txt"));
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("geheim");
    }
    for (const QString &url : {QUrl::fromLocalFile(local).toString(), QStringLiteral("data:,geheim"),
                               QStringLiteral("geen adres"), QStringLiteral("http:///zonder-host")}) {
        EXPECT_THROW(FModule.GetResponseString(url), EKorvalenError) << url.toStdString();
    }
    // A refused file URL leaves no copy behind either.
    EXPECT_FALSE(FModule.DownloadFile(QUrl::fromLocalFile(local).toString(),
                                      FDir.filePath(QStringLiteral("kopie.txt"))));
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("kopie.txt"))));
}

TEST_F(HttpResponseTest, MessagesNeverShowThePasswordOfAnAddress)
{
    FServer.Answer(QStringLiteral("x.zip"), 401, "Unauthorized", QByteArray());
    QString url = FServer.Url(QStringLiteral("x.zip"));
    // The user name and password go into the address itself; the 401 message must name the status
    // but not the password.
    url.replace(QStringLiteral("http://"), QStringLiteral("http://gebruiker:wachtwoord@"));
    EXPECT_FALSE(FModule.DownloadFile(url, FDir.filePath(QStringLiteral("x.zip"))));
    ASSERT_EQ(FUi.Count(QStringLiteral("error")), 1);
    EXPECT_FALSE(FUi.Calls.back().Text.contains(QStringLiteral("wachtwoord")));
    EXPECT_TRUE(FUi.Calls.back().Text.contains(QStringLiteral("401")));
}

// The zip names of a directory listing: upper-case "A HREF" tags with links from "/" only.
struct TListingCase
{
    const char *Name;
    const char *Page;
    // Names expected to be appended, in page order.
    QStringList Expected;
};
std::ostream &operator<<(std::ostream &out, const TListingCase &c)
{
    return out << c.Name;
}

class HttpResponseListingTest : public ::testing::TestWithParam<TListingCase>
{
};

// names starts with one entry, so the check proves AddZipLinks appends and keeps what was there.
TEST_P(HttpResponseListingTest, AddsTheZipNames)
{
    QStringList names{QStringLiteral("al aanwezig")};
    TModHttpResponse::AddZipLinks(QString::fromUtf8(GetParam().Page), names);
    EXPECT_EQ(names, QStringList{QStringLiteral("al aanwezig")} + GetParam().Expected);
}

// In the listing only the two zip links count: the parent link and the .txt link are skipped, and
// the %20 in the href comes out as a space; lower-case tags and an href without its closing quote
// yield nothing.
INSTANTIATE_TEST_SUITE_P(
    HttpResponse, HttpResponseListingTest,
    ::testing::Values(
        TListingCase{"ServerListing",
                     "<PRE><A HREF=\"/Korvalen/\">[To Parent Directory]</A><br>"
                     "<A HREF=\"/Korvalen/QVX/QVX%20Import%20Template.zip\">QVX Import Template.zip</A><br>"
                     "<A HREF=\"/Korvalen/QVX/lees.txt\">lees.txt</A><br>"
                     "<A HREF=\"/Korvalen/QVX/Oud.zip\">Oud.zip</A></PRE>",
                     {"QVX Import Template.zip", "Oud.zip"}},
        TListingCase{"LowerCaseTags",
                     "<a href=\"/Korvalen/QVX/Template.zip\">Template.zip</a>", {}},
        TListingCase{"NoLinks", "<html><body>leeg</body></html>", {}},
        TListingCase{"LinkWithoutClosingQuote", "<A HREF=\"/a.zip", {}}),
    [](const ::testing::TestParamInfo<TListingCase> &info) { return std::string(info.param.Name); });

// GetFileList fetches the page and collects the zip names from it; a path the server was not given
// makes it throw.
TEST_F(HttpResponseTest, FileListComesFromTheListingPage)
{
    FServer.Ok(QStringLiteral("QVX/"),
               "<A HREF=\"/QVX/Een.zip\">Een.zip</A> <A HREF=\"/QVX/Twee%20b.zip\">Twee b.zip</A>");
    QStringList names;
    FModule.GetFileList(FServer.Url(QStringLiteral("QVX/")), names);
    EXPECT_EQ(names, QStringList({"Een.zip", "Twee b.zip"}));
    EXPECT_THROW(FModule.GetFileList(FServer.Url(QStringLiteral("ontbreekt/")), names), EKorvalenError);
}

// Any method, header lines set once each, a body; a sink gets the body of a 2xx reply as it comes
// and never an error page.
TEST_F(HttpResponseTest, SendCarriesMethodHeadersAndBodyAndStreamsOnlyGoodReplies)
{
    // 3 * 1024 * 1024 + 17 = 3145745 bytes, which must reach the sink whole.
    const QByteArray big(3 * 1024 * 1024 + 17, 'k');
    FServer.Ok(QStringLiteral("groot?x=1"), big);
    FServer.Answer(QStringLiteral("fout"), 500, "Internal Server Error", "<html>stuk</html>");

    THttpRequest request;
    request.Method = "POST";
    request.Url = FServer.Url(QStringLiteral("groot?x=1"));
    request.SetHeader("Content-Type", "application/json; charset=utf-8");
    request.SetHeader("X-Test", "een");
    // A second SetHeader whose name differs only in case replaces the first: the server sees one
    // X-Test with value "twee", so names are compared without case.
    request.SetHeader("x-test", "twee");
    request.Body = R"({"a":"b\"c"})";
    QBuffer sink;
    // With a sink given, Send returns an empty result because the body went to the sink.
    EXPECT_TRUE(FModule.Send(request, &sink).isEmpty()) << "the body went to the sink";
    EXPECT_EQ(sink.data(), big);
    ASSERT_EQ(FServer.Received.size(), 1);
    const auto &received = FServer.Received[0];
    EXPECT_EQ(received.Method, "POST");
    // The path the server saw includes the query string.
    EXPECT_EQ(received.Path, QStringLiteral("groot?x=1"));
    EXPECT_EQ(received.Body, request.Body);
    EXPECT_EQ(received.Header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(received.HeaderCount("X-Test"), 1);
    EXPECT_EQ(received.Header("X-Test"), "twee");

    QBuffer nothing;
    request.Method = "GET";
    request.Body.clear();
    request.Url = FServer.Url(QStringLiteral("fout"));
    // A 500 reply throws and the sink gets none of the error page.
    EXPECT_THROW(FModule.Send(request, &nothing), EKorvalenError);
    EXPECT_TRUE(nothing.data().isEmpty());

    // Saved to a file: nothing at all when the reply fails.
    const QString target = FDir.filePath(QStringLiteral("fout.zip"));
    // SaveResponse on a failing reply leaves the directory empty, hidden files included, so no
    // temporary or partial file remains.
    EXPECT_THROW(FModule.SaveResponse(request, target), EKorvalenError);
    EXPECT_TRUE(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// With a proxy every request goes to the proxy, which is asked for the whole address.
TEST_F(HttpResponseTest, RequestsGoThroughTheProxyGiven)
{
    // The server registers the whole address as the path, since a proxy is sent the full URL in
    // the request line.
    FServer.Ok(QStringLiteral("http://zorv.invalid/pad"), "via de proxy");
    TProxy proxy;
    proxy.Server = QStringLiteral("127.0.0.1");
    // The proxy is the loopback server itself, on the port taken from its base address.
    proxy.Port = QUrl(FServer.BaseUrl()).port();
    FModule.SetProxy(proxy);
    EXPECT_EQ(FModule.GetResponseString(QStringLiteral("http://zorv.invalid/pad")), QStringLiteral("via de proxy"));
    ASSERT_EQ(FServer.Received.size(), 1);
    // The Host header keeps the original host; a .invalid name never resolves, so reaching the
    // server at all shows the proxy was used.
    EXPECT_EQ(FServer.Received[0].Header("Host"), "zorv.invalid");

    // A default TProxy turns the proxy off, so the next request goes straight to the server.
    FModule.SetProxy(TProxy());
    FServer.Ok(QStringLiteral("direct"), "zonder proxy");
    EXPECT_EQ(FModule.GetResponseString(FServer.Url(QStringLiteral("direct"))), QStringLiteral("zonder proxy"));
}

// The module refuses a self-signed certificate on both entry points; Served staying 0 shows no
// request got through.
TEST_F(HttpResponseTest, CertificateNobodyVouchesForIsRefused)
{
    // Without TLS support in Qt there is nothing to check, so the test is skipped, not failed.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS in this Qt";
    TSelfSignedHttpsServer server;
    ASSERT_TRUE(server.Ready());
    const QString url = QStringLiteral("https://127.0.0.1:%1/sjabloon.zip").arg(server.serverPort());

    EXPECT_THROW(FModule.GetResponseString(url), EKorvalenError);
    EXPECT_FALSE(FModule.DownloadFile(url, FDir.filePath(QStringLiteral("sjabloon.zip"))));
    EXPECT_EQ(FUi.Count(QStringLiteral("error")), 1);
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("sjabloon.zip"))));
    EXPECT_EQ(server.Served, 0);

    // The server itself works: a client that skips the check is answered. The server runs on
    // this thread, so the client waits in an event loop rather than blocking.
    QSslSocket careless;
    // Turning off peer verification lets this socket accept the self-signed certificate the module
    // refused.
    careless.setPeerVerifyMode(QSslSocket::VerifyNone);
    QEventLoop loop;
    // The request is written only once the handshake is done; writing earlier would go out before
    // encryption is set up.
    QObject::connect(&careless, &QSslSocket::encrypted, [&careless] {
        careless.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    });
    // The first bytes of a reply end the wait; the timer below ends it if none come.
    QObject::connect(&careless, &QSslSocket::readyRead, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a guard, not a speed check
    careless.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
    loop.exec();
    // The reply ends with the body the server serves, and Served counts this one request.
    EXPECT_TRUE(careless.readAll().endsWith("geheim!"));
    EXPECT_EQ(server.Served, 1);
}

} // namespace
