#include "ServerSession.h"

#include "ServerLog.h"
#include "UserAccount.h"

#include <JsonObject.h>
#include <JsonWriter.h>
#include <ProtocolData.h>
#include <QTcpSocket>
#include <ZelClient.h>

TServerSession::TServerSession(QTcpSocket* socket, quint64 id, const TSessionLimits& limits,
                               const QString& codePage, QObject* parent)
    : QObject(parent), FSocket(socket), FId(id), FLimits(limits), FCodePage(codePage),
      FSplitter(limits.MaxFrameBytes) {
    socket->setParent(this);
    FPeerAddress = socket->peerAddress().toString();
    FPeer = FPeerAddress + QLatin1Char(':') + QString::number(socket->peerPort());
    // What is read is cut into frames at once; Qt's buffer never holds more
    // than one read's worth.
    socket->setReadBufferSize(256 * 1024);
    // Relayed messages are small and go out at once: no Nagle delay.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &TServerSession::ReadBytes);
    connect(socket, &QTcpSocket::disconnected, this, &TServerSession::Gone);
    connect(socket, &QTcpSocket::errorOccurred, this, &TServerSession::SocketError);

    FSplitter.SetFrameHandler([this](QByteArrayView frame) { HandleFrame(frame); });
    FSplitter.SetOversizeHandler([this](qint64 dropped) {
        LogProblem(QStringLiteral("frame of %1 bytes dropped: longer than %2 bytes")
                       .arg(dropped)
                       .arg(FLimits.MaxFrameBytes));
    });

    FLoginTimer.setSingleShot(true);
    connect(&FLoginTimer, &QTimer::timeout, this, [this] {
        Close(QStringLiteral("no login within %1 s").arg(FLimits.LoginTimeoutMs / 1000));
    });
    if (FLimits.LoginTimeoutMs > 0)
        FLoginTimer.start(FLimits.LoginTimeoutMs);
    FIdleTimer.setSingleShot(true);
    connect(&FIdleTimer, &QTimer::timeout, this,
            [this] { Close(QStringLiteral("silent for %1 s").arg(FLimits.IdleTimeoutMs / 1000)); });
    if (FLimits.IdleTimeoutMs > 0)
        FIdleTimer.start(FLimits.IdleTimeoutMs);
    FCloseTimer.setSingleShot(true);
    connect(&FCloseTimer, &QTimer::timeout, this, [this] { Abort(FCloseReason); });
}

TServerSession::~TServerSession() {
    if (FSocket) {
        FSocket->disconnect(this);
        FSocket->abort();
    }
}

QString TServerSession::Describe() const {
    QString text = QStringLiteral("session %1 (%2").arg(FId).arg(FPeer);
    if (FUser)
        text += QStringLiteral(", ") + LogText(FUser->UserId);
    return text + QLatin1Char(')');
}

void TServerSession::SetUser(TUserAccount* user) {
    FUser = user;
    if (user)
        FLoginTimer.stop();
}

void TServerSession::Send(int protocol, const TJsonWriter& message) {
    SendData(protocol, message.Text());
}

void TServerSession::SendData(int protocol, const QString& data) {
    if (FClosing || !FSocket)
        return;
    FSocket->write(TZelClient::EncodeFrame(FCodePage, MakeProtocolData(protocol, data)));
    if (FSocket->bytesToWrite() > FLimits.MaxBacklogBytes)
        Abort(QStringLiteral("does not read what it is sent"));
}

void TServerSession::Close(const QString& why) {
    if (FClosing)
        return;
    FClosing = true;
    FCloseReason = why;
    FLoginTimer.stop();
    FIdleTimer.stop();
    if (!FSocket || FSocket->state() == QAbstractSocket::UnconnectedState) {
        Gone();
        return;
    }
    // Whatever was sent last (a refusal, a forced logout) still goes out.
    FCloseTimer.start(5000);
    FSocket->disconnectFromHost();
}

void TServerSession::Abort(const QString& why) {
    if (!FClosing) {
        FClosing = true;
        FCloseReason = why;
    }
    FLoginTimer.stop();
    FIdleTimer.stop();
    FCloseTimer.stop();
    if (FSocket)
        FSocket->abort();
    Gone();
}

void TServerSession::ReadBytes() {
    char chunk[64 * 1024];
    while (FSocket && !FClosing) {
        const qint64 n = FSocket->read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        FSplitter.Feed(QByteArrayView(chunk, n));
    }
    // Bytes after a close are not looked at; throw them away.
    if (FSocket && FClosing)
        FSocket->readAll();
}

void TServerSession::HandleFrame(QByteArrayView bytes) {
    if (FClosing)
        return;
    if (FLimits.IdleTimeoutMs > 0)
        FIdleTimer.start(FLimits.IdleTimeoutMs);
    if (bytes.isEmpty())
        return;
    // The envelope is parsed once per frame and its data copied out, so one
    // document serves every session of the thread.
    thread_local TJsonDocument envelope;
    if (!envelope.Parse(FCodePage.Decode(bytes))) {
        LogProblem(QStringLiteral("frame of %1 bytes ignored: %2")
                       .arg(bytes.size())
                       .arg(envelope.Error()));
        return;
    }
    if (!envelope.IsObject()) {
        LogProblem(QStringLiteral("frame of %1 bytes ignored: not an object").arg(bytes.size()));
        return;
    }
    const TJsonObject root = envelope.Root();
    HandOn(root.I32(QLatin1String("protocol")), root.S(QLatin1String("data")));
}

void TServerSession::HandOn(int protocol, const QString& data) {
    if (!FSuspended && FHeld.empty()) {
        OnMessage(*this, protocol, data);
        return;
    }
    // A peer that keeps sending while its login is checked cannot make the
    // server hold more than a backlog's worth for it.
    FHeldChars += data.size();
    if (FHeldChars * 2 > FLimits.MaxBacklogBytes) {
        Abort(QStringLiteral("sent too much while its login was checked"));
        return;
    }
    FHeld.push_back(THeldMessage{protocol, data});
}

void TServerSession::Resume() {
    FSuspended = false;
    if (FHeld.empty() || FDeliveryPosted)
        return;
    FDeliveryPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FDeliveryPosted = false;
            DeliverHeld();
        },
        Qt::QueuedConnection);
}

void TServerSession::DeliverHeld() {
    while (!FSuspended && !FClosing && !FHeld.empty()) {
        THeldMessage message = std::move(FHeld.front());
        FHeld.pop_front();
        FHeldChars -= message.Data.size();
        OnMessage(*this, message.Protocol, message.Data);
    }
    if (FClosing) {
        FHeld.clear();
        FHeldChars = 0;
    }
}

void TServerSession::LogProblem(const QString& text) {
    ++FProblems;
    if (FProblems <= FLimits.MaxLoggedProblems)
        qCInfo(lcServer).noquote() << Describe() << text;
    if (FProblems == FLimits.MaxLoggedProblems)
        qCInfo(lcServer).noquote() << Describe() << "further problems are not logged";
}

void TServerSession::SocketError() {
    // An orderly close by the peer is followed by disconnected().
    if (FSocket && FSocket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    Abort(FSocket ? FSocket->errorString() : QStringLiteral("socket error"));
}

void TServerSession::Gone() {
    if (FGone)
        return;
    FGone = true;
    FClosing = true;
    FLoginTimer.stop();
    FIdleTimer.stop();
    FCloseTimer.stop();
    qCInfo(lcServer).noquote() << Describe() << "closed:"
                               << (FCloseReason.isEmpty() ? QStringLiteral("by the peer")
                                                          : FCloseReason);
    // Callers may be inside this session's own methods (a handler that closes
    // the session it serves): report from the event loop instead.
    QMetaObject::invokeMethod(
        this, [this] { OnClosed(*this); }, Qt::QueuedConnection);
}
