#include "ServerContext.h"

#include "Directory.h"
#include "OnlineUsers.h"
#include "Permissions.h"
#include "ServerRoom.h"
#include "ServerSession.h"
#include "ServerStore.h"

#include <JsonWriter.h>
#include <algorithm>

TServerContext::TServerContext(TDirectory& directory, TOnlineUsers& online, TServerStore& store,
                               TSmsGateway& sms)
    : FDirectory(directory), FOnline(online), FStore(store), FSms(sms) {
    SetClock(nullptr);
}

void TServerContext::Remember(TServerRoom& room, int protocol, const TJsonWriter& message) const {
    room.Remember(protocol, message.Text());
    FStore.AddHistory(room.RoomID, protocol, message.Text());
}

void TServerContext::SetClock(std::function<QDateTime()> clock) {
    FClock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

QString TServerContext::NowText() const {
    return FClock().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void TServerContext::SendToUser(const TUserAccount& user, int protocol,
                                const TJsonWriter& message) const {
    if (TServerSession* session = FOnline.SessionOf(user))
        session->Send(protocol, message);
}

void TServerContext::SendToMembers(const TServerRoom& room, int protocol,
                                   const TJsonWriter& message) const {
    // The object is written once and sent as the same text to everybody.
    const QString text = message.Text();
    for (const TUserAccount* member : room.Members()) {
        if (TServerSession* session = FOnline.SessionOf(*member))
            session->SendData(protocol, text);
    }
}

std::vector<TServerSession*> TServerContext::RoomAudience(const TServerRoom& room) const {
    std::vector<TServerSession*> audience;
    for (TServerSession* session : FOnline.Sessions()) {
        if (session->SignedOn && TPermissions::CanSeeRoom(*session->User(), room))
            audience.push_back(session);
    }
    return audience;
}

std::vector<TServerSession*> TServerContext::RoomWatchers(const TServerRoom& room) const {
    std::vector<TServerSession*> watchers = RoomAudience(room);
    for (const TUserAccount* member : room.Members()) {
        TServerSession* session = FOnline.SessionOf(*member);
        if (session && std::find(watchers.begin(), watchers.end(), session) == watchers.end())
            watchers.push_back(session);
    }
    return watchers;
}

void TServerContext::SendToSessions(const std::vector<TServerSession*>& sessions, int protocol,
                                    const TJsonWriter& message) {
    const QString text = message.Text();
    std::vector<TServerSession*> done;
    done.reserve(sessions.size());
    for (TServerSession* session : sessions) {
        if (std::find(done.begin(), done.end(), session) != done.end())
            continue;
        done.push_back(session);
        session->SendData(protocol, text);
    }
}
