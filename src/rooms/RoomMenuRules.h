#pragma once

#include <optional>

// The room list's menu by the user's type, applied at every sign-on: the
// managing items ("编辑互动区", "删除互动区", "新建互动区") are hidden for
// customers, experts and CTA-IB agents and shown for administrators; other
// types leave the menu as it is. The super administrator works across
// departments, so his own department is cleared.
struct TRoomMenuRules {
    std::optional<bool> ManageItemsVisible;
    bool ClearOwnDepartment = false;
};
TRoomMenuRules RoomMenuRulesFor(int userType);

// Which edit dialog "编辑互动区" opens.
enum class TRoomEditDialog { None, Expert, Administrator };
TRoomEditDialog RoomEditDialogFor(int userType);
