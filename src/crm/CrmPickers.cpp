/*
 * Runs the SELECTs that fill the owner, CTA account and department pickers. The public functions
 * choose a statement and its bound values, and one shared helper runs it and turns the result rows
 * into picker entries. The signed-in user's type and department decide which users are offered.
 */
#include "CrmPickers.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Columns are read by position as ID, name and department, so a statement must select three in
// that order. The values are bound in the order of the question marks. On failure the list is
// empty and only error, when given, tells it from a query without rows.
QList<TCrmPickItem> Pick(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                         QString* error) {
    QList<TCrmPickItem> items;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return items;
    }
    while (query.next())
        items.append(
            {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return items;
}

} // namespace

QList<TCrmPickItem> CrmOwnerChoices(const QSqlDatabase& db, const TCrmSignIn& signIn,
                                    QString* error) {
    if (signIn.UserType == 99)
        return Pick(db,
                    QStringLiteral("SELECT OperID, OperName, DeptID FROM t_operator "
                                   "WHERE Type <> 1 ORDER BY DeptID, OperID"),
                    {}, error);
    if (signIn.UserType == 3)
        return Pick(db,
                    QStringLiteral("SELECT OperID, OperName, DeptID FROM t_operator "
                                   "WHERE Type <> 1 AND Type <> 99 AND DeptID = ? "
                                   "ORDER BY DeptID, OperID"),
                    {signIn.DeptID}, error);
    // No query runs for other user types, so error stays untouched.
    return {};
}

// The kept account passes through the first half of the OR although a customer row refers to it.
// The type and department tests stand outside the parentheses, so they apply to it as well.
QList<TCrmPickItem> CrmCtaChoices(const QSqlDatabase& db, const TCrmSignIn& signIn,
                                  const QString& keep, QString* error) {
    // NOT EXISTS rather than NOT IN: a customer row without an account
    // (NULL) would make NOT IN match nothing at all.
    return Pick(db,
                QStringLiteral("SELECT o.OperID, o.OperName, o.DeptID FROM t_operator o "
                               "WHERE o.Type = 1 AND o.DeptID = ? AND (o.OperID = ? OR NOT EXISTS "
                               "(SELECT 1 FROM t_customer c WHERE c.OperID = o.OperID)) "
                               "ORDER BY o.DeptID, o.OperID"),
                {signIn.DeptID, keep}, error);
}

QList<TCrmPickItem> CrmDeptChoices(const QSqlDatabase& db, QString* error) {
    // The empty third column is there because the helper reads three columns.
    QList<TCrmPickItem> items = Pick(
        db, QStringLiteral("SELECT DeptID, DeptName, '' FROM t_dept ORDER BY DeptID"), {}, error);
    for (TCrmPickItem& item : items)
        item.DeptID.clear();
    return items;
}
