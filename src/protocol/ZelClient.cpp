#include "ZelClient.h"

#include "LinkSecurity.h"
#include "ProtocolLog.h"
#include "SecureLink.h"

#include <QSslSocket>

TZelClient::TZelClient(QObject* parent)
    : QObject(parent), FSecure(std::make_unique<TSecureLink>(*this)) {
    FSendTimer.setSingleShot(true);
    FSendTimer.setTimerType(Qt::PreciseTimer);
    connect(&FSendTimer, &QTimer::timeout, this, &TZelClient::SendPendingData);
    FSplitter.SetFrameHandler([this](QByteArrayView frame) { QueueFrame(frame); });
    FSplitter.SetOversizeHandler([this](qint64 dropped) {
        qCWarning(lcProtocol) << "dropped an incoming frame of" << dropped
                              << "bytes: longer than the limit of" << FSplitter.MaxFrameBytes();
    });
    CreateSocket();
}

TZelClient::~TZelClient() {
    DisConnect();
    ClearAllData();
}

void TZelClient::SetCodePage(const QString& name) {
    FCodePage = TCodePage(name);
}

void TZelClient::SetLinkSecurity(const TLinkSecurity& security) {
    FSecure->SetSecurity(security);
}

bool TZelClient::Encrypted() const {
    const auto* ssl = qobject_cast<const QSslSocket*>(FSocketClient.data());
    return FConnected && ssl && ssl->isEncrypted();
}

void TZelClient::CreateSocket() {
    if (FSocketClient)
        return;
    QTcpSocket* socket = FSecure->NewSocket(this);
    // Bytes are taken out at every notification; keep Qt's own buffer small
    // so a flood cannot pile up there either.
    socket->setReadBufferSize(1024 * 1024);
    // An encrypted connection counts only once its certificate is accepted
    // (TSecureLink calls SocketConnect then).
    if (!qobject_cast<QSslSocket*>(socket))
        connect(socket, &QTcpSocket::connected, this, &TZelClient::SocketConnect);
    connect(socket, &QTcpSocket::disconnected, this, &TZelClient::SocketDisconnect);
    connect(socket, &QTcpSocket::errorOccurred, this, &TZelClient::SocketError);
    connect(socket, &QTcpSocket::readyRead, this, &TZelClient::SocketRead);
    FSocketClient = socket;
}

void TZelClient::DropSocket() {
    FSecure->Reset();
    if (QTcpSocket* socket = FSocketClient.data()) {
        FSocketClient = nullptr;
        // The socket may be inside one of its own signals: cut it off now and
        // let the event loop destroy it.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

qint64 TZelClient::UnsentBytes() const {
    return FSocketClient ? FSocketClient->bytesToWrite() : 0;
}

void TZelClient::FreeSocket() {
    DropSocket();
    FSendDataList.clear();
}

void TZelClient::Connect() {
    // A socket still busy with an earlier attempt (or a connection this
    // object no longer counts as connected) is replaced, silently: its
    // signals must not reach us while the new attempt runs. Queued frames stay.
    if (FSocketClient && (FSocketClient->state() != QAbstractSocket::UnconnectedState ||
                          !FSecure->Fits(FSocketClient))) {
        FConnected = false;
        DropSocket();
    }
    CreateSocket();
    ++FLinkNumber;
    // A new connection is a new byte stream: a partial frame of the old one
    // must not prefix the first frame of the new one.
    FSplitter.Reset();
    if (FHost.isEmpty() || FPort <= 0 || FPort > 65535) {
        qCWarning(lcProtocol) << "[TZelClient.Connect]"
                              << "no valid server address" << FHost << FPort;
        return;
    }
    FSecure->Open(FSocketClient, FHost, static_cast<quint16>(FPort));
}

void TZelClient::DisConnect() {
    FConnected = false;
    FSendTimer.stop();
    FreeSocket();
}

void TZelClient::ClearAllData() {
    FSendDataList.clear();
    FReceiveDataList.clear();
}

void TZelClient::SendData(const QString& Str) {
    FSendDataList.push_back(TDataObject{Str});
    ScheduleSend();
}

void TZelClient::ScheduleSend() {
    if (!FConnected || FSendDataList.empty() || FSendTimer.isActive())
        return;
    const qint64 since = FLastSend.isValid() ? FLastSend.elapsed() : SendIntervalMs;
    if (since >= SendIntervalMs)
        SendPendingData();
    else
        FSendTimer.start(static_cast<int>(SendIntervalMs - since));
}

void TZelClient::SendPendingData() {
    if (!FConnected || !FSocketClient || FSendDataList.empty())
        return;
    TDataObject record = std::move(FSendDataList.front());
    FSendDataList.pop_front();
    const QByteArray bytes = EncodeFrame(FCodePage, record.Data);
    // QTcpSocket keeps what the kernel does not take at once and sends it in
    // order, so the bytes of two frames never interleave.
    if (FSocketClient->write(bytes) != bytes.size())
        qCWarning(lcProtocol) << "a frame could not be queued on the socket:"
                              << FSocketClient->errorString();
    FLastSend.start();
    if (!FSendDataList.empty())
        FSendTimer.start(SendIntervalMs);
}

QByteArray TZelClient::EncodeFrame(TCodePage& codePage, QStringView text) {
    QByteArray bytes = codePage.Encode(text);
    bytes.append('\0');
    return bytes;
}

void TZelClient::SocketConnect() {
    FConnected = true;
    FLastSend.invalidate();
    ScheduleSend();
}

void TZelClient::SocketDisconnect() {
    if (FSecure->Handshaking()) {
        FSecure->Fail(TLinkFailure::Handshake,
                      QStringLiteral("%1:%2 closed the connection during the TLS handshake")
                          .arg(FHost)
                          .arg(FPort));
        return;
    }
    FConnected = false;
    FSendTimer.stop();
    FreeSocket();
    OnDisConnectEvent(this);
}

void TZelClient::SocketError() {
    QTcpSocket* socket = FSocketClient.data();
    // Qt reports the peer's orderly close as an error and then as a
    // disconnect; only the disconnect counts.
    if (socket && socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    if (FSecure->Handshaking()) {
        FSecure->Fail(TLinkFailure::Handshake,
                      QStringLiteral("%1:%2: %3")
                          .arg(FHost)
                          .arg(FPort)
                          .arg(socket ? socket->errorString() : QString()));
        return;
    }
    qCInfo(lcProtocol) << "socket error:" << (socket ? socket->errorString() : QString());
    FConnected = false;
    FSendTimer.stop();
    OnConnectEvent(this, false);
}

void TZelClient::SocketRead() {
    QTcpSocket* socket = FSocketClient.data();
    if (!socket)
        return;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = socket->read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        FSplitter.Feed(QByteArrayView(chunk, n));
        if (FSocketClient.data() != socket)
            break;
    }
    if (!FReceiveDataList.empty() && !FDrainPosted) {
        FDrainPosted = true;
        QMetaObject::invokeMethod(this, &TZelClient::DrainReceiveList, Qt::QueuedConnection);
    }
}

void TZelClient::QueueFrame(QByteArrayView bytes) {
    FReceiveDataList.push_back(TDataObject{FCodePage.Decode(bytes)});
}

void TZelClient::DrainReceiveList() {
    FDrainPosted = false;
    // A handler that runs a nested event loop must not start a second drain
    // that would deliver later frames before this one's handler returns.
    if (FDraining)
        return;
    FDraining = true;
    bool failed = false;
    while (!FReceiveDataList.empty()) {
        const TDataObject record = std::move(FReceiveDataList.front());
        FReceiveDataList.pop_front();
        try {
            OnReceiveDataSuccessEvent(this, record.Data);
        } catch (const std::exception& e) {
            qCWarning(lcProtocol) << "handling a frame failed:" << e.what();
            failed = true;
        } catch (...) {
            qCWarning(lcProtocol) << "handling a frame failed";
            failed = true;
        }
        if (failed)
            break;
    }
    FDraining = false;
    if (failed)
        OnReceiveDataErrorEvent(this);
    // Frames that are left (after a failure, or queued by a nested event loop)
    // go out with the next posted drain.
    if (!FReceiveDataList.empty() && !FDrainPosted) {
        FDrainPosted = true;
        QMetaObject::invokeMethod(this, &TZelClient::DrainReceiveList, Qt::QueuedConnection);
    }
}
