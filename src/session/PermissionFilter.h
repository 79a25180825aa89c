#pragma once

#include "CommandCatalog.h"

#include <QString>
#include <vector>

// Whether the comma list holds the module code as one of its entries
// (commas and blanks separate entries; compared without regard to case).
bool IsModulePermitted(const QString& enumModule, int code);

// The permission filter over the main window's commands, run once after the
// login:
//  - the super administrator (99) sees everything;
//  - otherwise "CRM平台" is hidden first; a toolbar button (separators too)
//    stays only when its code is permitted, so code 0 needs "0" in the list;
//  - every menu item that is not a separator and not hidden by design stays
//    only when its code is permitted; a visible item under "CRM平台" shows
//    that menu again;
//  - other top-level menus are never filtered.
void ApplyPermissionFilter(int userType, const QString& enumModule, std::vector<TTopMenu>& menus,
                           std::vector<TCommandItem>& items);
