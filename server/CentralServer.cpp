/*
 * Owns the sessions and carries messages from the sockets to the services. AcceptConnections wraps
 * a socket in a session and hooks up two callbacks: HandleMessage filters, parses and routes, and
 * HandleClosed signs the account out and forgets the session. The services hold references to the
 * context and router, which are therefore declared before them.
 */
#include "CentralServer.h"

#include "ServerLog.h"
#include "ServerSession.h"

#include <QTcpSocket>
#include <algorithm>

TCentralServer::TCentralServer(QObject* parent)
    : QObject(parent), FContext(FDirectory, FOnline, FStore, FSms), FRooms(FContext, FRouter),
      FRoomAdmin(FContext, FRouter, FRooms), FNotices(FContext, FRouter),
      FAccounts(FContext, FRouter, FRooms, FLimits), FMessaging(FContext, FRouter),
      FFileShare(FContext, FRouter) {
    connect(&FListener, &QTcpServer::newConnection, this, &TCentralServer::AcceptConnections);
}

TCentralServer::~TCentralServer() {
    FListener.close();
    // Sessions go first: their handlers refer to the services.
    for (TServerSession* session : FSessions) {
        // Cleared before the delete, so that a closing session cannot call HandleClosed and change
        // FSessions during this loop.
        session->OnMessage = nullptr;
        session->OnClosed = nullptr;
        delete session;
    }
    FSessions.clear();
}

void TCentralServer::SetLimits(const TSessionLimits& limits) {
    FLimits = limits;
    // The account service keeps its own copy of the limits.
    FAccounts.SetLimits(limits);
}

bool TCentralServer::OpenStore(const QString& fileName, QString* error) {
    // Load runs only if Open succeeded, so the error comes from the step that failed.
    return FStore.Open(fileName, error) && FStore.Load(FDirectory, FFileShare.Files(), error);
}

bool TCentralServer::Listen(const QHostAddress& address, quint16 port) {
    return FListener.listen(address, port);
}

void TCentralServer::AcceptConnections() {
    // One signal may stand for several waiting connections, hence the loop.
    while (QTcpSocket* socket = FListener.nextPendingConnection()) {
        if (FSessions.size() >= static_cast<size_t>(FMaxConnections)) {
            qCWarning(lcServer).noquote() << "connection from" << socket->peerAddress().toString()
                                          << "refused: already" << FMaxConnections << "connections";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* session = new TServerSession(socket, ++FLastSessionId, FLimits, FCodePage, this);
        session->OnMessage = [this](TServerSession& s, int protocol, const QString& data) {
            HandleMessage(s, protocol, data);
        };
        session->OnClosed = [this](TServerSession& s) { HandleClosed(s); };
        FSessions.push_back(session);
        qCInfo(lcServer).noquote()
            << session->Describe() << (FListener.Tls() ? "connected over TLS" : "connected");
    }
}

void TCentralServer::HandleMessage(TServerSession& session, int protocol, const QString& data) {
    // Messages that still arrive while the session is closing are dropped.
    if (session.IsClosing())
        return;
    if (!FRouter.Knows(protocol)) {
        session.LogProblem(
            QStringLiteral("message with unknown protocol %1 ignored").arg(protocol));
        return;
    }
    // FMessage is reused for the next message, so a handler that finishes later has to copy what
    // it needs, as Login does.
    if (!FMessage.Parse(data) || !FMessage.IsObject()) {
        session.LogProblem(
            QStringLiteral("protocol %1 ignored: its data is not a JSON object").arg(protocol));
        return;
    }
    if (!FRouter.Route(protocol, session, FMessage.Root()))
        session.LogProblem(QStringLiteral("protocol %1 before login ignored").arg(protocol));
}

void TCentralServer::HandleClosed(TServerSession& session) {
    // Signed out while the session is still complete, since contacts and rooms are dealt with
    // through its user.
    FAccounts.SignOut(session);
    FSessions.erase(std::remove(FSessions.begin(), FSessions.end(), &session), FSessions.end());
    session.OnMessage = nullptr;
    session.OnClosed = nullptr;
    // Deferred, because this runs inside the session's own callback.
    session.deleteLater();
}
