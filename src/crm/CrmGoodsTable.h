#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One row of t_goods as the goods picker lists it.
struct TCrmGoodsRow {
    QString Code;     // typeen
    QString Name;     // type
    QString Exchange; // belong
};

// Every goods row ordered by exchange, then code.
QList<TCrmGoodsRow> CrmLoadGoodsRows(const QSqlDatabase& db, QString* error = nullptr);
