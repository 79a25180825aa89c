/*
 * Carries a connection from login to logout and answers its account messages. Login suspends the
 * session and hands the password check to a thread pool; FinishLogin then resumes it on the event
 * loop, decides, and ties account and session together. That tie is held twice, in the online
 * table and in the session's user pointer, so Detach undoes both, and SignOut adds the offline
 * notice where it is due. Presence and do-not-disturb changes go out through SendToWatchers.
 * Handlers registered as LoggedIn use session.User() without a null check, so they rely on the
 * access level given to the router.
 */
#include "AccountService.h"

#include "Directory.h"
#include "OnlineUsers.h"
#include "PasswordHash.h"
#include "Permissions.h"
#include "RoomService.h"
#include "Router.h"
#include "ServerContext.h"
#include "ServerLog.h"
#include "ServerSession.h"
#include "ServerStore.h"
#include "WireLists.h"

#include <JsonWriter.h>
#include <ProtocolNumbers.h>
#include <QFutureWatcher>
#include <QPromise>
#include <QThread>
#include <memory>

namespace {
constexpr int MaxReasonLength = 500;
// A token above this length is refused whole, because a shortened one would be useless; a long
// reason is merely cut.
constexpr int MaxTokenLength = 500;
// One minute, in milliseconds like the FClock readings passed to the throttle.
constexpr qint64 FailureWindowMs = 60 * 1000;
// Hashing threads: enough to keep logins flowing, never every core, so the
// event loop's thread keeps one.
int HashThreads() {
    // With 4 cores this gives 3, with 16 it stops at 4, and with a single core the lower bound
    // still leaves one thread.
    return qBound(1, QThread::idealThreadCount() - 1, 4);
}
} // namespace

TAccountService::TAccountService(TServerContext& context, TRouter& router, TRoomService& rooms,
                                 const TSessionLimits& limits)
    : FContext(context), FRooms(rooms), FLimits(limits),
      FThrottle(limits.MaxFailedLoginsPerAddress, FailureWindowMs) {
    // The throttle is fed elapsed times from this clock, so it has to run before the first login
    // arrives.
    FClock.start();
    FHashPool.setMaxThreadCount(HashThreads());
    using A = TRouter::TAccess;
    // Turns a member function into the plain callable the router takes. It captures this, so the
    // service has to exist for as long as the router may call it.
    auto bind = [this](void (TAccountService::*handler)(TServerSession&, const TJsonObject&)) {
        return [this, handler](TServerSession& s, const TJsonObject& m) { (this->*handler)(s, m); };
    };
    // Login has to be open to anyone, since no account is attached yet; the heartbeat answer
    // likewise uses nothing of the user.
    router.Add(PN_Login, A::Anyone, bind(&TAccountService::Login));
    router.Add(PN_Heartbeat, A::Anyone, bind(&TAccountService::Heartbeat));
    router.Add(PN_FriendList, A::LoggedIn, bind(&TAccountService::FriendList));
    router.Add(PN_DisConnectUser, A::LoggedIn, bind(&TAccountService::ForceOffline));
    router.Add(PN_NoDisturb, A::LoggedIn, bind(&TAccountService::NoDisturb));
    router.Add(PN_CmdCms, A::LoggedIn, bind(&TAccountService::Subscribe));
    router.Add(PN_UpdateOauthToken, A::LoggedIn, bind(&TAccountService::UpdateToken));
}

// --- login and logout -------------------------------------------------------

void TAccountService::SetLimits(const TSessionLimits& limits) {
    FLimits = limits;
    // The throttle takes its limit separately from FLimits, so a change has to reach both.
    FThrottle.SetLimit(limits.MaxFailedLoginsPerAddress);
}

void TAccountService::Login(TServerSession& session, const TJsonObject& m) {
    // Blanks around the user ID are dropped, but the password is taken as sent, since blanks may
    // belong to it.
    const QString userId = m.S("userid").trimmed();
    const QString password = m.S("userpwd");
    // Asked before the session is suspended, so a blocked address costs neither a database refresh
    // nor a hash.
    if (FThrottle.IsBlocked(session.PeerAddress(), FClock.elapsed())) {
        TJsonWriter answer;
        answer.AddInt("errorid", ServerError);
        session.Send(PN_Login, answer);
        qCInfo(lcServer).noquote() << session.Describe() << "login refused for" << LogText(userId)
                                   << ": too many failed logins from" << session.PeerAddress();
        // This counts per connection, while the throttle counts per address. With a limit of 3 the
        // third refusal closes the connection, after its answer has been sent.
        if (++session.FailedLogins >= FLimits.MaxFailedLogins)
            session.Close(QStringLiteral("too many failed logins"));
        return;
    }
    // The check runs on the pool; the answer comes back to the event loop
    // through a watcher the session owns, so a connection that is gone by
    // then is simply not answered.
    session.Suspend();
    // QPromise can be moved but not copied, so it is shared. The task's own reference keeps it
    // alive even if the session and its watcher go first.
    auto promise = std::make_shared<QPromise<bool>>();
    auto* watcher = new QFutureWatcher<bool>(&session);
    // The session is the context object, so its destruction also removes this connection and the
    // captured reference is not used afterwards. The watcher is released with deleteLater because
    // its own signal is still being delivered.
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, &session,
                     [this, &session, watcher, userId, password] {
                         const bool matches = watcher->future().result();
                         watcher->deleteLater();
                         FinishLogin(session, userId, password, matches);
                     });
    // Set after the connect, so the finished signal cannot be missed.
    watcher->setFuture(promise->future());
    // The CRM edits accounts in the same database while the server runs: a
    // bar, a new password or new modules hold from the next login on.
    bool deleted = false;
    if (TUserAccount* known = FContext.Directory().FindUser(userId))
        deleted = FContext.Store().RefreshUser(*known) == TServerStore::TRefresh::Gone;
    // A deleted account gets an empty secret and still goes through the pool, so its outcome
    // reaches FinishLogin like any other.
    const TDirectory::TStoredSecret secret =
        deleted ? TDirectory::TStoredSecret{} : FContext.Directory().SecretOf(userId);
    // The task holds copies of the secret and password and no pointer to the account, because the
    // event loop may change accounts while the hash is being computed.
    FHashPool.start([promise, secret, password] {
        promise->start();
        promise->addResult(TDirectory::CheckSecret(secret, password));
        promise->finish();
    });
}

void TAccountService::FinishLogin(TServerSession& session, const QString& userId,
                                  const QString& password, bool matches) {
    // Resumed before the first return, so that no outcome leaves the session suspended.
    session.Resume();
    if (session.IsClosing())
        return;
    TUserAccount* user = nullptr;
    // The account is looked up again by ID, as it may have changed while the check ran. The
    // pointer is used only after Ok.
    switch (FContext.Directory().Admit(userId, matches, &user)) {
    case TDirectory::TLoginCheck::WrongUserOrPassword:
        // Only a wrong user or password counts against the address. A barred account adds to the
        // connection's own count, in RefuseLogin, but not to the throttle.
        FThrottle.Failed(session.PeerAddress(), FClock.elapsed());
        RefuseLogin(session, userId, WrongUserOrPassword);
        return;
    case TDirectory::TLoginCheck::Barred:
        RefuseLogin(session, userId, Barred);
        return;
    case TDirectory::TLoginCheck::Ok:
        break;
    }
    TServerSession* online = FContext.Online().SessionOf(*user);
    // Comparing with this session lets a connection repeat its own login even when second logins
    // are refused.
    if (FRefuseSecondLogin && online && online != &session) {
        TJsonWriter answer;
        answer.AddInt("errorid", AlreadyLoggedIn);
        session.Send(PN_Login, answer);
        qCInfo(lcServer).noquote() << session.Describe() << "login refused for" << LogText(userId)
                                   << ": already logged in";
        return;
    }
    // A connection that logs in as someone else first logs the old one out.
    if (session.User() && session.User() != user)
        SignOut(session);
    // Read after the SignOut above, which clears the user, and before SetUser below, which would
    // make it true in each case.
    const bool alreadyHere = session.User() == user;
    TServerSession* previous = FContext.Online().Bind(*user, &session);
    if (previous) {
        // Detach, not SignOut: the account stays online on the new connection, so its contacts
        // must not see it go offline. It does leave the rooms it was in.
        Detach(*previous);
        TJsonWriter reason;
        reason.AddString("reason", QStringLiteral("您的帐号已在其他地方登录，您已被迫下线！"));
        previous->Send(PN_DisConnectUser, reason);
        previous->Close(QStringLiteral("the account logged in on another connection"));
    }
    session.SetUser(user);
    session.FailedLogins = 0;
    // A password the CRM wrote as plain text is hashed once it is known good.
    if (user->PasswordHash.isEmpty() && FContext.Store().IsOpen()) {
        // The plain text is at hand only here, during a login that has just matched. Without an
        // open store the account keeps its plain password, as the hash could not be saved.
        user->PasswordHash = TPasswordHash::Make(password);
        user->Password.clear();
        FContext.Store().SavePasswordHash(*user);
    }
    FContext.Store().NoteLogin(*user);
    SendLoginAnswer(session, *user);
    qCInfo(lcServer).noquote() << session.Describe() << "logged in as user type" << user->UserType;
    // Contacts hear of it only when the account really came online. A takeover or a repeated login
    // on the same connection changes nothing for them.
    if (!previous && !alreadyHere)
        AnnouncePresence(*user, true);
}

void TAccountService::RefuseLogin(TServerSession& session, const QString& userId,
                                  TLoginError error) {
    TJsonWriter answer;
    answer.AddInt("errorid", error);
    session.Send(PN_Login, answer);
    qCInfo(lcServer).noquote() << session.Describe() << "login refused for" << LogText(userId)
                               << ":"
                               << (error == Barred ? "account barred" : "wrong user or password");
    if (++session.FailedLogins >= FLimits.MaxFailedLogins)
        session.Close(QStringLiteral("too many failed logins"));
}

// Puts what the client needs to start into one message: pages, account data, contacts, tokens,
// notices and file server settings. The closing errorid of 0 marks success.
void TAccountService::SendLoginAnswer(TServerSession& session, const TUserAccount& user) {
    const TServiceSettings& service = FContext.Directory().Service();
    // A department may have pages of its own; re-read at each login so the
    // CRM's service dialog holds without a restart.
    const TDeptServicePages own = FContext.Store().DeptServicePages(user.Deptid);
    // The choice is made page by page: a department with its own Research page but an empty
    // Quotation gets its own Research and the common Quotation.
    const auto page = [](const QString& mine, const QString& common) {
        return mine.isEmpty() ? common : mine;
    };
    // The official account posts in the service's name: its token pair goes
    // only to those the post dialog lets post there, the application's key
    // only to those who post at all. The keys stay, empty, for the others.
    const bool official = TPermissions::MayPostOfficially(user);
    const bool microblog = TPermissions::MayPostToMicroblog(user);
    TJsonWriter answer;
    answer.AddString("Quotation", page(own.Quotation, service.Quotation))
        .AddString("Research", page(own.Research, service.Research))
        .AddString("Knowledge", page(own.Knowledge, service.Knowledge))
        .AddString("Activities", page(own.Activities, service.Activities))
        .AddString("userid", user.UserId)
        .AddString("deptid", user.Deptid)
        .AddInt("usertype", user.UserType)
        .AddBool("fromuseribteach", user.IBTeach)
        .AddInt("sex", user.Sex)
        .AddString("nickname", user.NickName)
        .AddString("deptname", user.DeptName)
        .AddString("enummodule", user.EnumModule)
        .AddString("phonenum", user.PhoneNum)
        .AddString("userlist", TWireLists::ContactListText(FContext, user))
        .AddInt("phonemescount", user.PhoneMesCount)
        .AddString("oauth_token", user.OauthToken)
        .AddString("oauth_token_secret", user.OauthTokenSecret)
        .AddString("systemappkey", microblog ? service.SystemAppKey : QString())
        .AddString("systemappsecret", microblog ? service.SystemAppSecret : QString())
        .AddString("systemoauth_token", official ? service.SystemOauthToken : QString())
        .AddString("systemoauth_token_secret",
                   official ? service.SystemOauthTokenSecret : QString())
        .AddString("systemnotice", service.SystemNotice)
        .AddString("deptnotice", service.DeptNotice(user.Deptid))
        .AddString("ftphost", service.FtpHost)
        .AddInt("ftpport", service.FtpPort)
        .AddString("ftpuser", service.FtpUser)
        .AddString("ftppwd", service.FtpPwd)
        .AddString("ftprootdir", service.FtpRootDir)
        .AddString("imagewebroot", service.ImageWebRoot)
        .AddString("filewebroot", service.FileWebRoot)
        .AddString("friendlistwebroot", service.FriendListWebRoot)
        .AddInt("errorid", LoginOk);
    session.Send(PN_Login, answer);
}

// Does nothing without an account, so a second call is harmless. Whether contacts are told is left
// to the caller.
void TAccountService::Detach(TServerSession& session) {
    TUserAccount* user = session.User();
    if (!user)
        return;
    // Rooms are left while the account is still bound and the session still has its user.
    FRooms.LeaveAllRooms(*user);
    // The session is named as well, because after a takeover the account is already bound to the
    // newer connection.
    FContext.Online().Unbind(*user, &session);
    session.SetUser(nullptr);
    session.SignedOn = false;
}

void TAccountService::SignOut(TServerSession& session) {
    // Kept in a local because Detach clears the session's pointer, and the account is still needed
    // for the notice.
    TUserAccount* user = session.User();
    if (!user)
        return;
    Detach(session);
    if (!FContext.Online().IsOnline(*user))
        AnnouncePresence(*user, false);
}

void TAccountService::AnnouncePresence(const TUserAccount& user, bool online) {
    TJsonWriter state;
    state.AddString("userid", user.UserId).AddBool("isonline", online);
    SendToWatchers(user, PN_UserState, state);
}

void TAccountService::SendToWatchers(const TUserAccount& user, int protocol,
                                     const TJsonWriter& message) {
    // The text is built once and shared by the recipients.
    const QString text = message.Text();
    // The loop dereferences each session's user, which is why Detach unbinds a session before it
    // clears the pointer.
    for (TServerSession* session : FContext.Online().Sessions()) {
        // The question is whether the receiver has this user as a contact, not the reverse.
        if (TPermissions::IsContact(*session->User(), user))
            session->SendData(protocol, text);
    }
}

// --- the rest of the account side --------------------------------------------

void TAccountService::Heartbeat(TServerSession& session, const TJsonObject&) {
    // Any frame keeps the client's watchdog quiet; the answer is that frame.
    TJsonWriter answer;
    answer.AddString("datetime", FContext.NowText());
    session.Send(PN_Heartbeat, answer);
}

void TAccountService::FriendList(TServerSession& session, const TJsonObject&) {
    // Always the connection's own list, whichever user the message names.
    TJsonWriter answer;
    answer.AddString("friendlist", TWireLists::ContactListText(FContext, *session.User()));
    session.Send(PN_FriendList, answer);
}

void TAccountService::ForceOffline(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& admin = *session.User();
    const TUserAccount* target = FContext.Directory().FindUser(m.S("userid"));
    TServerSession* victim = target ? FContext.Online().SessionOf(*target) : nullptr;
    // An unknown user and a missing right end in the same refusal and log line. A permitted target
    // who is offline falls through to the quiet return below.
    if (!target || !TPermissions::CanForceOffline(admin, *target)) {
        session.LogProblem(
            QStringLiteral("forcing %1 offline refused").arg(LogText(m.S("userid"))));
        return;
    }
    if (!victim)
        return;
    TJsonWriter reason;
    reason.AddString("reason", m.S("reason").left(MaxReasonLength));
    // The reason goes out before the close. Signing out first means that the SignOut run when the
    // connection closes finds no user and announces nothing twice.
    victim->Send(PN_DisConnectUser, reason);
    SignOut(*victim);
    victim->Close(QStringLiteral("forced offline by ") + LogText(admin.UserId));
}

void TAccountService::NoDisturb(TServerSession& session, const TJsonObject& m) {
    TUserAccount& user = *session.User();
    // The key's name says the opposite of what it means: true is "do not disturb".
    user.NoDisturb = m.B("allowdisturb");
    TJsonWriter state;
    state.AddString("deptid", user.Deptid)
        .AddString("userid", user.UserId)
        .AddBool("allowdisturb", user.NoDisturb);
    // Watchers get the new state under the same protocol number as the request.
    SendToWatchers(user, PN_NoDisturb, state);
}

void TAccountService::Subscribe(TServerSession& session, const TJsonObject& m) {
    TUserAccount& user = *session.User();
    const QString expertId = m.S("expertid");
    const bool subscribe = m.B("isgetcms");
    const TUserAccount* expert = FContext.Directory().FindUser(expertId);
    // The target has to exist, be an expert and be someone this user may talk to; ok in the answer
    // reports the result.
    const bool ok =
        expert && expert->UserType == TPermissions::Expert && TPermissions::MayTalk(user, *expert);
    if (ok) {
        if (subscribe)
            user.Subscriptions.insert(expert->Key());
        else
            user.Subscriptions.remove(expert->Key());
        // Written together with the change in memory, so a later load finds the same
        // subscriptions.
        FContext.Store().SaveSubscription(user, *expert, subscribe);
    }
    // Answered on refusal too. A known account is named in its stored spelling, an unknown one as
    // the client sent it.
    TJsonWriter answer;
    answer.AddBool("ok", ok)
        .AddString("expertid", expert ? expert->UserId : expertId)
        .AddBool("isgetcms", subscribe);
    session.Send(PN_CmdCms, answer);
}

void TAccountService::UpdateToken(TServerSession& session, const TJsonObject& m) {
    const QString token = m.S("oauth_token");
    const QString secret = m.S("oauth_token_secret");
    // Both lengths are checked before either value is set, so the pair is never half replaced.
    // Exactly 500 characters still pass.
    if (token.size() > MaxTokenLength || secret.size() > MaxTokenLength) {
        session.LogProblem(QStringLiteral("microblog token refused: too long"));
        return;
    }
    session.User()->OauthToken = token;
    session.User()->OauthTokenSecret = secret;
    FContext.Store().SaveUserState(*session.User());
}
