#pragma once

#include <QString>
#include <vector>

// One command of the main window: a menu item or a toolbar button. The code
// is the module code the permission filter tests (0 when it has none).
struct TCommandItem {
    QString Menu;    // top-level menu caption; empty for toolbar buttons
    QString Caption; // "-" for a separator
    int Code = 0;
    QString Hint;
    QString Shortcut;          // e.g. "F8"
    bool Checkable = false;    // check item
    bool Checked = false;      // initial check state
    bool DesignHidden = false; // hidden until something shows it
    bool DesignDisabled = false;
    bool Visible = true; // what the filter leaves visible

    bool IsSeparator() const { return Caption == QStringLiteral("-"); }
    bool IsToolButton() const { return Menu.isEmpty(); }
};

// Every top-level menu of the main window (in order) with its own code.
struct TTopMenu {
    QString Caption;
    int Code = 0;
    bool Visible = true;
};

inline const QString kCrmMenu = QStringLiteral("CRM平台");

// The fixed set of commands: menus in order, their items in order, then the
// toolbar's buttons.
const std::vector<TTopMenu>& TopMenus();
std::vector<TCommandItem> MenuCommands();
std::vector<TCommandItem> ToolbarCommands();
