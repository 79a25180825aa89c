/*
 * Fills T_OperType of a test database with the type numbers and their display names.
 */
#pragma once

#include "CrmTestDatabase.h"

#include <QList>
#include <QPair>
#include <QString>

// The user types of the service, as the user windows list them.
inline bool SeedCrmUserTypes(TCrmTestDatabase& db) {
    const QList<QPair<int, QString>> types = {{1, QStringLiteral("客户")},
                                              {2, QStringLiteral("专家")},
                                              {3, QStringLiteral("部门管理员")},
                                              {4, QStringLiteral("CTA-IB")},
                                              {99, QStringLiteral("超级管理员")}};
    // Stops at the first insert that fails; earlier rows stay, and db.Error() tells the reason.
    for (const auto& [id, name] : types)
        if (!db.Exec(QStringLiteral("INSERT INTO T_OperType (TypeID, TypeName) VALUES (?, ?)"),
                     {id, name}))
            return false;
    return true;
}
