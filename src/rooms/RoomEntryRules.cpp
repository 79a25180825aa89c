#include "RoomEntryRules.h"

#include <ListMembership.h>
#include <UserTypeName.h>

TRoomEntryAction DecideRoomEntry(const TRoomItem& room, bool windowOpen, const QString& myUserId,
                                 int myUserType) {
    if (windowOpen)
        return TRoomEntryAction::ActivateTab;
    if (IsInBarList(room.BackList, myUserId))
        return TRoomEntryAction::Blacklisted;
    switch (myUserType) {
    case utCustomer:
    case utCtaIb:
        return room.NeedPwd ? TRoomEntryAction::AskPassword : TRoomEntryAction::Enter;
    case utExpert:
    case utDeptAdmin:
    case utSuperAdmin:
        return TRoomEntryAction::Enter;
    default:
        return TRoomEntryAction::Nothing;
    }
}
