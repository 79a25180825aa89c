#pragma once

#include "AccountService.h"
#include "ConnectionListener.h"
#include "Directory.h"
#include "FileShareService.h"
#include "MessagingService.h"
#include "NoticeService.h"
#include "OnlineUsers.h"
#include "RoomAdminService.h"
#include "RoomService.h"
#include "Router.h"
#include "ServerContext.h"
#include "ServerStore.h"
#include "SessionLimits.h"
#include "SmsGateway.h"

#include <JsonObject.h>
#include <QHostAddress>
#include <QObject>
#include <vector>

class TServerSession;

// The central server: accepts connections, parses each message object and
// routes it by protocol number to the service that handles it. Everything
// runs on the thread of the event loop that owns it.
class TCentralServer : public QObject {
    Q_OBJECT

public:
    explicit TCentralServer(QObject* parent = nullptr);
    ~TCentralServer() override;

    // Load the data before listening.
    TDirectory& Directory() { return FDirectory; }
    TServerStore& Store() { return FStore; }
    TSmsGateway& Sms() { return FSms; }
    TFileShareService& FileShare() { return FFileShare; }
    // Opens the database and loads accounts, rooms and shared files from it.
    bool OpenStore(const QString& fileName, QString* error);
    TServerContext& Context() { return FContext; }

    void SetLimits(const TSessionLimits& limits);
    void SetCodePage(const QString& name) { FCodePage = name; }
    void SetMaxConnections(int count) {
        FMaxConnections = count;
        FListener.SetMaxHandshakes(count);
    }
    void SetRefuseSecondLogin(bool refuse) { FAccounts.SetRefuseSecondLogin(refuse); }

    // Serve TLS with this certificate and key (PEM files); false, with the
    // reason, when they cannot be used. Set before Listen.
    bool SetTls(const QString& certificateFile, const QString& keyFile, QString* error) {
        return FListener.SetTls(certificateFile, keyFile, error);
    }
    bool Tls() const { return FListener.Tls(); }
    QString TlsCertificateSha256() const { return FListener.CertificateSha256(); }
    void SetTlsHandshakeTimeoutMs(int ms) { FListener.SetHandshakeTimeoutMs(ms); }

    bool Listen(const QHostAddress& address, quint16 port);
    QString ErrorString() const { return FListener.errorString(); }
    QHostAddress Address() const { return FListener.serverAddress(); }
    quint16 Port() const { return FListener.serverPort(); }

    int ConnectionCount() const { return static_cast<int>(FSessions.size()); }
    int OnlineCount() const { return FOnline.Count(); }

private:
    void AcceptConnections();
    void HandleMessage(TServerSession& session, int protocol, const QString& data);
    void HandleClosed(TServerSession& session);

    TConnectionListener FListener;
    TServerStore FStore;
    TSmsGateway FSms;
    TDirectory FDirectory;
    TOnlineUsers FOnline;
    TServerContext FContext;
    TRouter FRouter;
    TSessionLimits FLimits;
    TRoomService FRooms;
    TRoomAdminService FRoomAdmin;
    TNoticeService FNotices;
    TAccountService FAccounts;
    TMessagingService FMessaging;
    TFileShareService FFileShare;
    std::vector<TServerSession*> FSessions;
    TJsonDocument FMessage; // the message object being handled
    QString FCodePage = QStringLiteral("GBK");
    int FMaxConnections = 1000;
    quint64 FLastSessionId = 0;
};
