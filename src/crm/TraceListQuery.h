#pragma once

#include "CustomerQuery.h"

#include <QSqlRecord>
#include <QString>

// The follow-up report: every follow-up of the customers this user may see
// (the customer list's own role rule), narrowed to an owner and a
// department. Columns: No, CustNo, tracedate, tracecont, MarketType,
// Mobile1, CorpMobile1, Property, CustName, Corp, BOperID, bopername,
// bdeptid. Newest date first, then customer name, then the newest entry.
class TTraceListQuery {
public:
    TTraceListQuery(TCrmDialect dialect, TCrmSignIn signIn, QString owner, QString dept);

    TCrmStatement Rows() const;
    // One row, one column: the number of follow-ups Rows() lists.
    TCrmStatement Count() const;

private:
    TCrmDialect FDialect;
    TCustomerQuery FCustomers;
    TCustomerSearch FSearch;
};

// The report's texts of one row. A company's mobile and name carry its
// contact's mobile and its company name behind a marker; built here
// because the engines concatenate text differently.
QString TraceListMobileText(const QSqlRecord& row);
QString TraceListCustomerText(const QSqlRecord& row);
