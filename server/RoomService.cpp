#include "RoomService.h"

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
#include "WireLists.h"

#include <JsonWriter.h>
#include <PlayType.h>
#include <ProtocolNumbers.h>
#include <QRegularExpression>

namespace {
constexpr int MaxPlayType = 3; // play, pause, resume, stop

// The most a client's editors can produce: 500 typed characters (200 for an
// instruction) become at most about twelve times as much HTML once escaped
// and linked; a font descriptor is a short object; a picture list holds the
// few pictures whose tags fit in the text.
constexpr qsizetype MaxContentChars = 16 * 1024;
constexpr qsizetype MaxFontChars = 1024;
constexpr qsizetype MaxImgDataChars = 8 * 1024;
constexpr qsizetype MaxHideChars = 4 * 1024;

QString TooLong(const TJsonObject& m, bool withPictures, bool withHidden) {
    if (m.S("content").size() > MaxContentChars)
        return QStringLiteral("content");
    if (m.S("font").size() > MaxFontChars)
        return QStringLiteral("font");
    if (withPictures && m.S("imgdata").size() > MaxImgDataChars)
        return QStringLiteral("imgdata");
    if (withHidden && m.S("hidestr").size() > MaxHideChars)
        return QStringLiteral("hidestr");
    return {};
}
} // namespace

TRoomService::TRoomService(TServerContext& context, TRouter& router) : FContext(context) {
    using A = TRouter::TAccess;
    auto bind = [this](void (TRoomService::*handler)(TServerSession&, const TJsonObject&)) {
        return [this, handler](TServerSession& s, const TJsonObject& m) { (this->*handler)(s, m); };
    };
    router.Add(PN_EnterRoom, A::LoggedIn, bind(&TRoomService::EnterRoom));
    router.Add(PN_ExitRoom, A::LoggedIn, bind(&TRoomService::ExitRoom));
    router.Add(PN_RoomMessage, A::LoggedIn, bind(&TRoomService::RoomMessage));
    router.Add(PN_Instruction, A::LoggedIn, bind(&TRoomService::Instruction));
    router.Add(PN_ImageUploadEnd, A::LoggedIn, bind(&TRoomService::ImageUploadEnd));
    router.Add(PN_MusicPlay, A::LoggedIn, bind(&TRoomService::MusicPlay));
    router.Add(PN_MusicPosition, A::LoggedIn, bind(&TRoomService::MusicPosition));
}

// --- entering and leaving ---------------------------------------------------

void TRoomService::EnterRoom(TServerSession& session, const TJsonObject& m) {
    TUserAccount& user = *session.User();
    const int roomId = m.I32("roomid");
    TServerRoom* room = FContext.Directory().FindRoom(roomId);
    if (!room) {
        RefuseEntry(session, roomId, QStringLiteral("该互动区不存在！"));
        return;
    }
    if (!TPermissions::CanSeeRoom(user, *room)) {
        RefuseEntry(session, roomId, QStringLiteral("您没有进入该互动区的权限！"));
        return;
    }
    if (TPermissions::IsBlockedFrom(user, *room)) {
        RefuseEntry(session, roomId, QStringLiteral("您已经被加入该互动区的黑名单了！"));
        return;
    }
    if (TPermissions::NeedsRoomPassword(user, *room) &&
        !TPermissions::SecretsEqual(room->RoomPwd, m.S("roompwd"))) {
        RefuseEntry(session, roomId, QStringLiteral("互动区密码错误！"));
        return;
    }
    const bool added = room->AddMember(&user);
    const TUserAccount* owner = FContext.Directory().FindUser(room->CreateUser);
    TJsonWriter answer;
    answer.AddBool("ok", true)
        .AddString("info", QString())
        .AddString("userid", user.UserId)
        .AddString("username", user.NickName)
        .AddInt("usertype", user.UserType)
        .AddInt("sex", user.Sex)
        .AddInt("roomid", room->RoomID)
        .AddString("roomdeptid", room->Deptid)
        .AddString("createuser", room->CreateUser)
        .AddString("assistantlist", room->AssistantList)
        .AddString("backlist", room->BackList)
        .AddString("notice", room->Notice)
        .AddBool("isonline", owner && FContext.Online().IsOnline(*owner))
        .AddInt("usercount", room->UserCount());
    // Entering again (a second click, a reconnect) is news to nobody else.
    if (added)
        FContext.SendToMembers(*room, PN_EnterRoom, answer);
    else
        session.Send(PN_EnterRoom, answer);

    TJsonWriter members;
    members.AddBool("ok", true)
        .AddInt("roomid", room->RoomID)
        .AddString("data", TWireLists::MemberListText(*room));
    session.Send(PN_RoomUsers, members);

    for (const TServerRoom::THistoryEntry* entry : room->ReplayEntries())
        session.SendData(entry->Protocol, TServerRoom::ReplayText(entry->Text));
    qCInfo(lcServer).noquote() << session.Describe() << "entered room" << room->RoomID;
}

void TRoomService::RefuseEntry(TServerSession& session, int roomId, const QString& info) {
    TJsonWriter answer;
    answer.AddBool("ok", false).AddInt("roomid", roomId).AddString("info", info);
    session.Send(PN_EnterRoom, answer);
    session.LogProblem(QStringLiteral("refused entry to room %1: %2").arg(roomId).arg(info));
}

void TRoomService::ExitRoom(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = FContext.Directory().FindRoom(m.I32("roomid"));
    // Clients leave rooms that were deleted or that put them out: nothing to do.
    if (room && room->HasMember(session.User()))
        RemoveMember(*room, *session.User(), true);
}

void TRoomService::RemoveMember(TServerRoom& room, const TUserAccount& user, bool tellHim) {
    if (!room.RemoveMember(&user))
        return;
    // The members' players stop when the room's expert leaves.
    if (room.IsOwner(user))
        room.MusicOn = false;
    TJsonWriter left;
    left.AddInt("usertype", user.UserType)
        .AddInt("usercount", room.UserCount())
        .AddString("userid", user.UserId)
        .AddString("nickname", user.NickName)
        .AddInt("roomid", room.RoomID);
    FContext.SendToMembers(room, PN_ExitRoom, left);
    if (tellHim)
        FContext.SendToUser(user, PN_ExitRoom, left);
}

void TRoomService::LeaveAllRooms(const TUserAccount& user) {
    for (TServerRoom* room : FContext.Directory().Rooms()) {
        if (room->HasMember(&user))
            RemoveMember(*room, user, false);
    }
}

// --- room traffic -----------------------------------------------------------

TServerRoom* TRoomService::PresentRoom(TServerSession& session, const TJsonObject& m,
                                       const char* what) {
    const int roomId = m.I32("roomid");
    TServerRoom* room = FContext.Directory().FindRoom(roomId);
    if (!room || !room->HasMember(session.User())) {
        session.LogProblem(QStringLiteral("%1 for room %2 ignored: not in that room")
                               .arg(QLatin1String(what))
                               .arg(roomId));
        return nullptr;
    }
    return room;
}

void TRoomService::RoomMessage(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = PresentRoom(session, m, "room message");
    if (!room)
        return;
    const TUserAccount& user = *session.User();
    // A member put on the black list while present may read but not speak.
    if (TPermissions::IsBlockedFrom(user, *room)) {
        session.LogProblem(
            QStringLiteral("room message refused: blocked in room %1").arg(room->RoomID));
        return;
    }
    if (const QString field = TooLong(m, true, false); !field.isEmpty()) {
        RefuseTooLong(session, *room, field);
        return;
    }
    const bool alone = m.B("isalone");
    const TUserAccount* target = FContext.Directory().FindUser(m.S("touser"));
    if (alone && (!target || !room->HasMember(target) || target == &user)) {
        session.LogProblem(
            QStringLiteral("one-to-one room message ignored: the addressee is not present"));
        return;
    }
    TJsonWriter message;
    message.AddString("deptid", room->Deptid)
        .AddInt("roomid", room->RoomID)
        .AddInt("fromusertype", user.UserType)
        .AddBool("fromuseribteach", user.IBTeach)
        .AddString("fromuser", user.UserId)
        .AddString("fromnickname", user.NickName)
        .AddInt("tousertype", target ? target->UserType : 0)
        .AddString("touser", target ? target->UserId : QString())
        .AddString("content", m.S("content"))
        .AddString("font", m.S("font"))
        .AddBool("isalone", alone)
        .AddString("imgdata", m.S("imgdata"))
        .AddString("createdate", FContext.NowText());
    if (!alone) {
        FContext.SendToMembers(*room, PN_RoomMessage, message);
        FContext.Remember(*room, PN_RoomMessage, message);
        return;
    }
    // A one-to-one message inside a room reaches the two, and the
    // administrators present, who oversee the room's private talk too.
    std::vector<TServerSession*> readers{&session};
    for (const TUserAccount* member : room->Members()) {
        if (member == target || TPermissions::IsAdminOf(*member, room->Deptid)) {
            if (TServerSession* s = FContext.Online().SessionOf(*member))
                readers.push_back(s);
        }
    }
    TServerContext::SendToSessions(readers, PN_RoomMessage, message);
}

void TRoomService::Instruction(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = PresentRoom(session, m, "instruction");
    if (!room)
        return;
    const TUserAccount& user = *session.User();
    if (!TPermissions::CanTeachInRoom(user, *room)) {
        session.LogProblem(
            QStringLiteral("instruction refused: not a teacher of room %1").arg(room->RoomID));
        return;
    }
    if (const QString field = TooLong(m, false, true); !field.isEmpty()) {
        RefuseTooLong(session, *room, field);
        return;
    }
    TJsonWriter order;
    order.AddInt("roomid", room->RoomID)
        .AddString("deptid", room->Deptid)
        .AddString("fromuser", user.UserId)
        .AddString("fromnickname", user.NickName)
        .AddInt("usertype", user.UserType)
        .AddString("content", m.S("content"))
        .AddString("font", m.S("font"))
        .AddString("hidestr", m.S("hidestr"))
        .AddString("createdate", FContext.NowText());
    FContext.SendToMembers(*room, PN_Instruction, order);
    FContext.Remember(*room, PN_Instruction, order);
    ChargeSubscribers(*room, m.S("content"));
}

void TRoomService::RefuseTooLong(TServerSession& session, const TServerRoom& room,
                                 const QString& field) {
    // The room message has no answer of its own: the sender is told by a
    // system hint, and nobody else sees anything.
    TJsonWriter hint;
    hint.AddInt("noticetype", 99)
        .AddInt("roomid", -1)
        .AddString("content", QStringLiteral("您在互动区【%1】发送的内容太长，没有发出！")
                                  .arg(room.RoomName.toHtmlEscaped()));
    session.Send(PN_Notice, hint);
    session.LogProblem(QStringLiteral("room %1: message refused, its \"%2\" is too long")
                           .arg(room.RoomID)
                           .arg(field));
}

void TRoomService::ChargeSubscribers(const TServerRoom& room, const QString& content) {
    // Subscribers get the expert's instructions by SMS: one message each off
    // their balance. No SMS is really sent.
    const TUserAccount* expert = FContext.Directory().FindUser(room.CreateUser);
    if (!expert)
        return;
    // An SMS carries text, not the instruction's markup.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    const QString text = expert->NickName + QStringLiteral(": ") +
                         QString(content).remove(tags).simplified().left(300);
    for (TUserAccount* user : FContext.Directory().Users()) {
        if (!user->Subscriptions.contains(expert->Key()) || !FContext.Store().SpendSms(*user, 1))
            continue;
        if (!FContext.Sms().Send(expert->UserId, {user->PhoneNum}, text, FContext.NowText())) {
            FContext.Store().RefundSms(*user, 1);
            continue;
        }
        // The balance the store now holds: the client shows it rather than
        // counting down its own copy, which misses top-ups made since login.
        TJsonWriter decrease;
        decrease.AddInt("smscount", user->PhoneMesCount);
        FContext.SendToUser(*user, PN_DecreaseCmsCount, decrease);
    }
}

void TRoomService::ImageUploadEnd(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = PresentRoom(session, m, "picture notice");
    if (!room)
        return;
    const QString name = m.S("md5filename");
    if (!TFileNames::IsUploadName(name)) {
        session.LogProblem(QStringLiteral("picture notice ignored: not an uploaded file's name"));
        return;
    }
    TJsonWriter notice;
    notice.AddInt("roomid", room->RoomID).AddString("md5filename", name);
    FContext.SendToMembers(*room, PN_ImageUploadEnd, notice);
}

// --- music ------------------------------------------------------------------

TJsonWriter TRoomService::MusicMessage(const TUserAccount& user, const TServerRoom& room,
                                       const QString& bareName, qint64 playType, bool loop) const {
    TJsonWriter music;
    music.AddInt("roomid", room.RoomID)
        .AddString("deptid", room.Deptid)
        .AddInt("usertype", user.UserType)
        .AddString("userid", user.UserId)
        .AddString("fromnickname", user.NickName)
        .AddString("musicfilename", bareName)
        .AddInt("musicplaytype", playType)
        .AddBool("isloop", loop);
    return music;
}

void TRoomService::MusicPlay(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = PresentRoom(session, m, "music command");
    if (!room)
        return;
    const qint64 type = m.I("musicplaytype");
    if (!TPermissions::CanTeachInRoom(*session.User(), *room) || type < 0 || type > MaxPlayType) {
        session.LogProblem(QStringLiteral("music command refused in room %1").arg(room->RoomID));
        return;
    }
    const QString file = TFileNames::BareName(m.S("musicfilename"));
    room->FollowMusic(static_cast<int>(type), file);
    // Every member follows the command, the expert's own client included.
    FContext.SendToMembers(*room, PN_MusicPlay,
                           MusicMessage(*session.User(), *room, file, type, m.B("isloop")));
}

void TRoomService::MusicPosition(TServerSession& session, const TJsonObject& m) {
    TServerRoom* room = PresentRoom(session, m, "music state");
    if (!room)
        return;
    const qint64 type = m.I("musicplaytype");
    const TUserAccount* target = FContext.Directory().FindUser(m.S("touser"));
    // Every expert present sends his player's state to a newcomer; the state
    // that counts is the room's own expert's, or a visiting expert's idle
    // player would stop the music the newcomer just started.
    if (!room->IsOwner(*session.User()) || !target || !room->HasMember(target) || type < 0 ||
        type > MaxPlayType)
        return;
    // A state that is not this room's music (the expert's player serves all
    // his rooms) reaches the newcomer as a stopped player: he hears nothing
    // of another room and still follows this room's next command.
    const QString file = TFileNames::BareName(m.S("musicfilename"));
    const bool roomsMusic = room->IsRoomMusic(static_cast<int>(type), file);
    TJsonWriter music = roomsMusic
                            ? MusicMessage(*session.User(), *room, file, type, m.B("isloop"))
                            : MusicMessage(*session.User(), *room, QString(), PT_Stop, false);
    music.AddString("touser", target->UserId).AddInt("postion", roomsMusic ? m.I("postion") : 0);
    FContext.SendToUser(*target, PN_MusicPosition, music);
}
