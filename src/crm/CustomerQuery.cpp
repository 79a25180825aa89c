/*
 * Builds the customer list's SQL as text with its bound values and runs nothing itself. Rows puts
 * together the fixed select list, the customer columns and the result of Where; Ordered, Paged,
 * Keys, RowsOf and Totals take such a statement and extend it, or rebuild it from the place where
 * From() occurs in its text. Their input must therefore come from Base or Search under the same
 * dialect and must not have an ORDER BY yet. Question marks and values are added in the same order
 * throughout.
 */
#include "CustomerQuery.h"

namespace {

// A NULL in IfTrade or IfLumora falls to the ELSE branch and reads as 0. The text ends in a comma
// and a blank because Rows appends the customer columns directly to it.
const QLatin1String
    Select("SELECT (SELECT COUNT(*) FROM t_custtrace c WHERE c.CustNo = a.No) AS tracenum, "
           "CASE WHEN a.OpenDate IS NULL THEN 0 ELSE 1 END AS state_open, "
           "CASE WHEN a.IfTrade = 1 THEN 1 ELSE 0 END AS state_trade, "
           "CASE WHEN a.IfLumora = 1 THEN 1 ELSE 0 END AS state_lumora, "
           "b.OperName AS bopername, b.DeptID AS bdeptid, ");

// The same sub-query as tracenum above, spelled out for sorting: the key selects in Paged and Keys
// list only a.No, so the alias does not exist there. The two must stay equal, or the grid would
// sort by another number than it shows.
const QLatin1String FollowUpCount("(SELECT COUNT(*) FROM t_custtrace c WHERE c.CustNo = a.No)");

} // namespace

// One list serves the select, the sort and, without No, TCustomerRecord. The names go into the SQL
// text as they stand, so each must be a column of t_customer.
QStringList TCustomerQuery::CustomerColumns() {
    static const QStringList columns = {
        QStringLiteral("No"),           QStringLiteral("OperID"),
        QStringLiteral("BOperID"),      QStringLiteral("Property"),
        QStringLiteral("CustName"),     QStringLiteral("Sex"),
        QStringLiteral("Trait"),        QStringLiteral("IdCard"),
        QStringLiteral("Phone1"),       QStringLiteral("Phone2"),
        QStringLiteral("Mobile1"),      QStringLiteral("Mobile2"),
        QStringLiteral("Birthday"),     QStringLiteral("Age"),
        QStringLiteral("Place"),        QStringLiteral("Addr"),
        QStringLiteral("PNotes"),       QStringLiteral("Corp"),
        QStringLiteral("CorpCustName"), QStringLiteral("CorpConName"),
        QStringLiteral("CorpAddr"),     QStringLiteral("CorpPhone1"),
        QStringLiteral("CorpPhone2"),   QStringLiteral("CorpMobile1"),
        QStringLiteral("CNotes"),       QStringLiteral("TradeGoods"),
        QStringLiteral("Moneys"),       QStringLiteral("TradeNotes"),
        QStringLiteral("RegDate"),      QStringLiteral("OpenDate"),
        QStringLiteral("IfTrade"),      QStringLiteral("IfLumora"),
        QStringLiteral("TradeMethod"),  QStringLiteral("Mo"),
        QStringLiteral("DeptID"),       QStringLiteral("IfCapiManage"),
        QStringLiteral("IfStock"),      QStringLiteral("MarketType")};
    return columns;
}

TCustomerQuery::TCustomerQuery(TCrmDialect dialect, TCrmSignIn signIn)
    : FDialect(dialect), FSignIn(std::move(signIn)) {}

// This text is also the marker that AndOrWhere, KeyFromWhere and Totals search for, so it has to
// come out identical on each call. The sub-query in the select list reads t_custtrace and does not
// match it.
QString TCustomerQuery::From() const {
    return QStringLiteral(" FROM t_customer a %1 t_operator b ON a.BOperID = b.OperID")
        .arg(FDialect.InnerJoin());
}

// Collects conditions and values side by side, one value for each question mark. The role
// condition comes first and the rest is joined to it with AND, so a search can narrow what the
// role allows but not widen it. User type 99 without a search has no condition and gets no WHERE
// at all.
TCrmStatement TCustomerQuery::Where(const TCustomerSearch* search) const {
    QStringList conditions;
    QVariantList values;
    switch (FSignIn.UserType) {
    case 1:
    case 2:
    case 4:
        // The customer's owner must be the signed-in operator or have that operator as UpOperID,
        // and must belong to the signed-in department. Without the parentheses the department test
        // would bind to the second half of the OR only.
        conditions << QStringLiteral("(a.BOperID = ? OR b.UpOperID = ?) AND b.DeptID = ?");
        values << FSignIn.OperID << FSignIn.OperID << FSignIn.DeptID;
        break;
    case 3:
        conditions << QStringLiteral("b.DeptID = ?");
        values << FSignIn.DeptID;
        break;
    case 99:
        break;
    default:
        // A user type the list does not know sees nothing rather than all.
        conditions << QStringLiteral("1 = 0");
        break;
    }
    auto add = [&](const QString& sql, const QVariantList& bound) {
        conditions << sql;
        values << bound;
    };
    if (search) {
        const TCustomerSearch& s = *search;
        if (!s.Owner.trimmed().isEmpty())
            add(QStringLiteral("a.BOperID = ?"), {s.Owner.trimmed()});
        if (const QString text = s.CustText.trimmed(); !text.isEmpty()) {
            // The one pattern is bound three times, once for each column tested.
            const QString pattern = FDialect.PrefixPattern(text);
            add(QStringLiteral("(%1 OR %2 OR %3)")
                    .arg(FDialect.PrefixLike(QStringLiteral("a.CustName")),
                         FDialect.PrefixLike(QStringLiteral("a.Mobile1")),
                         FDialect.PrefixLike(QStringLiteral("a.OperID"))),
                {pattern, pattern, pattern});
        }
        switch (s.Status) {
        case 0:
            add(QStringLiteral("a.OpenDate IS NULL"), {});
            break;
        case 1:
            add(QStringLiteral("a.OpenDate IS NOT NULL"), {});
            break;
        case 2:
            add(QStringLiteral("a.IfTrade = 1"), {});
            break;
        case 3:
            add(QStringLiteral("a.IfCapiManage = 1"), {});
            break;
        default:
            break;
        }
        if (s.TradeMethod >= 0)
            add(QStringLiteral("a.TradeMethod = ?"), {s.TradeMethod});
        if (!s.Goods.trimmed().isEmpty()) {
            const TCrmFragment goods = FDialect.GoodsMatch(QStringLiteral("a.TradeGoods"), s.Goods);
            add(goods.Sql, goods.Values);
        }
        // With any other DateKind, From and To are ignored.
        if (s.DateKind == 0 || s.DateKind == 1) {
            const TCrmFragment range = FDialect.DateRange(
                s.DateKind == 0 ? QStringLiteral("a.RegDate") : QStringLiteral("a.OpenDate"),
                s.From, s.To);
            if (!range.IsEmpty())
                add(range.Sql, range.Values);
        }
        if (s.MobileOperator >= 0)
            add(QStringLiteral("a.Mo = ?"), {s.MobileOperator});
        if (s.Lumora >= 0)
            add(QStringLiteral("a.IfLumora = ?"), {s.Lumora});
        if (s.Stock >= 0)
            add(QStringLiteral("a.IfStock = ?"), {s.Stock});
        if (s.MarketType >= 0)
            add(QStringLiteral("a.MarketType = ?"), {s.MarketType});
        if (!s.Dept.trimmed().isEmpty())
            add(QStringLiteral("b.DeptID = ?"), {s.Dept.trimmed()});
    }
    QString sql = From();
    // The blanks around WHERE matter, because AndOrWhere looks for exactly this spelling.
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
    return {sql, values};
}

TCrmStatement TCustomerQuery::Base() const {
    return Rows(nullptr);
}

TCrmStatement TCustomerQuery::Search(const TCustomerSearch& search) const {
    return Rows(&search);
}

TCrmStatement TCustomerQuery::Rows(const TCustomerSearch* search) const {
    const TCrmStatement where = Where(search);
    QStringList columns;
    // The prefix is needed because t_operator has columns of the same name, DeptID for one.
    for (const QString& column : CustomerColumns())
        columns << QStringLiteral("a.") + column;
    return {Select + columns.join(QLatin1String(", ")) + where.Sql, where.Values};
}

// Pairs the column names of the result with the SQL expressions to sort by, so bdeptid becomes
// b.DeptID and not the customer's own a.DeptID. The last argument is the key, which differs for
// each customer: pages need an order without ties, or a row could show up on two of them.
TCrmGridSort TCustomerQuery::GridSort() {
    QList<QPair<QString, QString>> sortable;
    for (const QString& column : CustomerColumns())
        sortable.append({column, QStringLiteral("a.") + column});
    sortable.append({QStringLiteral("bopername"), QStringLiteral("b.OperName")});
    sortable.append({QStringLiteral("bdeptid"), QStringLiteral("b.DeptID")});
    sortable.append({QStringLiteral("tracenum"), FollowUpCount});
    return TCrmGridSort(sortable, QStringLiteral("b.DeptID, a.BOperID, a.RegDate DESC"),
                        QStringLiteral("a.No DESC"));
}

TCrmStatement TCustomerQuery::Ordered(const TCrmStatement& rows, const TCrmGridSort& sort) const {
    return {rows.Sql + QStringLiteral(" ORDER BY ") + sort.OrderBy(), rows.Values};
}

// Gives the word that joins one more condition to the statement. User type 3 already filters on
// b.DeptID and gets AND; user type 99 without a search has no filter and gets WHERE.
QString TCustomerQuery::AndOrWhere(const TCrmStatement& rows) const {
    // Only the part after FROM counts: the follow-up count in the select
    // list has a WHERE of its own.
    return rows.Sql.mid(rows.Sql.indexOf(From())).contains(QLatin1String(" WHERE "))
               ? QStringLiteral("AND")
               : QStringLiteral("WHERE");
}

// The select list that is cut off holds no question marks, so the remaining text still takes all
// of rows.Values in their order.
QString TCustomerQuery::KeyFromWhere(const TCrmStatement& rows) const {
    return rows.Sql.mid(rows.Sql.indexOf(From()));
}

TCrmStatement TCustomerQuery::Paged(const TCrmStatement& rows, const TCrmGridSort& sort, int offset,
                                    int count) const {
    // The page's keys first, over the slim rows only; then the full rows
    // of those keys. Sorting whole rows with their follow-up counts would
    // carry every column of every customer through the sort.
    const QString fromWhere = KeyFromWhere(rows);
    const TCrmFragment page = FDialect.Page(offset, count);
    TCrmStatement statement = rows;
    // The inner ORDER BY decides which keys make up the page; the outer one is needed as well,
    // because IN keeps no order. All four texts go into one arg call, which replaces them in a
    // single pass, so a percent sign inside one of them is not taken for a marker.
    statement.Sql += QStringLiteral(" %1 a.No IN (SELECT a.No%2 ORDER BY %3 %4) ORDER BY %3")
                         .arg(AndOrWhere(rows), fromWhere, sort.OrderBy(), page.Sql);
    // The conditions now stand in the text twice, outside and in the key sub-query, so their
    // values are bound twice, before those of the page. For user type 3 without a search that is
    // DeptID, DeptID, then the page's values.
    statement.Values += rows.Values;
    statement.Values += page.Values;
    return statement;
}

TCrmStatement TCustomerQuery::Keys(const TCrmStatement& rows, const TCrmGridSort& sort) const {
    return {QStringLiteral("SELECT a.No") + KeyFromWhere(rows) + QStringLiteral(" ORDER BY ") +
                sort.OrderBy(),
            rows.Values};
}

TCrmStatement TCustomerQuery::RowsOf(const TCrmStatement& rows, const QList<qint64>& nos) const {
    TCrmStatement statement = rows;
    // An empty IN list is a syntax error on some engines, so no keys become a condition that is
    // false for every row; the result keeps its columns.
    if (nos.isEmpty()) {
        statement.Sql += QLatin1Char(' ') + AndOrWhere(rows) + QStringLiteral(" 1 = 0");
        return statement;
    }
    QStringList marks;
    for (const qint64 no : nos) {
        marks << QStringLiteral("?");
        // The keys come after the values of the statement's own conditions, which still apply: a
        // key that no longer meets them yields no row.
        statement.Values << no;
    }
    statement.Sql +=
        QStringLiteral(" %1 a.No IN (%2)").arg(AndOrWhere(rows), marks.join(QLatin1Char(',')));
    return statement;
}

TCrmStatement TCustomerQuery::Totals(const TCrmStatement& rows) const {
    // Only the conditions are reused: the follow-up count per row is not
    // needed for sums and would cost one sub-query per customer.
    const qsizetype from = rows.Sql.indexOf(From());
    const QString conditions = from < 0 ? QString() : rows.Sql.mid(from);
    // SUM over no rows is NULL, so COALESCE makes an empty list come back as one row of zeros. A
    // customer counts in either state_tracetotal or state_opentotal, depending on OpenDate, so the
    // two add up to rowcount.
    return {
        QStringLiteral(
            "SELECT COUNT(*) AS rowcount, COALESCE(SUM(a.Moneys), 0) AS moneystotal, "
            "COALESCE(SUM(CASE WHEN a.OpenDate IS NULL THEN 1 ELSE 0 END), 0) AS state_tracetotal, "
            "COALESCE(SUM(CASE WHEN a.IfLumora = 1 THEN 1 ELSE 0 END), 0) AS state_lumoratotal, "
            "COALESCE(SUM(CASE WHEN a.OpenDate IS NULL THEN 0 ELSE 1 END), 0) AS state_opentotal, "
            "COALESCE(SUM(CASE WHEN a.IfTrade = 1 THEN 1 ELSE 0 END), 0) AS state_tradetotal") +
            conditions,
        rows.Values};
}
