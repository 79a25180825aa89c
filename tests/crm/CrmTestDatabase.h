#pragma once

#include "CrmDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A fresh CRM database with the shipped schema: an SQLite file, or a new
// database on a PostgreSQL server this test process starts (initdb and
// pg_ctl in a temporary folder, Unix socket only) and stops at exit.
class TCrmTestDatabase {
public:
    explicit TCrmTestDatabase(TCrmEngine engine);
    ~TCrmTestDatabase();

    // Empty when ready; otherwise why this engine cannot run here.
    QString SkipReason() const { return FSkipReason; }
    QString Error() const { return FError; }
    QSqlDatabase Db() const;
    TCrmDialect Dialect() const { return TCrmDialect(FEngine); }

    bool Exec(const QString& sql, const QVariantList& values = {});

private:
    TCrmEngine FEngine;
    QString FName;
    QString FSkipReason;
    QString FError;
    QTemporaryDir FDir;
};

const char* CrmEngineName(TCrmEngine engine);

// A test run once per engine on a fresh database; the PostgreSQL run skips
// with its reason where the server or driver is missing.
class TCrmEngineFixture : public ::testing::TestWithParam<TCrmEngine> {
protected:
    void SetUp() override;
    // Runs a statement with its values; a failure fails the test.
    QSqlQuery Run(const QString& sql, const QVariantList& values);
    // The first column of every row.
    QStringList Column(const QString& sql, const QVariantList& values);
    // The staff of the role tables: in D001 the expert "exp1" with the CTA-IB
    // "cta1" under him, a second expert "exp2" and the administrator "adm1";
    // in D002 the expert "exp9".
    void AddRoleStaff();

    std::unique_ptr<TCrmTestDatabase> FDb;
};
