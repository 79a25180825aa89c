#pragma once

#include "CrmDialect.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The four service addresses a department publishes to its users.
struct TDeptServices {
    QString Quotation;  // "我的行情"
    QString Research;   // "我的研究"
    QString Knowledge;  // "我的百科"
    QString Activities; // "我的活动"

    bool operator==(const TDeptServices&) const = default;
};

// The longest address a column holds.
inline constexpr int kDeptServiceAddressLength = 200;

// Why an address typed for one of the services cannot be saved, naming the
// service by its caption; empty when it can. An empty address is allowed
// (the service-wide page is used then); anything else must be an http or
// https address with a host, no longer than the column.
QString DeptServiceAddressProblem(const QString& caption, const QString& address);

// The department's row of T_DeptService.
class TDeptServiceStore {
public:
    TDeptServiceStore(QSqlDatabase db, TCrmDialect dialect) : FDb(db), FDialect(dialect) {}

    // The department's addresses; all empty when it has no row yet. Nothing
    // (and the database's text in error) when the statement fails.
    std::optional<TDeptServices> Load(const QString& deptId, QString* error = nullptr) const;

    // Writes the department's row, making it when there is none, in one
    // statement, so two administrators saving at once never collide on the
    // key. Addresses are trimmed; empty ones are stored as NULL. An
    // address DeptServiceAddressProblem refuses is not written (its text in
    // error).
    bool Save(const QString& deptId, const TDeptServices& services, QString* error = nullptr) const;

    // The statement Save runs on an engine.
    static QString UpsertSql(TCrmEngine engine);

private:
    QSqlDatabase FDb;
    TCrmDialect FDialect;
};
