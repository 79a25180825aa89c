#include "ProbeClient.h"

#include <JsonObject.h>
#include <TestSupport.h>

TProbeClient::TProbeClient(const QString& userId, const QString& password) {
    Client.MeInfo.UserId = userId;
    Client.MeInfo.UserPwd = password;
    Client.OnLogin = [this](TZelAppClient*, int errorid) { Logins.append(errorid); };
    Client.OnImFriendList = [this](TZelAppClient*, const QString& list) {
        FriendLists.append(list);
    };
    Client.OnUserState = [this](TZelAppClient*, const QString& id, bool online) {
        States.append({id, online});
    };
    Client.OnConnect = [this](TZelAppClient*, bool ok) { Connects.append(ok); };
    Client.OnAddRoomItem = [this](TZelAppClient*, std::unique_ptr<TRoomItem> room) {
        Rooms.append(*room);
    };
    Client.OnEnterRoom = [this](TZelAppClient*, std::unique_ptr<TMeInfo> member,
                                const TRoomItem& room, bool ok, const QString& info) {
        TEnter e;
        e.Ok = ok;
        e.Info = info;
        e.RoomID = room.RoomID;
        e.UserCount = room.UserCount;
        e.Notice = room.Notice;
        if (member) {
            e.UserId = member->UserId;
            e.UserType = member->UserType;
        }
        Enters.append(e);
    };
    Client.OnExitRoom = [this](TZelAppClient*, int roomId, int userType, int userCount,
                               const QString& userId, const QString& nickName) {
        Exits.append({roomId, userType, userCount, userId, nickName});
    };
    Client.OnAddRoomUserItem = [this](TZelAppClient*, int roomId, bool, const QString& list) {
        RoomUsers.append({roomId, list});
    };
    Client.OnRecMes = [this](TZelAppClient*, const TMessageItem& item) { Messages.append(item); };
    Client.OnRecCmd = [this](TZelAppClient*, const TOrderItem& item) { Orders.append(item); };
    Client.OnKickUser = [this](TZelAppClient*, int roomId, const QString& id, const QString& dept) {
        Kicks.append({roomId, id, dept});
    };
    Client.OnSetAssistant = [this](TZelAppClient*, int roomId, const QString& id,
                                   const QString& dept) {
        NewAssistants.append({roomId, id, dept});
    };
    Client.OnChageBackList = [this](TZelAppClient*, int roomId, const QString& list,
                                    const QString& dept) {
        BackLists.append({roomId, list, dept});
    };
    Client.OnCreateRoom = [this](TZelAppClient*, std::unique_ptr<TRoomItem> room,
                                 const QString& error) {
        TCreate c;
        c.Ok = room != nullptr;
        if (room)
            c.Room = *room;
        c.Error = error;
        Creates.append(c);
    };
    Client.OnDeleteRoom = [this](TZelAppClient*, const QString& id, bool ok, int roomId) {
        Deletes.append({id, ok, roomId});
    };
    Client.OnRecNotice = [this](TZelAppClient*, int roomId, int type, const QString& content) {
        Notices.append({roomId, type, content});
    };
    Client.OnDisConnectUser = [this](TZelAppClient*, const QString& reason) {
        ForcedOff.append(reason);
    };
    Client.OnDisConnect = [this](TZelAppClient*) { ++Disconnects; };
}

int TProbeClient::Login() {
    const qsizetype before = Logins.size();
    Client.Login();
    if (!WaitUntil([&] { return Logins.size() > before; }))
        return -1;
    return Logins.last();
}

bool TProbeClient::SignOn() {
    const qsizetype before = Connects.size();
    Client.Connect();
    return WaitUntil([&] { return Connects.size() > before; }) && Connects.last();
}

bool TProbeClient::Enter(int roomId, const QString& roomPassword) {
    const qsizetype before = Enters.size();
    Client.EnterRoom(QString(), roomId, QString(), roomPassword);
    auto own = [&] {
        for (qsizetype i = before; i < Enters.size(); ++i) {
            const TEnter& e = Enters[i];
            if (e.RoomID == roomId &&
                (!e.Ok || e.UserId.compare(Client.MeInfo.UserId, Qt::CaseInsensitive) == 0))
                return true;
        }
        return false;
    };
    return WaitUntil(own) && LastOwnEnter(roomId).Ok;
}

TProbeClient::TEnter TProbeClient::LastOwnEnter(int roomId) const {
    for (qsizetype i = Enters.size() - 1; i >= 0; --i) {
        const TEnter& e = Enters[i];
        if (e.RoomID == roomId &&
            (!e.Ok || e.UserId.compare(Client.MeInfo.UserId, Qt::CaseInsensitive) == 0))
            return e;
    }
    return {};
}

void TProbeClient::SendRoomMessage(int roomId, const QString& content, const QString& toUser,
                                   bool alone) {
    TMessageItem item;
    item.RoomID = roomId;
    item.Content = content;
    item.FontString = QStringLiteral("{\"name\":\"宋体\",\"size\":9}");
    item.ToUser = toUser;
    item.IsAlone = alone;
    Client.SendMes(item);
}

void TProbeClient::SendInstruction(int roomId, const QString& content, const QString& hide) {
    TOrderItem item;
    item.RoomID = roomId;
    item.Content = content;
    item.HideString = hide;
    Client.SendCmd(item);
}

QList<TMessageItem> TProbeClient::MessagesWith(const QString& content) const {
    QList<TMessageItem> found;
    for (const TMessageItem& m : Messages) {
        if (m.Content == content)
            found.append(m);
    }
    return found;
}

QList<QPair<QString, bool>> TProbeClient::StatesOf(const QString& userId) const {
    QList<QPair<QString, bool>> found;
    for (const auto& s : States) {
        if (s.first.compare(userId, Qt::CaseInsensitive) == 0)
            found.append(s);
    }
    return found;
}

QStringList UserIdsOf(const QString& listText) {
    QStringList ids;
    TJsonDocument doc(listText);
    for (const TJsonObject& o : doc.Root().Objects("userlist"))
        ids.append(o.S("userid"));
    return ids;
}
