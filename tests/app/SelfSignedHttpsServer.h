/*
 * Serves a fixed HTTP 200 reply over TLS on a loopback port chosen at construction, with a
 * certificate and RSA key read from one PEM file beside the test sources. The constructor loads
 * both from the same bytes and starts listening. Ready tells whether all of that worked, so a test
 * should check it before connecting. Each accepted connection becomes a QSslSocket that does the
 * server handshake, then counts the request and answers it once its headers have ended.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

// An https server on 127.0.0.1 whose certificate nobody vouches for (tests/data/tls, made for
// these tests only). It answers 200 to whoever completes the handshake.
class TSelfSignedHttpsServer : public QTcpServer
{
public:
    TSelfSignedHttpsServer()
    {
        // The path is built from this header's own location, so the file is found whatever the
        // working directory of the test run.
        QFile pem(QDir(QFileInfo(QStringLiteral(__FILE__)).absolutePath())
                      .filePath(QStringLiteral("../data/tls/loopback-selfsigned.pem")));
        if (pem.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = pem.readAll();
            FCertificate = QSslCertificate(bytes, QSsl::Pem);
            FKey = QSslKey(bytes, QSsl::Rsa, QSsl::Pem);
        }
        // Port 0 lets the system pick a free port; serverPort() reports it.
        listen(QHostAddress::LocalHost, 0);
    }
    bool Ready() const { return isListening() && !FCertificate.isNull() && !FKey.isNull(); }
    // Counts requests whose headers were complete, so a test can tell a finished handshake from a
    // refused one.
    int Served = 0;

protected:
    void incomingConnection(qintptr handle) override
    {
        // Parented to the server, so each socket is deleted with it at the latest.
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(handle);
        socket->setLocalCertificate(FCertificate);
        socket->setPrivateKey(FKey);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            ++Served;
            // Content-Length 7 is the byte length of "geheim!".
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\ngeheim!");
            socket->disconnectFromHost();
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate FCertificate;
    QSslKey FKey;
};
