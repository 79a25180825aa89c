#include "PermissionFilter.h"

#include <QRegularExpression>

bool IsModulePermitted(const QString& enumModule, int code) {
    static const QRegularExpression sep(QStringLiteral("[,\\s]+"));
    const QString wanted = QString::number(code);
    const QStringList parts = enumModule.split(sep, Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ApplyPermissionFilter(int userType, const QString& enumModule, std::vector<TTopMenu>& menus,
                           std::vector<TCommandItem>& items) {
    if (userType == 99)
        return;
    TTopMenu* crm = nullptr;
    for (TTopMenu& m : menus)
        if (m.Caption == kCrmMenu)
            crm = &m;
    if (crm)
        crm->Visible = false;
    for (TCommandItem& item : items) {
        if (item.IsToolButton()) {
            item.Visible = IsModulePermitted(enumModule, item.Code);
            continue;
        }
        if (item.IsSeparator())
            continue;
        if (item.Visible && !IsModulePermitted(enumModule, item.Code))
            item.Visible = false;
        if (crm && item.Menu == kCrmMenu && item.Visible)
            crm->Visible = true;
    }
}
