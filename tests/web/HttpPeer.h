#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A small HTTP/1.0 server on the loopback for the page tests: serves the
// files of one folder and holds every request whose path starts with
// "/slow" until the test releases it, so a load can be kept in progress as
// long as the test needs. One request per connection.
class THttpPeer : public QObject {
    Q_OBJECT
public:
    explicit THttpPeer(const QString& folder, QObject* parent = nullptr);

    bool Listen();
    QUrl Url(const QString& path) const;

    // Requests seen, by path (query included).
    int Requests(const QString& path) const { return FRequests.value(path); }
    // Requests of "/slow..." waiting for Release().
    int Held() const { return FHeld.size(); }
    // Answers the held requests with the first half of their page now and
    // the rest after a moment.
    void Release();

private:
    void OnConnection();
    void OnReadyRead(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const QString& path);
    static void Send(QTcpSocket* socket, int status, const QByteArray& type,
                     const QByteArray& body);

    QTcpServer FServer;
    QDir FFolder;
    QHash<QString, int> FRequests;
    QList<QPointer<QTcpSocket>> FHeld;
    QHash<QTcpSocket*, QByteArray> FBuffers;
};
