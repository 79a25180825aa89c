#pragma once

#include <CrmConnection.h>
#include <CrmDialect.h>
#include <CustomerQuery.h>
#include <QSqlDatabase>
#include <QString>

// What every CRM window needs: its share of the open connection and who is
// signed in. Each window keeps a copy, so the connection stays open while
// any CRM window lives.
struct TCrmContext {
    TCrmConnectionHandle Connection;
    TCrmSignIn SignIn; // OperID, UserType, DeptID
    QString OperName;  // the signed-in user's name
    QString DeptName;  // and department's
    QString AppName;   // caption prefix of top-level windows
    bool IsSuperAdmin = false;

    QSqlDatabase Db() const { return Connection ? Connection->Database() : QSqlDatabase(); }
    TCrmDialect Dialect() const {
        return TCrmDialect(
            TCrmDialect::EngineOfDriver(Db().driverName()).value_or(TCrmEngine::SQLite));
    }
    // Department administrators and super administrators manage owners.
    bool ManagesOwners() const { return SignIn.UserType == 3 || SignIn.UserType == 99; }
};
