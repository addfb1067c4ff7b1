#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port, answering canned responses by
// path. It runs on the test's own thread: the module's local event loop serves it while a request
// is waiting, exactly as a real server on another machine would be served by the network.
//
// Every request is kept whole (method, path, header lines, body) in Received, and its path in
// Requests.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

class TLoopbackHttpServer : public QObject
{
public:
    struct TResponse
    {
        int Status = 200;
        QByteArray Reason = "OK";
        QByteArray Body;
        QByteArray ExtraHeaders; // "Name: value\r\n" lines
        bool Silent = false;     // accept the request and never answer
    };

    struct TRequest
    {
        QByteArray Method;
        QString Path; // without the leading "/", query included; the whole address when asked as a proxy
        QList<QPair<QByteArray, QByteArray>> Headers;
        QByteArray Body;

        // The value of the first header line of that name (any case); empty when there is none.
        QByteArray Header(const QByteArray &name) const
        {
            for (const auto &header : Headers)
                if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                    return header.second;
            return QByteArray();
        }
        // How many header lines of that name (any case) the request had.
        int HeaderCount(const QByteArray &name) const
        {
            int count = 0;
            for (const auto &header : Headers)
                if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                    ++count;
            return count;
        }
    };

    TLoopbackHttpServer()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            }
        });
    }

    bool Listening() const { return FServer.isListening(); }
    // "http://127.0.0.1:<port>/"
    QString BaseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort());
    }
    QString Url(const QString &path) const { return BaseUrl() + path; }

    void Answer(const QString &path, int status, const QByteArray &reason, const QByteArray &body,
                const QByteArray &extraHeaders = QByteArray())
    {
        FResponses[path] = TResponse{status, reason, body, extraHeaders, false};
    }
    void Ok(const QString &path, const QByteArray &body) { Answer(path, 200, "OK", body); }
    void NeverAnswer(const QString &path)
    {
        TResponse silent;
        silent.Silent = true;
        FResponses[path] = silent;
    }

    // Answers the paths that have no canned response (a path with its query, without the
    // leading "/"); returns false for a 404.
    std::function<bool(const QString &path, TResponse &response)> Handler;

    // The paths asked for, in order.
    QStringList Requests;
    // The requests themselves, in order.
    QList<TRequest> Received;

private:
    void Serve(QTcpSocket *socket)
    {
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        TRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.Method = requestLine.value(0);
        // A proxy is asked for the whole address ("http://host/path"), a server for the path.
        const QString target = QString::fromLatin1(requestLine.value(1));
        request.Path = target.startsWith(QLatin1String("http")) ? target : target.mid(1);
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.Headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
            if (request.Headers.back().first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = request.Headers.back().second.toLongLong();
        }
        // The body may come in later pieces.
        if (buffer.size() - (headerEnd + 4) < length)
            return;
        request.Body = buffer.mid(headerEnd + 4, length);
        FBuffers.remove(socket);
        const QString path = request.Path;
        Requests << path;
        Received << request;
        const auto found = FResponses.constFind(path);
        TResponse response{404, "Not Found", "<html>niet gevonden</html>", {}, false};
        if (found != FResponses.constEnd()) {
            response = *found;
        } else if (Handler) {
            TResponse handled;
            if (Handler(path, handled))
                response = handled;
        }
        if (response.Silent)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + response.Reason
                           + "\r\nContent-Length: " + QByteArray::number(response.Body.size())
                           + "\r\nConnection: close\r\n" + response.ExtraHeaders + "\r\n"
                           + response.Body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    QMap<QString, TResponse> FResponses;
    QMap<QTcpSocket *, QByteArray> FBuffers;
};
