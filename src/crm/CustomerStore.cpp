/*
 * Runs a list of statements with their values as one transaction. DeleteCustomers and Reassign
 * only build the list; InTransaction executes it in order and rolls back at the first failure.
 * Affected rows are not counted, so a key without a row is no error here, unlike in
 * CrmExecChanging.
 */
#include "CustomerStore.h"

#include <QSqlError>
#include <QSqlQuery>

bool TCustomerStore::InTransaction(const QList<QPair<QString, QVariantList>>& statements,
                                   QString* error) {
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!FDb.transaction())
        return fail(FDb.lastError().text());
    QSqlQuery query(FDb);
    for (const auto& [sql, values] : statements) {
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            // The error text is copied first, because finishing the query or rolling back may
            // reset it.
            const QString text = query.lastError().text();
            query.finish();
            FDb.rollback();
            return fail(text);
        }
    }
    // Ends the last statement before the commit, which an active statement can block on some
    // engines.
    query.finish();
    if (!FDb.commit()) {
        const QString text = FDb.lastError().text();
        FDb.rollback();
        return fail(text);
    }
    return true;
}

bool TCustomerStore::DeleteCustomers(const QList<qint64>& nos, QString* error) {
    QList<QPair<QString, QVariantList>> statements;
    for (const qint64 no : nos)
        statements.append({QStringLiteral("DELETE FROM t_custtrace WHERE CustNo = ?"), {no}});
    for (const qint64 no : nos)
        statements.append({QStringLiteral("DELETE FROM t_customer WHERE No = ?"), {no}});
    return InTransaction(statements, error);
}

bool TCustomerStore::Reassign(const QList<qint64>& nos, const QString& owner, QString* error) {
    if (owner.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("所属人员不能为空！");
        return false;
    }
    QList<QPair<QString, QVariantList>> statements;
    // An empty selection gives an empty list, which commits without a change and returns true.
    for (const qint64 no : nos)
        statements.append({QStringLiteral("UPDATE t_customer SET BOperID = ? WHERE No = ?"),
                           {owner.trimmed(), no}});
    return InTransaction(statements, error);
}
