/*
 * Serves the room window's sign-on and the requests that create, edit or delete a room, change its
 * assistants or black list, or put a member out. Requests that change a room follow one path: find
 * the room or owner, check the right through TPermissions, change the room in memory, save it
 * through the store and notify the connections concerned. Creating, editing and deleting answer a
 * refusal with a packet, while the other changes go through ManagedRoom or their own check and
 * only log it. Handlers rely on the LoggedIn registration when they dereference session.User().
 */
#include "RoomAdminService.h"

#include "BarList.h"
#include "Directory.h"
#include "OnlineUsers.h"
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
#include <algorithm>

namespace {
// Skips null, so the result of a lookup for an offline user can be passed straight in, and skips a
// session already listed, so nobody is sent the same packet twice.
void AddSession(std::vector<TServerSession*>& sessions, TServerSession* session) {
    if (session && std::find(sessions.begin(), sessions.end(), session) == sessions.end())
        sessions.push_back(session);
}
} // namespace

TRoomAdminService::TRoomAdminService(TServerContext& context, TRouter& router, TRoomService& rooms)
    : FContext(context), FRooms(rooms) {
    using A = TRouter::TAccess;
    // Wraps a member function in a lambda of the shape the router takes. The inner lambda copies
    // this and the handler, so it stays valid after the constructor returns, but the service must
    // outlive the router's use of it.
    auto bind = [this](void (TRoomAdminService::*handler)(TServerSession&, const TJsonObject&)) {
        return [this, handler](TServerSession& s, const TJsonObject& m) { (this->*handler)(s, m); };
    };
    router.Add(PN_Connect, A::LoggedIn, bind(&TRoomAdminService::SignOn));
    router.Add(PN_CreateRoom, A::LoggedIn, bind(&TRoomAdminService::CreateRoom));
    router.Add(PN_EditRoom, A::LoggedIn, bind(&TRoomAdminService::EditRoom));
    router.Add(PN_DeleteRoom, A::LoggedIn, bind(&TRoomAdminService::DeleteRoom));
    router.Add(PN_SetAssistant, A::LoggedIn, bind(&TRoomAdminService::SetAssistant));
    router.Add(PN_KickUser, A::LoggedIn, bind(&TRoomAdminService::KickUser));
    router.Add(PN_BackList, A::LoggedIn, bind(&TRoomAdminService::ChangeBackList));
    router.Add(PN_AssistantList, A::LoggedIn, bind(&TRoomAdminService::ChangeAssistants));
}

void TRoomAdminService::SignOn(TServerSession& session, const TJsonObject&) {
    // The account is the one logged in on the connection; the user, type and
    // password the message repeats are not looked at.
    session.SignedOn = true;
    TJsonWriter answer;
    answer.AddBool("ok", true);
    // The answer to the sign-on goes out first and the room list follows as a separate packet. The
    // course times are refreshed in between so that the list is built from the new ones.
    session.Send(PN_Connect, answer);
    // The course times may have been changed in the CRM meanwhile.
    FContext.Store().RefreshCourseTimes(FContext.Directory());
    session.SendData(PN_RoomList, TWireLists::RoomListText(FContext, *session.User()));
}

// Returns the text of the first problem found, or an empty text when the fields are acceptable.
// Callers trim the fields first, so a name of spaces alone counts as empty and outer spaces do not
// use up the length. An empty password is accepted.
QString TRoomAdminService::CheckRoomFields(const QString& name, const QString& password,
                                           const QString& mark) {
    if (name.isEmpty())
        return QStringLiteral("互动区名称不能为空！");
    if (name.size() > MaxNameLength)
        return QStringLiteral("互动区名称不能超过%1个字符！").arg(MaxNameLength);
    if (password.size() > MaxPasswordLength)
        return QStringLiteral("互动区密码不能超过%1个字符！").arg(MaxPasswordLength);
    if (mark.size() > MaxMarkLength)
        return QStringLiteral("互动区描述不能超过%1个字符！").arg(MaxMarkLength);
    return {};
}

// --- create, edit, delete ---------------------------------------------------

void TRoomAdminService::CreateRoom(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& user = *session.User();
    const QString name = m.S("roomname").trimmed();
    const QString password = m.S("roompwd").trimmed();
    const QString mark = m.S("roommark").trimmed();
    const QString notice = m.S("roomnotice");
    const QString deptid = m.S("deptid").trimmed();
    if (const QString problem = CheckRoomFields(name, password, mark); !problem.isEmpty()) {
        RefuseCreate(session, problem);
        return;
    }
    if (notice.size() > MaxNoticeLength) {
        RefuseCreate(session, QStringLiteral("互动区公告太长！"));
        return;
    }
    // The owner is the user named in the message, who may differ from the one asking: an
    // administrator creates rooms for his experts.
    const TUserAccount* owner = FContext.Directory().FindUser(m.S("userid").trimmed());
    if (!owner) {
        RefuseCreate(session, QStringLiteral("专家用户名不存在！"));
        return;
    }
    if (owner->UserType != TPermissions::Expert) {
        RefuseCreate(session, QStringLiteral("该用户不是专家，不能拥有互动区！"));
        return;
    }
    // This test and the type test before it repeat conditions of CanCreateRoom so that each
    // failure gets its own text. What is left for CanCreateRoom to refuse is an empty department
    // or an operator without the right.
    if (owner->Deptid.compare(deptid, Qt::CaseInsensitive) != 0) {
        RefuseCreate(session, QStringLiteral("该专家不属于部门%1！").arg(deptid));
        return;
    }
    if (!TPermissions::CanCreateRoom(user, *owner, deptid)) {
        RefuseCreate(session, QStringLiteral("您没有在该部门创建互动区的权限！"));
        return;
    }
    // The limit is tested before adding: with MaxRooms - 1 rooms one more is accepted, with
    // MaxRooms none.
    if (FContext.Directory().Rooms().size() >= static_cast<size_t>(MaxRooms)) {
        RefuseCreate(session, QStringLiteral("互动区数量已达上限！"));
        return;
    }
    // Built completely before it enters the directory, and only after all checks, so a refused
    // request leaves no trace there.
    auto created = std::make_unique<TServerRoom>();
    created->RoomName = name;
    created->Deptid = deptid;
    created->CreateUser = owner->UserId;
    created->RoomPwd = password;
    created->Mark = mark;
    created->Notice = notice;
    created->CreateTime = FContext.NowText();
    // The move gives the room up to the directory, so from here on it is used only through the
    // returned reference. RoomID is not filled in above and is first read after this call, which
    // is why saving must come later.
    TServerRoom& room = *FContext.Directory().AddRoom(std::move(created));
    FContext.Store().SaveRoom(room);

    std::vector<TServerSession*> told = FContext.RoomAudience(room);
    // The creator gets the packet as the answer to his request even if he is not among the room's
    // audience.
    AddSession(told, &session);
    // The packet is built anew for each receiver because the password field depends on who he is.
    // Sharing one packet would hand the password to people who may not manage the room; needpwd
    // still tells them that there is one.
    for (TServerSession* s : told) {
        // Those who may edit the room get its password: the edit dialog sends
        // it back, and without it the first edit would clear it.
        TJsonWriter answer;
        answer.AddBool("ok", true)
            .AddInt("roomid", room.RoomID)
            .AddString("roomname", room.RoomName)
            .AddString("createtime", room.CreateTime)
            .AddString("userid", room.CreateUser)
            .AddString("nickname", owner->NickName)
            .AddBool("needpwd", room.NeedPwd())
            .AddString("roompwd",
                       TPermissions::CanManageRoom(*s->User(), room) ? room.RoomPwd : QString())
            .AddString("roommark", room.Mark)
            .AddString("roomnotice", room.Notice)
            .AddString("roomdeptid", room.Deptid)
            .AddString("workuser", user.UserId)
            .AddInt("svbegintime", room.SVBeginTime)
            .AddInt("svendtime", room.SVEndTime);
        s->Send(PN_CreateRoom, answer);
    }
    qCInfo(lcServer).noquote() << session.Describe() << "created room" << room.RoomID << "for"
                               << LogText(room.CreateUser);
}

// Sends the reason to the client that asked and writes it to the log. Nobody else hears of the
// failed attempt.
void TRoomAdminService::RefuseCreate(TServerSession& session, const QString& info) {
    TJsonWriter answer;
    answer.AddBool("ok", false)
        .AddString("errorinfo", info)
        .AddString("workuser", session.User()->UserId);
    session.Send(PN_CreateRoom, answer);
    session.LogProblem(QStringLiteral("room creation refused: ") + info);
}

// Takes name, password and description together as the new state, so a field sent empty replaces
// the old value: an empty password opens the room, while an empty name is refused. The room is
// changed only after all three have passed, so a refusal leaves it as it was.
void TRoomAdminService::EditRoom(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = FContext.Directory().FindRoom(m.I32("roomid"));
    if (!room) {
        RefuseEdit(session, QStringLiteral("该互动区不存在！"));
        return;
    }
    if (!TPermissions::CanManageRoom(*session.User(), *room)) {
        RefuseEdit(session, QStringLiteral("您没有编辑该互动区的权限！"));
        return;
    }
    const QString name = m.S("roomname").trimmed();
    const QString password = m.S("roompwd").trimmed();
    const QString mark = m.S("roommark").trimmed();
    if (const QString problem = CheckRoomFields(name, password, mark); !problem.isEmpty()) {
        RefuseEdit(session, problem);
        return;
    }
    // The department and the owner stay: the edit dialogs cannot change them.
    room->RoomName = name;
    room->RoomPwd = password;
    room->Mark = mark;
    FContext.Store().SaveRoom(*room);
    // The editor is added because his client waits for this answer even when he is not watching
    // the room. As in CreateRoom, each receiver gets his own packet because of the password.
    std::vector<TServerSession*> told = FContext.RoomWatchers(*room);
    AddSession(told, &session);
    for (TServerSession* s : told) {
        TJsonWriter answer;
        answer.AddBool("ok", true)
            .AddInt("roomid", room->RoomID)
            .AddString("roomname", room->RoomName)
            .AddBool("needpwd", room->NeedPwd())
            .AddString("roompwd",
                       TPermissions::CanManageRoom(*s->User(), *room) ? room->RoomPwd : QString())
            .AddString("roommark", room->Mark);
        s->Send(PN_EditRoom, answer);
    }
}

void TRoomAdminService::RefuseEdit(TServerSession& session, const QString& info) {
    TJsonWriter answer;
    answer.AddBool("ok", false).AddString("errorinfo", info);
    session.Send(PN_EditRoom, answer);
    session.LogProblem(QStringLiteral("room edit refused: ") + info);
}

// A room that does not exist and one the user may not manage get the same answer, with ok false
// and the id he sent. Only an accepted request reaches the other watchers.
void TRoomAdminService::DeleteRoom(TServerSession& session, const TJsonObject& m) {
    const TUserAccount& user = *session.User();
    const int roomId = m.I32("roomid");
    TServerRoom* room = FContext.Directory().FindRoom(roomId);
    TJsonWriter answer;
    if (!room || !TPermissions::CanManageRoom(user, *room)) {
        answer.AddBool("ok", false).AddInt("roomid", roomId).AddString("userid", user.UserId);
        session.Send(PN_DeleteRoom, answer);
        session.LogProblem(QStringLiteral("deleting room %1 refused").arg(roomId));
        return;
    }
    answer.AddBool("ok", true).AddInt("roomid", roomId).AddString("userid", user.UserId);
    // The receivers must be collected while the room is still in the directory. After RemoveRoom
    // the room pointer must not be used, so the remaining steps work with roomId.
    std::vector<TServerSession*> told = FContext.RoomWatchers(*room);
    AddSession(told, &session);
    TServerContext::SendToSessions(told, PN_DeleteRoom, answer);
    // The members' clients close the room on the answer; nobody is left to tell.
    FContext.Directory().RemoveRoom(roomId);
    FContext.Store().DeleteRoom(roomId);
    qCInfo(lcServer).noquote() << session.Describe() << "deleted room" << roomId;
}

// --- assistants, black list, putting out -------------------------------------

TServerRoom* TRoomAdminService::ManagedRoom(TServerSession& session, const TJsonObject& m,
                                            TRight right, const char* what) {
    const int roomId = m.I32("roomid");
    TServerRoom* room = FContext.Directory().FindRoom(roomId);
    const TUserAccount& user = *session.User();
    // The null test guards both permission calls. Moderate admits the room's assistants who are
    // not customers, EditAssistants does not: such an assistant may appoint one agent but not
    // replace the whole list.
    const bool allowed =
        room && (right == TRight::Moderate ? TPermissions::CanModerateRoom(user, *room)
                                           : TPermissions::CanEditAssistants(user, *room));
    if (!allowed) {
        session.LogProblem(
            QStringLiteral("%1 in room %2 refused").arg(QLatin1String(what)).arg(roomId));
        // The refusal is already logged with the text from what, so callers just return on null
        // without reporting it again.
        return nullptr;
    }
    return room;
}

void TRoomAdminService::SetAssistant(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = ManagedRoom(session, m, TRight::Moderate, "appointing an assistant");
    if (!room)
        return;
    // The field may hold a list, but only its first id is used. With no id target stays null and
    // the request is refused below.
    const QStringList ids = TBarList::Ids(m.S("userid"));
    TUserAccount* target = ids.isEmpty() ? nullptr : FContext.Directory().FindUser(ids.first());
    // Comparing pointers is enough to catch a user appointing himself, as both accounts are the
    // directory's own objects.
    if (!target || target == session.User() || !TPermissions::CanBeAssistant(*target)) {
        session.LogProblem(
            QStringLiteral("appointing an assistant in room %1 refused").arg(room->RoomID));
        return;
    }
    // Appointing someone twice is not an error: nothing is saved and no notice goes out.
    if (room->IsAssistant(*target))
        return;
    room->AssistantList = TBarList::Add(room->AssistantList, target->UserId);
    FContext.Store().SaveRoom(*room);
    TJsonWriter notice;
    // The id goes out with a closing bar, so "u1" is sent as "u1|". KickUser sends its notice in
    // the same form.
    notice.AddInt("roomid", room->RoomID)
        .AddString("userid", target->UserId + QLatin1Char('|'))
        .AddString("deptid", room->Deptid);
    // The new assistant hears of it even when the room is not in his list.
    std::vector<TServerSession*> told = FContext.RoomWatchers(*room);
    AddSession(told, FContext.Online().SessionOf(*target));
    TServerContext::SendToSessions(told, PN_SetAssistant, notice);
}

// Puts one member on the black list, saves the room, tells the watchers and only then removes him,
// so the receivers of the notice are worked out while he is still in the room.
void TRoomAdminService::KickUser(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = ManagedRoom(session, m, TRight::Moderate, "putting a member out");
    if (!room)
        return;
    const QStringList ids = TBarList::Ids(m.S("userid"));
    TUserAccount* target = ids.isEmpty() ? nullptr : FContext.Directory().FindUser(ids.first());
    // The room's managers and staff cannot be put out of it, nor can anyone put himself out.
    if (!target || !TPermissions::CanBePutOut(*session.User(), *target, *room)) {
        session.LogProblem(
            QStringLiteral("putting a member out of room %1 refused").arg(room->RoomID));
        return;
    }
    room->BackList = TBarList::Add(room->BackList, target->UserId);
    FContext.Store().SaveRoom(*room);
    TJsonWriter notice;
    notice.AddInt("roomid", room->RoomID)
        .AddString("userid", target->UserId + QLatin1Char('|'))
        .AddString("deptid", room->Deptid);
    TServerContext::SendToSessions(FContext.RoomWatchers(*room), PN_KickUser, notice);
    // The member's own client closes the room on the notice; the others see
    // him leave.
    FRooms.RemoveMember(*room, *target, false);
    qCInfo(lcServer).noquote() << session.Describe() << "put" << LogText(target->UserId)
                               << "out of room" << room->RoomID;
}

// Replaces the whole list instead of adding to it, so names the client leaves out are unblocked.
// Nobody is put out by this, unlike in KickUser. A manager may appear in the list without effect,
// since IsBlockedFrom passes him.
void TRoomAdminService::ChangeBackList(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = ManagedRoom(session, m, TRight::Moderate, "changing the black list");
    if (!room)
        return;
    room->BackList = TBarList::Normalize(m.S("backlist"));
    FContext.Store().SaveRoom(*room);
    TJsonWriter notice;
    // Sends the normalized list, not the text received, so clients show what was stored.
    notice.AddInt("roomid", room->RoomID)
        .AddString("backlist", room->BackList)
        .AddString("deptid", room->Deptid);
    TServerContext::SendToSessions(FContext.RoomWatchers(*room), PN_BackList, notice);
}

// Replaces the whole list, where SetAssistant adds one name, and so asks for the narrower
// EditAssistants right. A customer in the list gains nothing by it, because IsRoomStaff counts
// only assistants who are staff.
void TRoomAdminService::ChangeAssistants(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = ManagedRoom(session, m, TRight::EditAssistants, "changing the assistants");
    if (!room)
        return;
    room->AssistantList = TBarList::Normalize(m.S("assistant"));
    FContext.Store().SaveRoom(*room);
    TJsonWriter notice;
    notice.AddInt("roomid", room->RoomID)
        .AddString("assistant", room->AssistantList)
        .AddString("deptid", room->Deptid);
    TServerContext::SendToSessions(FContext.RoomWatchers(*room), PN_AssistantList, notice);
}
