/*
 * Accepts loopback connections, gathers each socket's bytes until the blank line that ends a
 * request head, counts the request by its path and then either answers it from one folder or parks
 * its socket. Listen() has to succeed before Url() gives a usable address. Parked sockets stay
 * open until Release() sends their page in two halves, so a test decides when such a load can
 * finish.
 */
#include "HttpPeer.h"

#include <QFile>
#include <QTimer>

THttpPeer::THttpPeer(const QString& folder, QObject* parent) : QObject(parent), FFolder(folder) {
    connect(&FServer, &QTcpServer::newConnection, this, &THttpPeer::OnConnection);
}

bool THttpPeer::Listen() {
    // Port 0 lets the system pick a free port, which Url() reads back from the server.
    return FServer.listen(QHostAddress::LocalHost, 0);
}

QUrl THttpPeer::Url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path));
}

void THttpPeer::OnConnection() {
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffers are keyed by address, and a later socket may get the same one, so the
            // entry goes with the connection.
            FBuffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void THttpPeer::OnReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = FBuffers[socket];
    buffer += socket->readAll();
    // A request head may arrive in pieces; the part so far stays buffered until the next
    // readyRead.
    if (!buffer.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    const QString path =
        requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    FRequests[path] += 1;
    if (path.startsWith(QLatin1String("/slow")))
        FHeld.append(socket);
    else
        Answer(socket, path);
}

void THttpPeer::Release() {
    const auto held = FHeld;
    FHeld.clear();
    for (const QPointer<QTcpSocket>& socket : held) {
        if (!socket)
            continue;
        // A page big enough that the engine reports progress in between.
        QByteArray body = "<html><head><title>slow</title></head><body>";
        body += QByteArray("<p>filler</p>").repeated(2000);
        body += "</body></html>";
        socket->write(
            "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n");
        socket->write(body.left(body.size() / 2));
        const QByteArray rest = body.mid(body.size() / 2);
        // With the socket as context, the timer's call is dropped if the socket is destroyed
        // within the 50 ms.
        QTimer::singleShot(50, socket, [socket, rest] {
            socket->write(rest);
            socket->disconnectFromHost();
        });
    }
}

void THttpPeer::Answer(QTcpSocket* socket, const QString& path) {
    // The query is no part of the file name: "/second.html?refresh" opens second.html, though it
    // is counted with its query.
    const QString name = QUrl(path).path().mid(1);
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name.contains(QLatin1Char('/'))) {
        Send(socket, 404, "text/plain", "not found");
        return;
    }
    QFile file(FFolder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        Send(socket, 404, "text/plain", "not found");
        return;
    }
    Send(socket, 200, "text/html; charset=utf-8", file.readAll());
}

void THttpPeer::Send(QTcpSocket* socket, int status, const QByteArray& type,
                     const QByteArray& body) {
    socket->write("HTTP/1.0 " + QByteArray::number(status) +
                  (status == 200 ? " OK" : " Not Found") + "\r\nContent-Type: " + type +
                  "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}
