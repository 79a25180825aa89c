#pragma once

#include "CrmDialect.h"
#include "CrmLookups.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One department as the department window shows and edits it. The SMS
// balance is read only here: it changes through the department's top-ups.
struct TDeptRow {
    QString DeptID;
    QString DeptName;
    QString DeptEnumModule;
    int ChatRoomNums = 0;
    int ChatManNums = 0;
    QString Notes;
    int SmsNum = 0;
};

// Reads, adds, changes and deletes departments. Every value is bound; texts
// are cut to their columns.
class TDeptStore {
public:
    static constexpr int MaxIdLength = 4;
    static constexpr int MaxNameLength = 100;
    static constexpr int MaxModulesLength = 100;
    static constexpr int MaxNotesLength = 100;

    explicit TDeptStore(QSqlDatabase db) : FDb(std::move(db)) {}

    // The grid's sort: every shown column; by code until a title is clicked.
    static TCrmGridSort GridSort();

    std::optional<QList<TDeptRow>> List(const TCrmGridSort& sort, QString* error = nullptr) const;
    std::optional<TDeptRow> Load(const QString& deptId, QString* error = nullptr) const;

    // A code already taken is refused with a message of its own rather than
    // the database's key violation.
    bool Insert(const TDeptRow& row, QString* error = nullptr) const;
    // Changes everything but the code (the users' key to their department)
    // and the SMS balance.
    bool Update(const TDeptRow& row, QString* error = nullptr) const;
    // A department that still has users stays: deleting it would leave them
    // without one. The test and the delete are one statement, so a user
    // added meanwhile is seen.
    bool Delete(const QString& deptId, QString* error = nullptr) const;

    static QString HasUsersText();
    static QString IdTakenText();

private:
    QSqlDatabase FDb;
};
