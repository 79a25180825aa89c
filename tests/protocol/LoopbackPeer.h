#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// The server's side of a connection, on 127.0.0.1: accepts one client,
// records every byte it sends and cuts them into frames at each 0 byte.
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
    bool HasClient() const {
        return !FClient.isNull() && FClient->state() == QAbstractSocket::ConnectedState;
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
    QTcpServer FServer;
    QPointer<QTcpSocket> FClient;
    QByteArray FReceived;
    QByteArray FPartial;
    QList<QByteArray> FFrames;
};
