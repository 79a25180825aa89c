#pragma once

#include "CrmDialect.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One follow-up of a customer.
struct TCustTrace {
    qint64 No = 0;
    qint64 CustNo = 0;
    QDate Date;
    QString Text;
};

// The follow-ups of one customer: read newest first, added, changed and
// deleted one at a time. Texts longer than the column are cut to it.
class TCustTraceStore {
public:
    static constexpr int MaxTextLength = 500;

    TCustTraceStore(QSqlDatabase db, TCrmDialect dialect) : FDb(std::move(db)), FDialect(dialect) {}

    // Newest date first; follow-ups of one day newest entry first.
    std::optional<QList<TCustTrace>> List(qint64 custNo, QString* error = nullptr) const;
    std::optional<qint64> Add(qint64 custNo, const QDate& date, const QString& text,
                              QString* error = nullptr) const;
    bool Edit(qint64 no, const QDate& date, const QString& text, QString* error = nullptr) const;
    bool Remove(qint64 no, QString* error = nullptr) const;

private:
    QSqlDatabase FDb;
    TCrmDialect FDialect;
};
