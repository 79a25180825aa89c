#include "WireLists.h"

#include "Directory.h"
#include "JsonArrayWriter.h"
#include "OnlineUsers.h"
#include "Permissions.h"
#include "ServerContext.h"

QString TWireLists::ContactListText(const TServerContext& context, const TUserAccount& viewer) {
    TJsonArrayWriter list;
    for (const TUserAccount* other : context.Directory().Users()) {
        if (!TPermissions::IsContact(viewer, *other))
            continue;
        TJsonWriter entry;
        entry.AddString("userid", other->UserId)
            .AddString("deptid", other->Deptid)
            .AddInt("usertype", other->UserType)
            .AddInt("sex", other->Sex)
            .AddString("nickname", other->NickName)
            .AddString("phonenum", other->PhoneNum)
            .AddBool("isonline", context.Online().IsOnline(*other))
            .AddBool("getcms", viewer.Subscriptions.contains(other->Key()));
        list.Add(entry);
    }
    return list.ObjectText("userlist");
}

TJsonWriter TWireLists::RoomEntry(const TServerContext& context, const TUserAccount& viewer,
                                  const TServerRoom& room) {
    const TUserAccount* owner = context.Directory().FindUser(room.CreateUser);
    TJsonWriter entry;
    entry.AddInt("roomid", room.RoomID)
        .AddString("roomname", room.RoomName)
        .AddInt("usercount", room.UserCount())
        .AddString("createtime", room.CreateTime)
        .AddString("createuser", room.CreateUser)
        .AddString("nickname", owner ? owner->NickName : room.CreateUser)
        .AddBool("needpwd", room.NeedPwd())
        .AddString("roompwd", TPermissions::CanManageRoom(viewer, room) ? room.RoomPwd : QString())
        .AddString("roommark", room.Mark)
        .AddString("roomdeptid", room.Deptid)
        .AddString("backlist", room.BackList)
        .AddString("assistantlist", room.AssistantList)
        .AddBool("isonline", owner && context.Online().IsOnline(*owner))
        .AddInt("svbegintime", room.SVBeginTime)
        .AddInt("svendtime", room.SVEndTime);
    return entry;
}

QString TWireLists::RoomListText(const TServerContext& context, const TUserAccount& viewer) {
    TJsonArrayWriter list;
    for (const TServerRoom* room : context.Directory().Rooms()) {
        if (TPermissions::CanSeeRoom(viewer, *room))
            list.Add(RoomEntry(context, viewer, *room));
    }
    return list.ObjectText("roomlist");
}

QString TWireLists::MemberListText(const TServerRoom& room) {
    TJsonArrayWriter list;
    for (const TUserAccount* member : room.Members()) {
        TJsonWriter entry;
        entry.AddString("userid", member->UserId)
            .AddInt("usertype", member->UserType)
            .AddInt("sex", member->Sex)
            .AddString("username", member->NickName);
        list.Add(entry);
    }
    return list.ObjectText("userlist");
}
