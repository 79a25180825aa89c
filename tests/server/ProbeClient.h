#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <ZelAppClient.h>

// A real client object whose events are recorded, so a test can wait for
// what the server sent and look at it afterwards.
class TProbeClient {
public:
    struct TEnter {
        bool Ok = false;
        QString Info;
        int RoomID = 0;
        QString UserId; // the member who entered; empty on failure
        int UserType = 0;
        int UserCount = 0;
        QString Notice;
    };
    struct TExit {
        int RoomID = 0;
        int UserType = 0;
        int UserCount = 0;
        QString UserId;
        QString NickName;
    };
    struct TRoomChange { // kick, assistant and list changes
        int RoomID = 0;
        QString Value;
        QString Deptid;
    };
    struct TCreate {
        bool Ok = false;
        TRoomItem Room;
        QString Error;
    };
    struct TDelete {
        QString UserId;
        bool Ok = false;
        int RoomID = 0;
    };
    struct TNotice {
        int RoomID = 0;
        int Type = 0;
        QString Content;
    };

    TProbeClient(const QString& userId, const QString& password);

    TZelAppClient Client;

    QList<int> Logins; // errorid of each login answer
    QStringList FriendLists;
    QList<QPair<QString, bool>> States;
    QList<bool> Connects;
    QList<TRoomItem> Rooms;
    QList<TEnter> Enters;
    QList<TExit> Exits;
    QList<QPair<int, QString>> RoomUsers;
    QList<TMessageItem> Messages;
    QList<TOrderItem> Orders;
    QList<TRoomChange> Kicks;
    QList<TRoomChange> NewAssistants;
    QList<TRoomChange> BackLists;
    QList<TCreate> Creates;
    QList<TDelete> Deletes;
    QList<TNotice> Notices;
    QStringList ForcedOff;
    int Disconnects = 0;

    // Logs in and waits for the answer; returns its errorid, -1 without one.
    int Login();
    // Signs on to the room service and waits for the positive answer.
    bool SignOn();
    // Enters a room and waits for this user's own entry answer.
    bool Enter(int roomId, const QString& roomPassword = QString());
    // The answer of the last Enter, or of this user's last entry.
    TEnter LastOwnEnter(int roomId) const;

    // A room message as the room window sends it.
    void SendRoomMessage(int roomId, const QString& content, const QString& toUser = QString(),
                         bool alone = false);
    void SendInstruction(int roomId, const QString& content, const QString& hide = QString());

    QList<TMessageItem> MessagesWith(const QString& content) const;
    QList<QPair<QString, bool>> StatesOf(const QString& userId) const;
};

// The "userid" of each entry of a contact or member list text ("userlist").
QStringList UserIdsOf(const QString& listText);
