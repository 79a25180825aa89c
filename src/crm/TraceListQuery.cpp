#include "TraceListQuery.h"

#include <QVariant>

TTraceListQuery::TTraceListQuery(TCrmDialect dialect, TCrmSignIn signIn, QString owner,
                                 QString dept)
    : FDialect(dialect), FCustomers(dialect, std::move(signIn)) {
    FSearch.Owner = std::move(owner);
    FSearch.Dept = std::move(dept);
}

// The customer list's statement serves as a derived table, so the report
// sees exactly the customers the list shows under the same role rule.

TCrmStatement TTraceListQuery::Rows() const {
    const TCrmStatement customers = FCustomers.Search(FSearch);
    // Follow-ups first: the newest page comes straight off the date index.
    return {QStringLiteral("SELECT t.No AS No, t.CustNo AS CustNo, t.tracedate AS tracedate, "
                           "t.tracecont AS tracecont, k.MarketType AS MarketType, "
                           "k.Mobile1 AS Mobile1, k.CorpMobile1 AS CorpMobile1, "
                           "k.Property AS Property, k.CustName AS CustName, k.Corp AS Corp, "
                           "k.BOperID AS BOperID, k.bopername AS bopername, k.bdeptid AS bdeptid "
                           "FROM t_custtrace t JOIN (") +
                customers.Sql +
                QStringLiteral(") k ON t.CustNo = k.No ORDER BY t.tracedate DESC, k.CustName "
                               "ASC, t.No DESC"),
            customers.Values};
}

TCrmStatement TTraceListQuery::Count() const {
    const TCrmStatement customers = FCustomers.Search(FSearch);
    // Customers first: one pass over the visible customers and their
    // follow-up index beats walking every follow-up (SQLite keeps this
    // written order only with its CROSS JOIN).
    return {QStringLiteral("SELECT COUNT(*) FROM (") + customers.Sql +
                QStringLiteral(") k %1 t_custtrace t ON t.CustNo = k.No").arg(FDialect.InnerJoin()),
            customers.Values};
}

namespace {

bool IsCompany(const QSqlRecord& row) {
    const QVariant property = row.value(QStringLiteral("Property"));
    return !property.isNull() && property.toInt() != 0;
}

} // namespace

QString TraceListMobileText(const QSqlRecord& row) {
    const QString mobile = row.value(QStringLiteral("Mobile1")).toString();
    if (!IsCompany(row))
        return mobile;
    return mobile + QStringLiteral("【企业联系人手机】：") +
           row.value(QStringLiteral("CorpMobile1")).toString();
}

QString TraceListCustomerText(const QSqlRecord& row) {
    const QString name = row.value(QStringLiteral("CustName")).toString();
    if (!IsCompany(row))
        return name;
    return name + QStringLiteral("【企业名称】：") + row.value(QStringLiteral("Corp")).toString();
}
