#pragma once

#include <QString>
#include <RoomItem.h>

// What "进入互动区" does for the selected room.
enum class TRoomEntryAction {
    Nothing,     // no row, or a user type that does not enter rooms
    ActivateTab, // the room's window is open already: show it, send nothing
    Blacklisted, // "您已经被加入该互动区的黑名单了！"
    AskPassword, // customers and CTA-IB agents at a room that needs one
    Enter,       // enter with an empty password
};

// The entry decision: an open window first, then the blacklist (before any
// password prompt), then the password by user type: types 1 and 4 are asked
// when the room needs a password, types 2, 3 and 99 never are.
TRoomEntryAction DecideRoomEntry(const TRoomItem& room, bool windowOpen, const QString& myUserId,
                                 int myUserType);

inline QString BlacklistedText() {
    return QStringLiteral("您已经被加入该互动区的黑名单了！");
}
