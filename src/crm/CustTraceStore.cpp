/*
 * Keeps the follow-ups in t_custtrace through bound statements on one database handle. List
 * reports a failed statement as nullopt, so an empty list means that the customer has no
 * follow-ups. Edit and Remove go through CrmExecChanging, which turns a missing row into an error.
 */
#include "CustTraceStore.h"

#include "CustomerRecord.h"

#include <QSqlError>
#include <QSqlQuery>

std::optional<QList<TCustTrace>> TCustTraceStore::List(qint64 custNo, QString* error) const {
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT No, CustNo, tracedate, tracecont FROM t_custtrace "
                                 "WHERE CustNo = ? ORDER BY tracedate DESC, No DESC"));
    query.addBindValue(custNo);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<TCustTrace> traces;
    // The indexes 0 to 3 follow the order of the SELECT list, so the two must change together.
    while (query.next())
        traces.append({query.value(0).toLongLong(), query.value(1).toLongLong(),
                       CrmDateOf(query.value(2)), query.value(3).toString()});
    return traces;
}

std::optional<qint64> TCustTraceStore::Add(qint64 custNo, const QDate& date, const QString& text,
                                           QString* error) const {
    return FDialect.InsertAndReadKey(
        FDb, QStringLiteral("t_custtrace"),
        {QStringLiteral("CustNo"), QStringLiteral("tracedate"), QStringLiteral("tracecont")},
        {custNo, FDialect.DateTimeText(date.startOfDay()), text.left(MaxTextLength)},
        QStringLiteral("No"), error);
}

bool TCustTraceStore::Edit(qint64 no, const QDate& date, const QString& text,
                           QString* error) const {
    // The values follow the order of the question marks, which puts the key last. The text is cut
    // to 500 UTF-16 units, as in Add.
    return CrmExecChanging(
        FDb, QStringLiteral("UPDATE t_custtrace SET tracedate = ?, tracecont = ? WHERE No = ?"),
        {FDialect.DateTimeText(date.startOfDay()), text.left(MaxTextLength), no}, error);
}

bool TCustTraceStore::Remove(qint64 no, QString* error) const {
    return CrmExecChanging(FDb, QStringLiteral("DELETE FROM t_custtrace WHERE No = ?"), {no},
                           error);
}
