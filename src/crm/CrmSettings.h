#pragma once

#include "CrmDialect.h"

#include <QSettings>
#include <QString>
#include <functional>

// Where the CRM database is and how to log in to it. The password is not
// part of it: it lives in TCrmSecretStore and is handed to the driver only.
struct TCrmSettings {
    QString Driver = QStringLiteral("QSQLITE"); // QSQLITE, QPSQL or QODBC
    QString Host;
    int Port = 1369;
    QString Database; // SQLite: the file; others: empty for the login's default
    QString Login = QStringLiteral("lumora");
    int LoginTimeoutSeconds = 5;
    QString OdbcDriver = QStringLiteral("FreeTDS");
    // The FTP folder of the expert photos (the central server's host when
    // empty) and the host of the expert pages their link pages open. The
    // FTP password is a secret like the database password.
    QString PhotoFtpHost;
    int PhotoFtpPort = 21;
    QString PhotoFtpUser;
    QString ExpertPageHost;
    // What "重置密码" sets a user's password to (stored hashed) and tells
    // the administrator; never empty. Read only: staff set it in the
    // option file, and Save never writes a password of any kind.
    QString ResetPassword = DefaultResetPassword();

    static QString DefaultResetPassword() { return QStringLiteral("4629"); }

    static TCrmSettings Load(QSettings& settings);
    // The same from any key reader of the "CRM" section (the program's own
    // option file is not read through QSettings).
    static TCrmSettings Parse(const std::function<QString(const QString& key)>& read);
    void Save(QSettings& settings) const;

    std::optional<TCrmEngine> Engine() const { return TCrmDialect::EngineOfDriver(Driver); }
    // The ODBC connection string for SQL Server through FreeTDS, without
    // the password (the driver adds it from QSqlDatabase::password()).
    QString OdbcConnectionString() const;
    // Driver options: the login time-out of each engine.
    QString ConnectOptions() const;
    // What QSqlDatabase::setDatabaseName gets.
    QString DatabaseName() const;
};

// The failure the windows show, titled "警告".
QString CrmConnectFailedText();
