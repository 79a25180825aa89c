#pragma once

#include "Event.h"
#include "FrameSplitter.h"

#include <CodePage.h>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>

class QTcpSocket;
class TSecureLink;
struct TLinkSecurity;
enum class TLinkFailure;

// One queued frame: the text of a message without its 0 terminator.
struct TDataObject {
    QString Data;
};

// The client's only TCP connection to the central server. A frame is the
// message text in the code page followed by one 0 byte, both ways. Outgoing
// frames wait in a queue that a paced pump empties (at most one frame every
// 100 ms); frames queued while disconnected wait for the connection and are
// dropped by a disconnect or ClearAllData. Incoming bytes are cut at every 0
// byte; complete frames reach OnReceiveDataSuccessEvent on this object's
// thread, in order. The transport knows nothing of JSON. The link may be
// encrypted (TLS, see TLinkSecurity); frames, pacing and events are the same.
class TZelClient : public QObject {
    Q_OBJECT

public:
    static constexpr int SendIntervalMs = 100;

    explicit TZelClient(QObject* parent = nullptr);
    ~TZelClient() override;

    void Connect();
    void DisConnect();
    void ClearAllData();
    void SendData(const QString& Str);

    QString Host() const { return FHost; }
    void SetHost(const QString& host) { FHost = host; }
    int Port() const { return FPort; }
    void SetPort(int port) { FPort = port; }
    bool Connected() const { return FConnected; }
    // Which connection this is: every Connect starts a new one with a
    // higher number (0 before the first). Answers that belong to one
    // connection tell it from the next this way.
    quint64 LinkNumber() const { return FLinkNumber; }

    void SetCodePage(const QString& name);
    QString CodePageName() const { return FCodePage.Name(); }
    void SetMaxFrameBytes(qint64 bytes) { FSplitter.SetMaxFrameBytes(bytes); }

    // The bytes of one frame on the wire: the text in the code page and a 0.
    static QByteArray EncodeFrame(TCodePage& codePage, QStringView text);

    // The encryption of the next connection; plain TCP until this is set.
    void SetLinkSecurity(const TLinkSecurity& security);
    // The current connection is encrypted and its certificate was accepted.
    bool Encrypted() const;

    // For diagnostics and tests.
    int PendingSendCount() const { return static_cast<int>(FSendDataList.size()); }
    // Bytes of frames already taken from the queue that the socket still holds.
    qint64 UnsentBytes() const;
    const TFrameSplitter& Splitter() const { return FSplitter; }

    // Raised with false on a socket error (refused, unreachable, timed out...).
    TEvent<TZelClient*, bool> OnConnectEvent;
    // One complete frame.
    TEvent<TZelClient*, const QString&> OnReceiveDataSuccessEvent;
    // The peer closed the connection.
    TEvent<TZelClient*> OnDisConnectEvent;
    // A delivery handler failed; the frames left are delivered later.
    TEvent<TZelClient*> OnReceiveDataErrorEvent;
    // An encrypted connection was refused (certificate) or could not be set
    // up (handshake). The socket and the outgoing queue are already gone,
    // nothing went out unencrypted; OnConnectEvent(false) follows. The text
    // is a diagnostic for the log.
    TEvent<TZelClient*, TLinkFailure, const QString&> OnLinkFailureEvent;

private:
    friend class TSecureLink;

    void CreateSocket();
    void FreeSocket(); // drops the socket and the outgoing queue
    void DropSocket(); // drops the socket only
    void SocketConnect();
    void SocketDisconnect();
    void SocketError();
    void SocketRead();
    void SendPendingData();
    void ScheduleSend();
    void DrainReceiveList();
    void QueueFrame(QByteArrayView bytes);

    QString FHost;
    int FPort = 0;
    bool FConnected = false;
    quint64 FLinkNumber = 0;
    QPointer<QTcpSocket> FSocketClient;
    std::deque<TDataObject> FSendDataList;
    std::deque<TDataObject> FReceiveDataList;
    TFrameSplitter FSplitter;
    TCodePage FCodePage;
    QTimer FSendTimer;       // the pump: fires when the next frame may leave
    QElapsedTimer FLastSend; // when the last frame left
    bool FDrainPosted = false;
    bool FDraining = false;
    std::unique_ptr<TSecureLink> FSecure;
};
