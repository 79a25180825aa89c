#pragma once

#include <BaseInfoItem.h>
#include <InfoType.h>
#include <QString>
#include <optional>

// Where a room item goes and what it does besides.
enum class TRoomPane { None, Public, Alone, Instruction, Notice };
enum class TRoomSound { None, PubMes, RoomMes, CmdMes };

// Who looks at the room: the signed-in user and his sound switch.
struct TRoomViewer {
    QString UserId;
    int UserType = 0;
    bool RoomSoundOn = true;
};

struct TRoomRoute {
    TRoomPane Pane = TRoomPane::None;
    bool ReplacePane = false; // the notice pane shows only the newest notice
    QString Html;
    // A change of the room's expert-online state, when the item says so.
    std::optional<bool> ExpertOnline;
    TRoomSound Sound = TRoomSound::None;
    // Highlight the room's tab and flash the taskbar entry.
    bool Highlight = false;
};

// The name a message's header shows. receiverName is the addressee's name
// as the room window lists him (his user ID when he is not listed).
QString RoomHeaderName(TInfoType type, const TBaseInfoItem& item, const TRoomViewer& viewer,
                       const QString& receiverName);

// Whether a user ID is the given one, as the service compares IDs.
bool SameUser(const QString& a, const QString& b);

// The decision for one item of an open room. roomCreateUser: the room's
// owner; only his arrival or exit changes the expert-online state (another
// expert visiting the room must not mark the owner online or offline). A
// font that cannot be read falls back to the default font: the message is
// kept rather than lost.
TRoomRoute RouteRoomItem(TInfoType type, const TBaseInfoItem& item, const TRoomViewer& viewer,
                         const QString& receiverName, const QString& roomCreateUser);

// Whether an arrival or exit of this user changes the room's expert-online
// state: an expert who owns the room.
bool IsRoomOwnerExpert(int userType, const QString& userId, const QString& roomCreateUser);
