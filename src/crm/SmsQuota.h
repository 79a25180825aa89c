#pragma once

#include "CrmDialect.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One SMS top-up of a department or of a user.
struct TSmsTopUp {
    qint64 PID = 0;
    QDateTime Date;
    QString Target; // the department's code or the user's ID
    int Nums = 0;
    QString Remark;
};

// What became of a change of the SMS balances.
struct TSmsChange {
    enum TState { Saved, Refused, Failed };
    TState State = Failed;
    QString Text; // Refused: the rule's message; Failed: the database's error
    bool Ok() const { return State == Saved; }
};

// The amount typed for a top-up: digits only, from 1 to MaxAmount. An
// empty field, zero, a sign or anything else is refused with the text
// to show.
class TSmsAmount {
public:
    static constexpr int MaxAmount = 1000000;
    static constexpr int MaxDigits = 7;
    static constexpr int MaxRemarkLength = 500;

    static std::optional<int> Parse(const QString& text, QString* why = nullptr);
    static QString EmptyText();
    static QString OutOfRangeText();
};

// A department's SMS quota: Balance is what it may hand out in all,
// HandedOut what its users have received so far.
struct TSmsQuota {
    QString DeptID;
    qint64 Balance = 0;
    qint64 HandedOut = 0;
    qint64 Available() const { return Balance - HandedOut; }
};

// The department's top-ups. Each change writes the top-up row and moves the
// department's balance by the same amount (the difference for an edit, the
// whole amount back for a delete) in one transaction.
class TDeptSmsStore {
public:
    TDeptSmsStore(QSqlDatabase db, TCrmDialect dialect) : FDb(std::move(db)), FDialect(dialect) {}

    // Newest first.
    std::optional<QList<TSmsTopUp>> List(const QString& deptId, QString* error = nullptr) const;
    TSmsChange Add(const QString& deptId, int nums, const QString& remark,
                   const QDateTime& when) const;
    TSmsChange Edit(qint64 pid, int nums, const QString& remark) const;
    TSmsChange Remove(qint64 pid) const;

private:
    QSqlDatabase FDb;
    TCrmDialect FDialect;
};

// The users' top-ups, handed out from their department's quota. A top-up
// (or an edit that raises one) is accepted only while the department's
// balance covers everything handed out with it; the department row is
// locked first, so two administrators saving at once are checked one after
// the other. Each change moves the user's balance relatively in the same
// transaction.
//
// actingDept is the signed-in administrator's department: the user must
// belong to it. Empty for a super administrator, who may serve any
// department; the quota is always the user's own department's.
class TOperatorSmsStore {
public:
    TOperatorSmsStore(QSqlDatabase db, TCrmDialect dialect)
        : FDb(std::move(db)), FDialect(dialect) {}

    // One user's top-ups, newest first.
    std::optional<QList<TSmsTopUp>> List(const QString& operId, QString* error = nullptr) const;
    // The top-ups of every user of the department, newest first.
    std::optional<QList<TSmsTopUp>> Log(const QString& deptId, QString* error = nullptr) const;
    // Every user's top-ups, newest first: the super administrator's log.
    std::optional<QList<TSmsTopUp>> LogAll(QString* error = nullptr) const;

    // The user's department (empty when he has none); nothing when the user
    // is unknown or the statement failed.
    std::optional<QString> DeptOf(const QString& operId, QString* error = nullptr) const;
    std::optional<TSmsQuota> Quota(const QString& deptId, QString* error = nullptr) const;

    TSmsChange Add(const QString& operId, int nums, const QString& remark, const QDateTime& when,
                   const QString& actingDept) const;
    TSmsChange Edit(qint64 pid, int nums, const QString& remark, const QString& actingDept) const;
    TSmsChange Remove(qint64 pid, const QString& actingDept) const;

    static QString QuotaExceededText();
    static QString OtherDeptText();

private:
    QSqlDatabase FDb;
    TCrmDialect FDialect;
};
