/*
 * Sets the Visible flags of menu and command records from the user's module list, without touching
 * a widget.
 */
#include "PermissionFilter.h"

#include <ListMembership.h>

bool IsModulePermitted(const QString& enumModule, int code) {
    return HasModule(QString::number(code), enumModule);
}

void ApplyPermissionFilter(int userType, const QString& enumModule, std::vector<TTopMenu>& menus,
                           std::vector<TCommandItem>& items) {
    if (userType == 99)
        return;
    TTopMenu* crm = nullptr;
    for (TTopMenu& m : menus)
        if (m.Caption == kCrmMenu)
            crm = &m;
    // Hidden before the loop, because the loop can only switch it back on.
    if (crm)
        crm->Visible = false;
    for (TCommandItem& item : items) {
        if (item.IsToolButton()) {
            item.Visible = IsModulePermitted(enumModule, item.Code);
            continue;
        }
        if (item.IsSeparator())
            continue;
        // This only hides: an item that is already invisible stays so even when its code is
        // permitted.
        if (item.Visible && !IsModulePermitted(enumModule, item.Code))
            item.Visible = false;
        if (crm && item.Menu == kCrmMenu && item.Visible)
            crm->Visible = true;
    }
}
