#pragma once

#include <JsonWriter.h>
#include <QString>

class TServerContext;
class TServerRoom;
struct TUserAccount;

// The list texts of the protocol, as one viewer is to see them: the contact
// list, the room list and the members present in a room.
class TWireLists {
public:
    // {"userlist":[...]}: the viewer's contacts with live online flags and
    // the viewer's own SMS subscriptions.
    static QString ContactListText(const TServerContext& context, const TUserAccount& viewer);
    // {"roomlist":[...]}: the rooms the viewer can see.
    static QString RoomListText(const TServerContext& context, const TUserAccount& viewer);
    // One room of the room list. The password goes only to those who may
    // edit the room; everybody else learns only that one is needed.
    static TJsonWriter RoomEntry(const TServerContext& context, const TUserAccount& viewer,
                                 const TServerRoom& room);
    // {"userlist":[...]}: the members present, in the order they entered.
    static QString MemberListText(const TServerRoom& room);
};
