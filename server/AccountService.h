#pragma once

#include "LoginThrottle.h"
#include "SessionLimits.h"

#include <JsonObject.h>
#include <QElapsedTimer>
#include <QString>
#include <QThreadPool>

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
//
// Passwords are checked on a thread pool: a salted hash costs tens of
// milliseconds, and a flood of wrong guesses on the event loop's thread would
// stall every room. The connection waits, its later messages held, until the
// answer is known; an address with too many recent failures is refused
// without a check.
class TAccountService {
public:
    enum TLoginError {
        LoginOk = 0,
        AlreadyLoggedIn = 1,
        ServerError = 2,
        WrongUserOrPassword = 5,
        Barred = 6
    };

    TAccountService(TServerContext& context, TRouter& router, TRoomService& rooms,
                    const TSessionLimits& limits);

    void SetLimits(const TSessionLimits& limits);
    // Refuse (errorid 1) instead of taking over an account that is online.
    void SetRefuseSecondLogin(bool refuse) { FRefuseSecondLogin = refuse; }

    // Logs the connection's account out: it leaves its rooms and, unless it
    // is online elsewhere, its contacts see it go offline.
    void SignOut(TServerSession& session);

private:
    void Login(TServerSession& session, const TJsonObject& m);
    // Back on the event loop with the password check's result.
    void FinishLogin(TServerSession& session, const QString& userId, const QString& password,
                     bool matches);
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
    TLoginThrottle FThrottle;
    QElapsedTimer FClock;
    QThreadPool FHashPool;
};
