#include "HttpResponseModule.h"

#include "GeneralFunctions.h"
#include "KorvalenConstantsAndTypes.h"
#include "KorvalenError.h"
#include "SafeSave.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#ifndef QT_NO_SSL
#include <QSslConfiguration>
#include <QSslSocket>
#endif

namespace {

// The address as shown in messages: never with a user name or password in it.
QString DisplayUrl(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

EKorvalenError FetchError(const QUrl &url, const QString &reason)
{
    return EKorvalenError(QStringLiteral("Ophalen van '%1' is mislukt: %2").arg(DisplayUrl(url), reason));
}

// The body as it arrives, into a safe save: a write that fails ends the transfer with its reason.
class TSafeSaveDevice : public QIODevice
{
public:
    explicit TSafeSaveDevice(TSafeSave &file) : FFile(file) { open(QIODevice::WriteOnly); }
    // Why the file could not take the body; empty while it could.
    QString Failure() const { return FFailure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        try {
            FFile.Write(data, size);
            return size;
        } catch (const EKorvalenError &e) {
            FFailure = e.Message();
            setErrorString(FFailure);
            return -1;
        }
    }

private:
    TSafeSave &FFile;
    QString FFailure;
};

} // namespace

TModHttpResponse::TModHttpResponse(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ModHttpResponse"));
}

QByteArray TModHttpResponse::Get(const QString &url)
{
    THttpRequest request;
    request.Url = url;
    return Send(request);
}

void TModHttpResponse::SetProxy(const TProxy &proxy)
{
    if (proxy.Server.trimmed().isEmpty())
        FClient.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        FClient.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.Server.trimmed(),
                                       quint16(proxy.Port > 0 && proxy.Port <= 65535 ? proxy.Port : 80)));
}

QByteArray TModHttpResponse::Send(const THttpRequest &call, QIODevice *sink)
{
    const QUrl address(call.Url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw EKorvalenError(QStringLiteral("Ongeldig webadres: '%1'").arg(call.Url));

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A cached copy could hide a newer descriptor or template on the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Set, never added: a header named twice is sent once, with its last value.
    for (const auto &header : call.Headers)
        request.setRawHeader(header.first, header.second);
#ifndef QT_NO_SSL
    if (QSslSocket::supportsSsl()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(ssl);
    }
#endif

    if (sink && !sink->isOpen() && !sink->open(QIODevice::WriteOnly))
        throw EKorvalenError(QStringLiteral("Kan het antwoord van '%1' niet opslaan: %2")
                                 .arg(DisplayUrl(address), sink->errorString()));

    QNetworkReply *reply = nullptr;
    if (call.Method == "GET")
        reply = FClient.get(request);
    else if (call.Method == "POST")
        reply = FClient.post(request, call.Body);
    else
        reply = FClient.sendCustomRequest(request, call.Method, call.Body);

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(FTimeoutMs);
    bool timedOut = false;
    QString sinkError;
    connect(&idle, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    // Any sign of life restarts the clock, so a large download on a slow line is not cut off.
    connect(reply, &QNetworkReply::metaDataChanged, &idle, QOverload<>::of(&QTimer::start));
    connect(reply, &QNetworkReply::downloadProgress, &idle, QOverload<>::of(&QTimer::start));
    connect(reply, &QNetworkReply::uploadProgress, &idle, QOverload<>::of(&QTimer::start));
    if (sink) {
        // Only the body of a 2xx answer is the resource; an error page stays in the reply and
        // is dropped with it.
        connect(reply, &QNetworkReply::readyRead, reply, [&] {
            const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (code < 200 || code > 299 || !sinkError.isEmpty())
                return;
            const QByteArray piece = reply->readAll();
            if (sink->write(piece) != piece.size()) {
                sinkError = sink->errorString();
                reply->abort();
            }
        });
    }
    bool tooLarge = false;
    if (FMaxBytes > 0)
        connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
            if (!tooLarge && (received > FMaxBytes || total > FMaxBytes)) {
                tooLarge = true;
                reply->abort();
            }
        });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    // An aborted reply is closed and has nothing left to read.
    QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    if (sink && sinkError.isEmpty() && code >= 200 && code <= 299 && !body.isEmpty()) {
        if (sink->write(body) != body.size())
            sinkError = sink->errorString();
        body.clear();
    }
    const QString statusText =
        QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QUrl finalUrl = reply->url();
    // Not inside a slot of the reply, so it may go now; a batch run may not return to an event
    // loop that would free it later.
    delete reply;

    if (!sinkError.isEmpty())
        throw EKorvalenError(QStringLiteral("Kan het antwoord van '%1' niet opslaan: %2")
                                 .arg(DisplayUrl(address), sinkError));
    if (tooLarge)
        throw FetchError(address, QStringLiteral("het antwoord is groter dan %1 MB")
                                      .arg(QString::number(double(FMaxBytes) / (1024 * 1024), 'g', 4)));
    if (timedOut) {
        const int seconds = (FTimeoutMs + 999) / 1000;
        throw FetchError(address, QStringLiteral("geen antwoord binnen %1 %2")
                                      .arg(seconds)
                                      .arg(seconds == 1 ? QStringLiteral("seconde")
                                                        : QStringLiteral("seconden")));
    }
    const QString statusReason =
        QStringLiteral("HTTP-status %1 %2").arg(code).arg(statusText).trimmed();
    // A 3xx that is still the final answer is a redirect not followed (to plain http, or too
    // many): the network error says why, the status would not.
    if (code != 0 && (code < 200 || code > 399))
        throw FetchError(finalUrl, statusReason);
    if (error != QNetworkReply::NoError)
        throw FetchError(address, errorText);
    if (code < 200 || code > 299)
        throw FetchError(finalUrl, code == 0 ? QStringLiteral("geen HTTP-antwoord") : statusReason);
    return sink ? QByteArray() : body;
}

void TModHttpResponse::GetResponse(const QString &_url, QIODevice *_memstr)
{
    if (_url.isEmpty() || !_memstr)
        return;
    const QByteArray body = Get(_url);
    if (!_memstr->isOpen() && !_memstr->open(QIODevice::WriteOnly))
        throw EKorvalenError(QStringLiteral("Kan het antwoord van '%1' niet opslaan: %2")
                                 .arg(_url, _memstr->errorString()));
    if (_memstr->write(body) != body.size())
        throw EKorvalenError(QStringLiteral("Kan het antwoord van '%1' niet opslaan: %2")
                                 .arg(_url, _memstr->errorString()));
}

QString TModHttpResponse::GetResponseString(const QString &_url)
{
    return QString::fromUtf8(Get(_url));
}

void TModHttpResponse::SaveResponse(const THttpRequest &request, const QString &_filename)
{
    // Streamed into a temporary file beside the target, which takes the target's name only when
    // the whole body is there and on the disk.
    TSafeSave file(_filename);
    TSafeSaveDevice device(file);
    try {
        Send(request, &device);
    } catch (const EKorvalenError &) {
        // A file that could not be saved is the message, not the transfer it ended.
        if (!device.Failure().isEmpty())
            throw EKorvalenError(device.Failure());
        throw;
    }
    file.Commit();
}

bool TModHttpResponse::DownloadFile(const QString &_url, const QString &_filename)
{
    try {
        THttpRequest request;
        request.Url = _url;
        SaveResponse(request, _filename);
        return true;
    } catch (const EKorvalenError &e) {
        ShowError(e.Message());
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TModHttpResponse::GetFileList(const QString &_url, QStringList &_sl)
{
    AddZipLinks(GetResponseString(_url), _sl);
}

void TModHttpResponse::AddZipLinks(const QString &page, QStringList &_sl)
{
    static const QString tag = QStringLiteral("A HREF=\"");
    static const QString rootLink = QStringLiteral("A HREF=\"/");
    QString text = page;
    while (text.contains(rootLink)) {
        // The first tag may be one whose link does not start at "/"; its first character is
        // dropped all the same, as the listing format this serves never has such links.
        const int start = text.indexOf(tag);
        text = text.mid(start + tag.size() + 1);
        const int end = text.indexOf(QStringLiteral("\">"));
        const QString link = end < 0 ? QString() : text.left(end);
        if (!link.contains(QStringLiteral(".zip")))
            continue;
        QString name = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
        name.replace(QStringLiteral("%20"), QStringLiteral(" "));
        _sl << name;
    }
}
