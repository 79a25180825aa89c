#pragma once

#include <CodePage.h>
#include <FrameSplitter.h>
#include <JsonWriter.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <optional>

// A bare connection to the server that sends any bytes and records every
// message it gets back, for what the client object cannot send (hostile
// bytes) or does not yet receive.
class TRawPeer : public QObject {
public:
    struct TMessage {
        int Protocol = 0;
        QString Data;
        bool Taken = false;
    };

    // from: the local address to connect from (another 127.x.y.z address
    // looks like another machine to the server); none: any.
    explicit TRawPeer(quint16 port, const QHostAddress& from = QHostAddress());

    bool WaitConnected();
    bool IsClosed() const { return FClosed; }
    bool WaitClosed(int timeoutMs = 5000);

    void SendBytes(const QByteArray& bytes);
    // One frame: the text in GBK and a 0 byte.
    void SendText(const QString& text);
    void Send(int protocol, const TJsonWriter& message);

    // Sends 10018 and returns the answer's errorid, -1 without an answer.
    int Login(const QString& userId, const QString& password);

    // The first message of this number not taken yet; waits for it.
    std::optional<QString> Take(int protocol, int timeoutMs = 5000);
    // Messages of this number received so far, taken or not.
    int Count(int protocol) const;
    const QList<TMessage>& Messages() const { return FMessages; }

private:
    QTcpSocket FSocket;
    TFrameSplitter FSplitter;
    TCodePage FCodePage{QStringLiteral("GBK")};
    QList<TMessage> FMessages;
    bool FClosed = false;
};

// Reads one member of a message object's text.
QString S(const QString& data, const char* key);
qint64 I(const QString& data, const char* key);
bool B(const QString& data, const char* key);
