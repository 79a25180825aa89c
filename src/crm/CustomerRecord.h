#pragma once

#include "CrmDialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// One customer row as the customer dialog edits it: column name → value,
// every column of t_customer except the key. A missing or null value is
// stored as NULL.
struct TCustomerRecord {
    QVariantMap Values;

    QVariant Value(const QString& column) const { return Values.value(column); }
    void Set(const QString& column, const QVariant& value) { Values.insert(column, value); }

    // The columns the dialog writes, in table order.
    static QStringList Columns();
    // The maximum length of a text column, or 0 for a column that is no text.
    static int MaxLength(const QString& column);
    // The date columns (stored as date-times).
    static bool IsDate(const QString& column);
    // The defaults of a new customer owned by owner, registered today.
    static TCustomerRecord NewFor(const QString& owner, const QDate& today);
};

// A stored date-time as the date it names: the drivers hand back text on
// SQLite and QDateTime elsewhere; null or unreadable gives an invalid date.
QDate CrmDateOf(const QVariant& stored);

// The values of a row's columns as statements bind them: null stays NULL,
// dates become the dialect's date-time text at midnight, texts are cut to
// their column's width (maxLength > 0), booleans become 0/1 and the rest
// integers.
QVariantList CrmBindRow(const TCrmDialect& dialect, const QStringList& columns,
                        const QVariantMap& values,
                        const std::function<bool(const QString&)>& isDate,
                        const std::function<int(const QString&)>& maxLength);

// Runs a statement that must change at least one row: a row that is gone
// (deleted meanwhile) is an error, never a silent success.
bool CrmExecChanging(QSqlDatabase db, const QString& sql, const QVariantList& values,
                     QString* error);

// Reads and writes one customer by its key. Every value is bound; texts
// longer than their column are cut to it, so no engine refuses the row.
class TCustomerRecordStore {
public:
    TCustomerRecordStore(QSqlDatabase db, TCrmDialect dialect)
        : FDb(std::move(db)), FDialect(dialect) {}

    std::optional<TCustomerRecord> Load(qint64 no, QString* error = nullptr) const;
    // The new customer's key.
    std::optional<qint64> Insert(const TCustomerRecord& record, QString* error = nullptr) const;
    bool Update(qint64 no, const TCustomerRecord& record, QString* error = nullptr) const;

private:
    QVariantList Bound(const TCustomerRecord& record) const;

    QSqlDatabase FDb;
    TCrmDialect FDialect;
};
