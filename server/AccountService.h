#pragma once

#include "SessionLimits.h"

#include <JsonObject.h>
#include <QString>

class TJsonWriter;
class TRoomService;
class TRouter;
class TServerContext;
class TServerSession;
struct TUserAccount;

// Accounts and presence: login, heartbeat, the contact list, presence
// notices, forcing users off, do-not-disturb, SMS subscriptions to experts
// and the microblog token.
//
// A second login of an account that is already online takes over: the
// older connection is told it was logged in elsewhere (10025) and closed.
// A client that lost its link silently logs in again before the server has
// noticed, so refusing with "already logged in" would lock its user out.
class TAccountService {
public:
    enum TLoginError { LoginOk = 0, AlreadyLoggedIn = 1, WrongUserOrPassword = 5, Barred = 6 };

    TAccountService(TServerContext& context, TRouter& router, TRoomService& rooms,
                    const TSessionLimits& limits);

    void SetLimits(const TSessionLimits& limits) { FLimits = limits; }
    // Refuse (errorid 1) instead of taking over an account that is online.
    void SetRefuseSecondLogin(bool refuse) { FRefuseSecondLogin = refuse; }

    // Logs the connection's account out: it leaves its rooms and, unless it
    // is online elsewhere, its contacts see it go offline.
    void SignOut(TServerSession& session);

private:
    void Login(TServerSession& session, const TJsonObject& m);
    void RefuseLogin(TServerSession& session, const QString& userId, TLoginError error);
    void SendLoginAnswer(TServerSession& session, const TUserAccount& user);
    void Heartbeat(TServerSession& session, const TJsonObject& m);
    void FriendList(TServerSession& session, const TJsonObject& m);
    void ForceOffline(TServerSession& session, const TJsonObject& m);
    void NoDisturb(TServerSession& session, const TJsonObject& m);
    void Subscribe(TServerSession& session, const TJsonObject& m);
    void UpdateToken(TServerSession& session, const TJsonObject& m);
    // Tells the online users who have this account among their contacts.
    void AnnouncePresence(const TUserAccount& user, bool online);
    void SendToWatchers(const TUserAccount& user, int protocol, const TJsonWriter& message);
    // Detaches the account from the connection without presence notices.
    void Detach(TServerSession& session);

    TServerContext& FContext;
    TRoomService& FRooms;
    TSessionLimits FLimits;
    bool FRefuseSecondLogin = false;
};
