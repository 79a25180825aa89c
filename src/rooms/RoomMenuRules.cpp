#include "RoomMenuRules.h"

#include <UserTypeName.h>

TRoomMenuRules RoomMenuRulesFor(int userType) {
    TRoomMenuRules rules;
    switch (userType) {
    case utCustomer:
    case utExpert:
    case utCtaIb:
        rules.ManageItemsVisible = false;
        break;
    case utDeptAdmin:
        rules.ManageItemsVisible = true;
        break;
    case utSuperAdmin:
        rules.ManageItemsVisible = true;
        rules.ClearOwnDepartment = true;
        break;
    default:
        break;
    }
    return rules;
}

TRoomEditDialog RoomEditDialogFor(int userType) {
    switch (userType) {
    case utExpert:
        return TRoomEditDialog::Expert;
    case utDeptAdmin:
    case utSuperAdmin:
        return TRoomEditDialog::Administrator;
    default:
        return TRoomEditDialog::None;
    }
}
