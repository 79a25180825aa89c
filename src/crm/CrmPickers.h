#pragma once

#include "CustomerQuery.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One entry of a user or department picker.
struct TCrmPickItem {
    QString ID;
    QString Name;
    QString DeptID; // the user's department (empty for a department entry)
};

// The owners a customer may be given: for a super administrator every user
// who is not a customer (type 1); for a department administrator those of
// his department who are neither customers nor super administrators. Other
// users choose no owner (empty list). Ordered by department and user ID.
QList<TCrmPickItem> CrmOwnerChoices(const QSqlDatabase& db, const TCrmSignIn& signIn,
                                    QString* error = nullptr);

// The CTA accounts a customer may be linked to: customers' accounts (type 1)
// of the signed-in user's department that no customer row refers to yet,
// plus "keep" (the edited customer's own account) when it is not empty.
// Ordered by department and user ID.
QList<TCrmPickItem> CrmCtaChoices(const QSqlDatabase& db, const TCrmSignIn& signIn,
                                  const QString& keep, QString* error = nullptr);

// Every department, ordered by its code (Name is the department's name).
QList<TCrmPickItem> CrmDeptChoices(const QSqlDatabase& db, QString* error = nullptr);
