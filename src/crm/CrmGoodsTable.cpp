/*
 * Reads t_goods in one forward-only pass into plain rows that outlive the query. An empty table
 * and a failed query both give an empty list; only the failure writes to error, when one is given.
 */
#include "CrmGoodsTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QList<TCrmGoodsRow> CrmLoadGoodsRows(const QSqlDatabase& db, QString* error) {
    QList<TCrmGoodsRow> rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT typeen, type, belong FROM t_goods ORDER BY belong, typeen"))) {
        if (error)
            *error = query.lastError().text();
        return rows;
    }
    while (query.next())
        rows.append(
            {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return rows;
}
