/*
 * Handles three requests from logged-in users: a one-to-one message, the notice that a picture
 * upload has ended, and an SMS order. The two one-to-one handlers look the other user up in the
 * directory, ask TPermissions::MayTalk, and send one and the same packet to him and back to the
 * sender. The SMS handler checks the request, charges the balance, asks the gateway, and answers
 * with the resulting balance whether the SMS was accepted or not. All three dereference
 * session.User() unchecked and rely on being registered as LoggedIn.
 */
#include "MessagingService.h"

#include "Directory.h"
#include "FileNames.h"
#include "OnlineUsers.h"
#include "Permissions.h"
#include "Router.h"
#include "ServerContext.h"
#include "ServerLog.h"
#include "ServerSession.h"
#include "ServerStore.h"
#include "SmsGateway.h"

#include <JsonWriter.h>
#include <ProtocolNumbers.h>
#include <QDateTime>
#include <QRegularExpression>

TMessagingService::TMessagingService(TServerContext& context, TRouter& router) : FContext(context) {
    using A = TRouter::TAccess;
    // The handlers capture this, so the service must live for as long as the router may call them.
    router.Add(PN_IMMessage, A::LoggedIn,
               [this](TServerSession& s, const TJsonObject& m) { IMMessage(s, m); });
    router.Add(PN_IMImageUploadEnd, A::LoggedIn,
               [this](TServerSession& s, const TJsonObject& m) { IMImageUploadEnd(s, m); });
    router.Add(PN_PhoneMessage, A::LoggedIn,
               [this](TServerSession& s, const TJsonObject& m) { PhoneMessage(s, m); });
}

// The sender's id, nickname and type come from the session's account, never from the message, so a
// client cannot write under another name.
void TMessagingService::IMMessage(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& user = *session.User();
    const TUserAccount* target = FContext.Directory().FindUser(m.S("touser"));
    // Customers may not disturb someone who asked for quiet; staff may.
    const bool quiet = target && target->NoDisturb && user.UserType == TPermissions::Customer;
    // The null test comes first because the other two dereference target or depend on it. A
    // refused sender gets no echo, so his message does not appear in his own window.
    if (!target || !TPermissions::MayTalk(user, *target) || quiet) {
        session.LogProblem(
            QStringLiteral("one-to-one message to %1 refused").arg(LogText(m.S("touser"))));
        return;
    }
    TJsonWriter message;
    message.AddInt("fromusertype", user.UserType)
        .AddString("fromuser", user.UserId)
        .AddString("fromnickname", user.NickName)
        .AddInt("tousertype", target->UserType)
        .AddString("touser", target->UserId)
        .AddString("content", m.S("content"))
        .AddString("font", m.S("font"))
        .AddString("imgdata", m.S("imgdata"))
        .AddString("createdate", FContext.NowText());
    // The sender's window shows his message when this echo arrives.
    FContext.SendToUser(*target, PN_IMMessage, message);
    session.Send(PN_IMMessage, message);
}

// Passes on only the file name, not the picture. The name must pass IsUploadName before another
// client is told of it.
void TMessagingService::IMImageUploadEnd(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& user = *session.User();
    const TUserAccount* target = FContext.Directory().FindUser(m.S("touserid"));
    const QString name = m.S("md5filename");
    if (!target || !TPermissions::MayTalk(user, *target) || !TFileNames::IsUploadName(name)) {
        session.LogProblem(QStringLiteral("one-to-one picture notice refused"));
        return;
    }
    TJsonWriter notice;
    notice.AddString("fromuserid", user.UserId)
        .AddString("touserid", target->UserId)
        .AddString("md5filename", name);
    FContext.SendToUser(*target, PN_IMImageUploadEnd, notice);
    session.Send(PN_IMImageUploadEnd, notice);
}

// Writes count only on success, so a refused request leaves the caller's 0. With "+123, 456,," the
// empty parts are dropped, both numbers match once trimmed, and count becomes 2. A number listed
// twice counts twice.
bool TMessagingService::CheckSms(const TJsonObject& m, int* count) {
    // The anchors make the whole text match: "12" fails for having fewer than three digits, "+123"
    // passes.
    static const QRegularExpression number(QStringLiteral("\\A\\+?[0-9]{3,20}\\z"));
    const QStringList recipients = m.S("touserlist").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (recipients.isEmpty() || recipients.size() > MaxSmsRecipients)
        return false;
    for (const QString& recipient : recipients) {
        if (!number.match(recipient.trimmed()).hasMatch())
            return false;
    }
    if (m.S("content").trimmed().isEmpty())
        return false;
    if (m.B("isontime")) {
        // An impossible day such as 30 February gives an invalid time and refuses the whole
        // request.
        const QDateTime when =
            QDateTime::fromString(m.S("senddate"), QStringLiteral("yyyyMMddHHmmss"));
        if (!when.isValid())
            return false;
    }
    *count = static_cast<int>(recipients.size());
    return true;
}

void TMessagingService::PhoneMessage(TServerSession& session, const TJsonObject& m) {
    TUserAccount& user = *session.User();
    int count = 0;
    // The balance is taken before the gateway is asked and given back if it
    // refuses, so two sends can never both spend the last messages.
    bool ok = CheckSms(m, &count) && FContext.Store().SpendSms(user, count);
    if (ok) {
        QStringList numbers;
        // Splits and trims exactly as CheckSms does, so the gateway gets as many numbers as were
        // charged. Change both together.
        for (const QString& n : m.S("touserlist").split(QLatin1Char(','), Qt::SkipEmptyParts))
            numbers.append(n.trimmed());
        // A timed message leaves at its time; the simulated gateway notes it now.
        const QString when = m.B("isontime") ? m.S("senddate") : FContext.NowText();
        ok = FContext.Sms().Send(user.UserId, numbers, m.S("content"), when);
        if (!ok)
            FContext.Store().RefundSms(user, count);
    } else {
        // The answer tells the balance as the CRM may have topped it up.
        FContext.Store().RefreshSmsBalance(user);
    }
    TJsonWriter answer;
    answer.AddBool("ok", ok).AddInt("smscount", user.PhoneMesCount);
    session.Send(PN_PhoneMessage, answer);
    qCInfo(lcServer).noquote() << session.Describe()
                               << (ok ? "SMS accepted for" : "SMS refused for") << count
                               << "numbers; balance" << user.PhoneMesCount;
}
