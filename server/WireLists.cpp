#include "WireLists.h"

#include "Directory.h"
#include "JsonArrayWriter.h"
#include "OnlineUsers.h"
#include "Permissions.h"
#include "ServerContext.h"

namespace {
QLatin1StringView K(const char* key) {
    return QLatin1StringView(key);
}
} // namespace

QString TWireLists::ContactListText(const TServerContext& context, const TUserAccount& viewer) {
    TJsonArrayWriter list;
    for (const TUserAccount* other : context.Directory().Users()) {
        if (!TPermissions::IsContact(viewer, *other))
            continue;
        TJsonWriter entry;
        entry.AddString(K("userid"), other->UserId)
            .AddString(K("deptid"), other->Deptid)
            .AddInt(K("usertype"), other->UserType)
            .AddInt(K("sex"), other->Sex)
            .AddString(K("nickname"), other->NickName)
            .AddString(K("phonenum"), other->PhoneNum)
            .AddBool(K("isonline"), context.Online().IsOnline(*other))
            .AddBool(K("getcms"), viewer.Subscriptions.contains(other->Key()));
        list.Add(entry);
    }
    return list.ObjectText(K("userlist"));
}

TJsonWriter TWireLists::RoomEntry(const TServerContext& context, const TUserAccount& viewer,
                                  const TServerRoom& room) {
    const TUserAccount* owner = context.Directory().FindUser(room.CreateUser);
    TJsonWriter entry;
    entry.AddInt(K("roomid"), room.RoomID)
        .AddString(K("roomname"), room.RoomName)
        .AddInt(K("usercount"), room.UserCount())
        .AddString(K("createtime"), room.CreateTime)
        .AddString(K("createuser"), room.CreateUser)
        .AddString(K("nickname"), owner ? owner->NickName : room.CreateUser)
        .AddBool(K("needpwd"), room.NeedPwd())
        .AddString(K("roompwd"),
                   TPermissions::CanManageRoom(viewer, room) ? room.RoomPwd : QString())
        .AddString(K("roommark"), room.Mark)
        .AddString(K("roomdeptid"), room.Deptid)
        .AddString(K("backlist"), room.BackList)
        .AddString(K("assistantlist"), room.AssistantList)
        .AddBool(K("isonline"), owner && context.Online().IsOnline(*owner))
        .AddInt(K("svbegintime"), room.SVBeginTime)
        .AddInt(K("svendtime"), room.SVEndTime);
    return entry;
}

QString TWireLists::RoomListText(const TServerContext& context, const TUserAccount& viewer) {
    TJsonArrayWriter list;
    for (const TServerRoom* room : context.Directory().Rooms()) {
        if (TPermissions::CanSeeRoom(viewer, *room))
            list.Add(RoomEntry(context, viewer, *room));
    }
    return list.ObjectText(K("roomlist"));
}

QString TWireLists::MemberListText(const TServerRoom& room) {
    TJsonArrayWriter list;
    for (const TUserAccount* member : room.Members()) {
        TJsonWriter entry;
        entry.AddString(K("userid"), member->UserId)
            .AddInt(K("usertype"), member->UserType)
            .AddInt(K("sex"), member->Sex)
            .AddString(K("username"), member->NickName);
        list.Add(entry);
    }
    return list.ObjectText(K("userlist"));
}
