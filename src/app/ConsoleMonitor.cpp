#include "ConsoleMonitor.h"

#include <AppSettings.h>
#include <LoginRules.h>

#include <QDateTime>
#include <UserData.h>
#include <UserTypeName.h>
#include <ZelAppClient.h>

TConsoleMonitor::TConsoleMonitor(TZelAppClient& client, QTextStream& out, QObject* parent)
    : QObject(parent), FClient(client), FOut(out) {
    Wire();
}

void TConsoleMonitor::Print(const QString& line) {
    FOut << QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss ")) << line << Qt::endl;
}

void TConsoleMonitor::Start(const QString& userId, const QString& password,
                            const QString& greeting) {
    FGreeting = greeting;
    FClient.MeInfo.UserId = userId;
    FClient.MeInfo.UserPwd = password;
    Print(QStringLiteral("connecting to %1:%2 as %3")
              .arg(FClient.Host())
              .arg(FClient.Port())
              .arg(userId));
    FClient.Login();
}

void TConsoleMonitor::Wire() {
    TZelAppClient& c = FClient;
    c.OnLogin = [this](TZelAppClient* client, int errorid) {
        if (errorid != 0) {
            const QString text = LoginErrorMessage(errorid, TAppSettings().HomePage());
            Print(QStringLiteral("login refused (errorid %1) %2").arg(errorid).arg(text));
            emit Finished(3);
            return;
        }
        // The user's folder and history database, copied from the template.
        PrepareUserData(client->MeInfo.UserId);
        QString type = QString::number(client->MeInfo.UserType);
        GetUserTypeName(client->MeInfo.UserType, type);
        Print(QStringLiteral("logged in: %1 (%2), %3, department %4")
                  .arg(client->MeInfo.NickName, client->MeInfo.UserId, type,
                       client->MeInfo.DeptName));
        client->Connect();
    };
    c.OnImFriendList = [this](TZelAppClient*, const QString& list) {
        Print(QStringLiteral("contact list: %1 characters").arg(list.size()));
    };
    c.OnUserState = [this](TZelAppClient*, const QString& user, bool online) {
        Print(QStringLiteral("%1 is %2")
                  .arg(user, online ? QStringLiteral("online") : QStringLiteral("offline")));
    };
    c.OnConnect = [this](TZelAppClient*, bool ok) {
        Print(ok ? QStringLiteral("signed on to the rooms")
                 : QStringLiteral("sign-on refused or connection failed"));
        if (!ok)
            emit Finished(4);
    };
    c.OnAddRoomItem = [this](TZelAppClient* client, std::unique_ptr<TRoomItem> room) {
        Print(QStringLiteral("room %1 \"%2\" by %3, %4 present%5")
                  .arg(room->RoomID)
                  .arg(room->RoomName, room->NickName)
                  .arg(room->UserCount)
                  .arg(room->NeedPwd ? QStringLiteral(", password") : QString()));
        if (!FEnteredRoom && !room->NeedPwd) {
            FEnteredRoom = true;
            client->EnterRoom(room->Deptid, room->RoomID, room->CreateUser, QString());
        }
    };
    c.OnEnterRoom = [this](TZelAppClient* client, std::unique_ptr<TMeInfo> member,
                           const TRoomItem& room, bool ok, const QString& info) {
        if (!ok) {
            Print(QStringLiteral("could not enter room %1: %2").arg(room.RoomID).arg(info));
            return;
        }
        Print(QStringLiteral("%1 entered room %2 (%3 present)")
                  .arg(member->NickName)
                  .arg(room.RoomID)
                  .arg(room.UserCount));
        if (member->UserId.compare(client->MeInfo.UserId, Qt::CaseInsensitive) == 0 &&
            !FGreeting.isEmpty()) {
            TMessageItem message;
            message.RoomID = room.RoomID;
            message.Deptid = room.Deptid;
            message.Content = FGreeting.toHtmlEscaped();
            client->SendMes(message);
        }
    };
    c.OnExitRoom = [this](TZelAppClient*, int roomId, int, int count, const QString&,
                          const QString& nick) {
        Print(QStringLiteral("%1 left room %2 (%3 present)").arg(nick).arg(roomId).arg(count));
    };
    c.OnRecMes = [this](TZelAppClient*, const TMessageItem& m) {
        Print(QStringLiteral("[room %1] %2%3: %4")
                  .arg(m.RoomID)
                  .arg(m.FromNickName, m.IsHistory ? QStringLiteral(" (history)") : QString(),
                       m.Content));
    };
    c.OnRecCmd = [this](TZelAppClient*, const TOrderItem& o) {
        Print(QStringLiteral("[room %1] instruction from %2: %3")
                  .arg(o.RoomID)
                  .arg(o.FromUser, o.Content));
    };
    c.OnRecNotice = [this](TZelAppClient*, int roomId, int type, const QString& content) {
        Print(QStringLiteral("notice (type %1, room %2): %3").arg(type).arg(roomId).arg(content));
    };
    c.OnAddRoomUserItem = [this](TZelAppClient*, int roomId, bool ok, const QString& list) {
        if (ok)
            Print(QStringLiteral("members of room %1: %2 characters of list")
                      .arg(roomId)
                      .arg(list.size()));
    };
    c.OnHeartbeat = [this](TZelAppClient*, bool alive) {
        if (!alive) {
            Print(QStringLiteral("当前状态：断开"));
            emit Finished(2);
        }
    };
    c.OnDisConnect = [this](TZelAppClient*) {
        Print(QStringLiteral("当前状态：断开"));
        emit Finished(2);
    };
    c.OnDisConnectUser = [this](TZelAppClient*, const QString& reason) {
        Print(QStringLiteral("forced offline: %1").arg(reason));
        emit Finished(5);
    };
}
