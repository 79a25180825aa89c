/*
 * Checks, stores and sends out notices to a room, a department or everybody online. A single
 * handler builds the packet step by step, and each branch that accepts the notice saves it, sends
 * it and returns. Whatever reaches the end, be it an unknown type or a sender without the right,
 * is logged as refused.
 */
#include "NoticeService.h"

#include "Directory.h"
#include "OnlineUsers.h"
#include "Permissions.h"
#include "Router.h"
#include "ServerContext.h"
#include "ServerLog.h"
#include "ServerSession.h"
#include "ServerStore.h"

#include <JsonWriter.h>
#include <ProtocolNumbers.h>

TNoticeService::TNoticeService(TServerContext& context, TRouter& router) : FContext(context) {
    router.Add(PN_Notice, TRouter::TAccess::LoggedIn,
               [this](TServerSession& s, const TJsonObject& m) { Notice(s, m); });
}

void TNoticeService::Notice(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& user = *session.User();
    const int type = m.I32("noticetype");
    const QString content = m.S("content");
    // Checked before any branch, so an overlong text is neither stored nor sent. Exactly
    // MaxNoticeLength characters still pass.
    if (content.size() > MaxNoticeLength) {
        session.LogProblem(
            QStringLiteral("notice refused: longer than %1 characters").arg(MaxNoticeLength));
        return;
    }
    TJsonWriter notice;
    notice.AddInt("noticetype", type).AddString("content", content);

    if (type == RoomNotice || type == RoomNoticeToo) {
        const int roomId = m.I32("roomid");
        TServerRoom* room = FContext.Directory().FindRoom(roomId);
        if (!room || !TPermissions::CanModerateRoom(user, *room)) {
            session.LogProblem(QStringLiteral("room notice for room %1 refused").arg(roomId));
            return;
        }
        room->Notice = content;
        FContext.Store().SaveRoom(*room);
        notice.AddInt("roomid", room->RoomID);
        FContext.SendToMembers(*room, PN_Notice, notice);
        return;
    }
    // Room notices have returned by now with their real room id; the others carry -1 in its place.
    notice.AddInt("roomid", -1);
    if (type == DeptNotice &&
        (user.UserType == TPermissions::DeptAdmin || user.UserType == TPermissions::SuperAdmin)) {
        // The department is the sender's own, not one named in the message. This holds for a super
        // administrator too.
        FContext.Directory().Service().SetDeptNotice(user.Deptid, content);
        FContext.Store().SaveNotice(QStringLiteral("dept"), user.Deptid, content);
        // Sessions holds logged-in connections, so User() is dereferenced unchecked. The sender's
        // department matches itself, so he gets the notice as well.
        for (TServerSession* s : FContext.Online().Sessions()) {
            if (s->User()->Deptid.compare(user.Deptid, Qt::CaseInsensitive) == 0)
                s->Send(PN_Notice, notice);
        }
        qCInfo(lcServer).noquote() << session.Describe() << "sent a department notice";
        return;
    }
    if (type == SystemHint && user.UserType == TPermissions::SuperAdmin) {
        FContext.Directory().Service().SystemNotice = content;
        FContext.Store().SaveNotice(QStringLiteral("system"), QString(), content);
        TServerContext::SendToSessions(FContext.Online().Sessions(), PN_Notice, notice);
        qCInfo(lcServer).noquote() << session.Describe() << "sent a system hint";
        return;
    }
    session.LogProblem(QStringLiteral("notice of type %1 refused").arg(type));
}
