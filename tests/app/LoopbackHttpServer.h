#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port, answering canned responses by
// path. It runs on the test's own thread: the module's local event loop serves it while a request
// is waiting, exactly as a real server on another machine would be served by the network.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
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

private:
    void Serve(QTcpSocket *socket)
    {
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        FBuffers.remove(socket);
        const QString path = QString::fromLatin1(requestLine.value(1)).mid(1); // without the "/"
        Requests << path;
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
