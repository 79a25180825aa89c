#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

// Accepts plain connections, or encrypted ones once a certificate is given.
class TLoopbackListener : public QTcpServer {
public:
    void ServeTls(const QSslCertificate& certificate, const QSslKey& key) {
        FCertificate = certificate;
        FKey = key;
    }
    bool Tls() const { return !FCertificate.isNull(); }

protected:
    void incomingConnection(qintptr descriptor) override {
        if (!Tls()) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(FCertificate);
        socket->setPrivateKey(FKey);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate FCertificate;
    QSslKey FKey;
};

// The server's side of a connection, on 127.0.0.1: accepts one client,
// records every byte it sends and cuts them into frames at each 0 byte.
// With ServeTls, the same over TLS (the bytes are the decrypted ones).
class TLoopbackPeer : public QObject {
public:
    TLoopbackPeer() {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = FServer.nextPendingConnection()) {
                FClient = s;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    const QByteArray bytes = s->readAll();
                    FReceived += bytes;
                    for (char c : bytes) {
                        if (c == 0) {
                            FFrames.append(FPartial);
                            FPartial.clear();
                        } else {
                            FPartial.append(c);
                        }
                    }
                });
            }
        });
    }

    quint16 Port() const { return FServer.serverPort(); }
    void ServeTls(const QSslCertificate& certificate, const QSslKey& key) {
        FServer.ServeTls(certificate, key);
    }
    bool HasClient() const {
        if (FClient.isNull() || FClient->state() != QAbstractSocket::ConnectedState)
            return false;
        const auto* ssl = qobject_cast<const QSslSocket*>(FClient.data());
        return !ssl || ssl->isEncrypted();
    }
    QTcpSocket* Client() const { return FClient.data(); }

    // Writes raw bytes to the client and pushes them onto the wire.
    void Send(const QByteArray& bytes) {
        FClient->write(bytes);
        FClient->flush();
    }
    // Sends one frame: the bytes and a 0 byte.
    void SendFrame(const QByteArray& bytes) { Send(bytes + QByteArray(1, '\0')); }
    void CloseClient() {
        if (FClient)
            FClient->disconnectFromHost();
    }

    const QList<QByteArray>& Frames() const { return FFrames; }
    const QByteArray& Received() const { return FReceived; }
    void Clear() {
        FFrames.clear();
        FReceived.clear();
    }

private:
    TLoopbackListener FServer;
    QPointer<QTcpSocket> FClient;
    QByteArray FReceived;
    QByteArray FPartial;
    QList<QByteArray> FFrames;
};
