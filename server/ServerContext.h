#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class TDirectory;
class TJsonWriter;
class TOnlineUsers;
class TServerRoom;
class TServerSession;
class TServerStore;
class TSmsGateway;
struct TUserAccount;

// What every service of the server works with: the directory, who is
// online, the clock, and the ways to reach connected users.
class TServerContext {
public:
    TServerContext(TDirectory& directory, TOnlineUsers& online, TServerStore& store,
                   TSmsGateway& sms);

    TDirectory& Directory() const { return FDirectory; }
    TOnlineUsers& Online() const { return FOnline; }
    // Where changes are written through; does nothing when no database is open.
    TServerStore& Store() const { return FStore; }
    TSmsGateway& Sms() const { return FSms; }

    // Keeps a relayed room message for the replay to later entrants.
    void Remember(TServerRoom& room, int protocol, const TJsonWriter& message) const;

    void SetClock(std::function<QDateTime()> clock);
    // Local time as the wire writes it, "yyyy-MM-dd hh:mm:ss".
    QString NowText() const;

    // Sends to the account's connection when it is online.
    void SendToUser(const TUserAccount& user, int protocol, const TJsonWriter& message) const;
    // Sends to every member present in the room.
    void SendToMembers(const TServerRoom& room, int protocol, const TJsonWriter& message) const;
    // The connections that have the room in their room list: signed on to
    // the room service and allowed to see it.
    std::vector<TServerSession*> RoomAudience(const TServerRoom& room) const;
    // The audience and the members present: everyone a change of the room
    // concerns.
    std::vector<TServerSession*> RoomWatchers(const TServerRoom& room) const;
    // Sends the same message once to each connection of the list.
    static void SendToSessions(const std::vector<TServerSession*>& sessions, int protocol,
                               const TJsonWriter& message);

private:
    TDirectory& FDirectory;
    TOnlineUsers& FOnline;
    TServerStore& FStore;
    TSmsGateway& FSms;
    std::function<QDateTime()> FClock;
};
