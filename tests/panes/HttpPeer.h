#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.0 server on 127.0.0.1 for picture fetches: answers each
// path with the response set for it (404 otherwise) and records every
// request and connection.
class THttpPeer : public QObject {
public:
    THttpPeer() {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = FServer.nextPendingConnection()) {
                ++FConnections;
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    QByteArray& buffer = FBuffers[s];
                    buffer += s->readAll();
                    const qsizetype end = buffer.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
                    const QByteArray path = first.value(1);
                    FBuffers.remove(s);
                    FRequests.append(path);
                    s->write(FResponses.value(path, Response(404, "text/plain", "missing")));
                    s->disconnectFromHost();
                });
            }
        });
    }

    static QByteArray Response(int status, const QByteArray& type, const QByteArray& body,
                               const QByteArray& extraHeaders = {}) {
        return "HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
               "\r\n" + body;
    }
    void Set(const QByteArray& path, const QByteArray& response) { FResponses[path] = response; }

    quint16 Port() const { return FServer.serverPort(); }
    QString Root() const { return QStringLiteral("http://127.0.0.1:%1/").arg(Port()); }
    int Connections() const { return FConnections; }
    const QList<QByteArray>& Requests() const { return FRequests; }

private:
    QTcpServer FServer;
    QHash<QByteArray, QByteArray> FResponses;
    QHash<QTcpSocket*, QByteArray> FBuffers;
    QList<QByteArray> FRequests;
    int FConnections = 0;
};
