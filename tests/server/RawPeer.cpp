#include "RawPeer.h"

#include <JsonObject.h>
#include <ProtocolData.h>
#include <ProtocolNumbers.h>
#include <TestSupport.h>

TRawPeer::TRawPeer(quint16 port, const QHostAddress& from) {
    FSplitter.SetFrameHandler([this](QByteArrayView frame) {
        int protocol = 0;
        int version = 0;
        QString data;
        if (ResolveProtocolData(FCodePage.Decode(frame), protocol, data, version))
            FMessages.append({protocol, data, false});
    });
    connect(&FSocket, &QTcpSocket::readyRead, this, [this] { FSplitter.Feed(FSocket.readAll()); });
    // A refused or reset connection may never count as connected: watch
    // the state, not just disconnected().
    connect(&FSocket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            FClosed = true;
    });
    if (!from.isNull())
        FSocket.bind(from);
    FSocket.connectToHost(QHostAddress::LocalHost, port);
}

bool TRawPeer::WaitConnected() {
    return WaitUntil([&] { return FSocket.state() == QAbstractSocket::ConnectedState; });
}

bool TRawPeer::WaitClosed(int timeoutMs) {
    return WaitUntil([&] { return FClosed; }, timeoutMs);
}

void TRawPeer::SendBytes(const QByteArray& bytes) {
    FSocket.write(bytes);
    FSocket.flush();
}

void TRawPeer::SendText(const QString& text) {
    SendBytes(FCodePage.Encode(text) + QByteArray(1, '\0'));
}

void TRawPeer::Send(int protocol, const TJsonWriter& message) {
    SendText(MakeProtocolData(protocol, message.Text()));
}

int TRawPeer::Login(const QString& userId, const QString& password) {
    TJsonWriter login;
    login.AddString(QLatin1String("userid"), userId).AddString(QLatin1String("userpwd"), password);
    Send(PN_Login, login);
    const std::optional<QString> answer = Take(PN_Login);
    return answer ? static_cast<int>(I(*answer, "errorid")) : -1;
}

std::optional<QString> TRawPeer::Take(int protocol, int timeoutMs) {
    std::optional<QString> found;
    WaitUntil(
        [&] {
            for (TMessage& m : FMessages) {
                if (!m.Taken && m.Protocol == protocol) {
                    m.Taken = true;
                    found = m.Data;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

int TRawPeer::Count(int protocol) const {
    int n = 0;
    for (const TMessage& m : FMessages)
        n += m.Protocol == protocol ? 1 : 0;
    return n;
}

QString S(const QString& data, const char* key) {
    TJsonDocument doc(data);
    return doc.Root().S(QLatin1String(key));
}

qint64 I(const QString& data, const char* key) {
    TJsonDocument doc(data);
    return doc.Root().I(QLatin1String(key));
}

bool B(const QString& data, const char* key) {
    TJsonDocument doc(data);
    return doc.Root().B(QLatin1String(key));
}
