#pragma once

#include "CrmDialect.h"
#include "CrmLookups.h"

#include <QDate>
#include <QString>

// Who is signed in, as far as the customer list cares.
struct TCrmSignIn {
    QString OperID;
    int UserType = 0;
    QString DeptID;
};

// The search conditions of the customer window; -1 or blank means "any".
struct TCustomerSearch {
    QString Owner;
    QString CustText; // name, mobile or account starting with it
    int Status = -1;  // 0 following up, 1 opened, 2 trading, 3 wealth management
    int TradeMethod = -1;
    QString Goods;     // comma list of goods codes
    int DateKind = -1; // 0 registration date, 1 opening date
    QDate From;
    QDate To;
    int MobileOperator = -1;
    int Lumora = -1;
    int Stock = -1;
    int MarketType = -1;
    QString Dept;
};

// A statement and its bound values.
struct TCrmStatement {
    QString Sql;
    QVariantList Values;
};

// The customer list's statements: the role filter, the search, the order,
// the page and the totals. The owner's department comes back as
// "bdeptid" so it never clashes with the customer's own DeptID column.
class TCustomerQuery {
public:
    TCustomerQuery(TCrmDialect dialect, TCrmSignIn signIn);

    // The rows this user may see (no order).
    TCrmStatement Base() const;
    TCrmStatement Search(const TCustomerSearch& search) const;
    // A statement ordered by the sort's order, optionally one page of it.
    TCrmStatement Ordered(const TCrmStatement& rows, const TCrmGridSort& sort) const;
    TCrmStatement Paged(const TCrmStatement& rows, const TCrmGridSort& sort, int offset,
                        int count) const;
    // Every row's key (No) in the sort's order: a list read past its first
    // page reads the keys once and then the rows of each page by key, so a
    // page deep in the list costs no more than the first.
    TCrmStatement Keys(const TCrmStatement& rows, const TCrmGridSort& sort) const;
    // The full rows of the given keys that the statement lists, in no order.
    TCrmStatement RowsOf(const TCrmStatement& rows, const QList<qint64>& nos) const;
    // One row: rowcount, moneystotal, state_tracetotal, state_lumoratotal,
    // state_opentotal, state_tradetotal.
    TCrmStatement Totals(const TCrmStatement& rows) const;

    // The sort of the customer grid: department, owner, newest first.
    static TCrmGridSort GridSort();
    static QStringList CustomerColumns();

private:
    QString From() const;
    // The statement's FROM and WHERE, to choose keys over.
    QString KeyFromWhere(const TCrmStatement& rows) const;
    QString AndOrWhere(const TCrmStatement& rows) const;
    TCrmStatement Rows(const TCustomerSearch* search) const;
    TCrmStatement Where(const TCustomerSearch* search) const;

    TCrmDialect FDialect;
    TCrmSignIn FSignIn;
};
