#pragma once

#include "SessionLimits.h"

#include <CodePage.h>
#include <Event.h>
#include <FrameSplitter.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>

class QTcpSocket;
class TJsonWriter;
struct TUserAccount;

// One client connection. It cuts the byte stream into frames, decodes the
// code page and the envelope, and hands each message on; it writes messages
// back as envelopes in the code page, each followed by a 0 byte. It knows
// which account logged in on it but nothing of what messages mean.
class TServerSession : public QObject {
    Q_OBJECT

public:
    TServerSession(QTcpSocket* socket, quint64 id, const TSessionLimits& limits,
                   const QString& codePage, QObject* parent = nullptr);
    ~TServerSession() override;

    quint64 Id() const { return FId; }
    QString Peer() const { return FPeer; }
    // The peer's address without its port.
    QString PeerAddress() const { return FPeerAddress; }
    // "session 3 (127.0.0.1:50000, zhang)" for log lines.
    QString Describe() const;

    // The account logged in on this connection; none before login.
    TUserAccount* User() const { return FUser; }
    void SetUser(TUserAccount* user);
    // Signed on to the room service (10001): receives room announcements.
    bool SignedOn = false;
    int FailedLogins = 0;

    void Send(int protocol, const TJsonWriter& message);
    void SendData(int protocol, const QString& data);

    // Logs a problem with this connection's input (malformed frames, refused
    // commands), up to a limit per connection so a hostile peer cannot
    // flood the log.
    void LogProblem(const QString& text);

    // While suspended (a login being checked off the event loop), the
    // messages that arrive wait, in order, so nothing overtakes the login.
    void Suspend() { FSuspended = true; }
    // Hands the waiting messages on, from the event loop, until the next
    // suspension.
    void Resume();
    bool IsSuspended() const { return FSuspended; }

    // Sends what is queued, then closes. No message is handed on afterwards.
    void Close(const QString& why);
    bool IsClosing() const { return FClosing; }

    // One message: its protocol number and its object's text.
    TEvent<TServerSession&, int, const QString&> OnMessage;
    // The connection is gone; raised once, from the event loop, never from
    // inside a call of this session's own methods.
    TEvent<TServerSession&> OnClosed;

private:
    void ReadBytes();
    void HandleFrame(QByteArrayView bytes);
    void SocketError();
    void Gone();
    void Abort(const QString& why);
    void HandOn(int protocol, const QString& data);
    void DeliverHeld();

    QPointer<QTcpSocket> FSocket;
    quint64 FId;
    QString FPeer;
    QString FPeerAddress;
    TSessionLimits FLimits;
    TCodePage FCodePage;
    TFrameSplitter FSplitter;
    TUserAccount* FUser = nullptr;
    QTimer FLoginTimer;
    QTimer FIdleTimer;
    QTimer FCloseTimer; // a close that the peer does not complete
    bool FClosing = false;
    bool FGone = false;
    QString FCloseReason;
    int FProblems = 0;
    bool FSuspended = false;
    bool FDeliveryPosted = false;
    struct THeldMessage {
        int Protocol;
        QString Data;
    };
    std::deque<THeldMessage> FHeld;
    qint64 FHeldChars = 0;
};
