#pragma once
// The HTTP data module: the requests of the program's few web needs (the update descriptor, the
// QVX template download, the mapping service). Requests are synchronous from the caller's view:
// each one runs a local event loop that ignores user input until the reply is complete, so the
// windows repaint but cannot start a second action meanwhile.
//
// Only http and https addresses are fetched; TLS certificates are verified; redirects are
// followed unless they lead from https to http. Nothing is retried. A reply whose HTTP status
// is not 2xx is a failure: its body is an error page, never the resource asked for.

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QIODevice;
struct TProxy;

// One request: the method, the address, header lines (set once each, in this order) and a body.
struct THttpRequest
{
    QByteArray Method = "GET";
    QString Url;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    // The header of that name (any case) gets this value: replaced when it is there already.
    void SetHeader(const QByteArray &name, const QByteArray &value)
    {
        for (auto &header : Headers)
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                header.second = value;
                return;
            }
        Headers.append(qMakePair(name, value));
    }
};

class TModHttpResponse : public QObject
{
    Q_OBJECT
public:
    // Without data for this long a request is given up (connecting, waiting for the answer, or
    // between two pieces of a slow download).
    static constexpr int DefaultTimeoutMs = 60000;

    explicit TModHttpResponse(QObject *parent = nullptr);

    int Timeout() const { return FTimeoutMs; }
    void SetTimeout(int milliseconds) { FTimeoutMs = milliseconds; }
    // A reply larger than this many bytes is given up as soon as that shows (0: no limit), so a
    // server cannot fill the memory with what it sends.
    qint64 MaxBytes() const { return FMaxBytes; }
    void SetMaxBytes(qint64 bytes) { FMaxBytes = bytes; }

    // GET _url and write the body to _memstr (opened for writing when it is closed). Does nothing
    // when _url is empty or _memstr is null. Throws EKorvalenError on any failure.
    void GetResponse(const QString &_url, QIODevice *_memstr);
    // The body of a GET as text, decoded as UTF-8. Throws EKorvalenError on any failure.
    QString GetResponseString(const QString &_url);
    // GET _url and save the body as _filename (written beside it and renamed into place, so a
    // failure leaves any file already there untouched). On failure the error's text is shown
    // through the error box and the result is false.
    bool DownloadFile(const QString &_url, const QString &_filename);
    // Adds to _sl the names of the zip files that a web server's directory listing at _url links
    // to. Throws EKorvalenError when the page cannot be fetched.
    void GetFileList(const QString &_url, QStringList &_sl);

    // The link scan of GetFileList on a page already fetched. Only upper-case "A HREF" tags with
    // a link starting at "/" are seen; "%20" in a name becomes a blank.
    static void AddZipLinks(const QString &page, QStringList &_sl);

    // The body of a GET; throws EKorvalenError on any failure.
    QByteArray Get(const QString &url);

    // Sends the request and returns the body of its 2xx reply; throws EKorvalenError on any
    // failure. With a sink the body is written there piece by piece as it arrives (and not
    // returned), so a large file never sits in memory whole; the body of a failed reply never
    // reaches the sink.
    QByteArray Send(const THttpRequest &request, QIODevice *sink = nullptr);

    // Send with the body streamed into _filename: written to a temporary file beside it and
    // renamed into place only when the whole reply has arrived, so a failure leaves no file (and
    // any file already there untouched). Throws EKorvalenError on any failure.
    void SaveResponse(const THttpRequest &request, const QString &_filename);

    // The proxy of every request from now on: an HTTP proxy at the server and port (port 0:
    // 80); an empty server means none.
    void SetProxy(const TProxy &proxy);

private:
    QNetworkAccessManager FClient;
    int FTimeoutMs = DefaultTimeoutMs;
    qint64 FMaxBytes = 0;
};
