/*
 * Builds the databases behind the CRM tests and the fixture that runs a test per engine. The
 * constructor gets a connection, from a server shared by the process or from an SQLite file, then
 * prepares the session and loads the schema. It reports through SkipReason and Error instead of
 * throwing, so the fixture's SetUp has to look at both before a test uses the connection.
 * Connections are found by the unique FName, which the destructor unregisters.
 */
#include "CrmTestDatabase.h"

#include "PgTestServer.h"
#include "TestSupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// One server per test process, started by the first PostgreSQL test and
// stopped after the last test. Registered before the tests run: gtest
// tears down only the environments it knew when it started.
class TPgEnvironment : public ::testing::Environment {
public:
    static TPgTestServer& Server() { return Instance->FServer; }
    void TearDown() override { FServer.Stop(); }

    static TPgEnvironment* Instance;

private:
    TPgTestServer FServer;
};

// Runs during static initialization, before main, so Server() finds Instance set. GoogleTest owns
// the environment once it is added and deletes it itself, so nothing here may do so.
TPgEnvironment* TPgEnvironment::Instance = [] {
    auto* environment = new TPgEnvironment;
    ::testing::AddGlobalTestEnvironment(environment);
    return environment;
}();

} // namespace

const char* CrmEngineName(TCrmEngine engine) {
    switch (engine) {
    case TCrmEngine::SQLite:
        return "SQLite";
    case TCrmEngine::PostgreSQL:
        return "PostgreSQL";
    case TCrmEngine::SqlServer:
        return "SqlServer";
    }
    return "?";
}

// The Id128 form has no braces or dashes and its hex digits are lower case, so the name can stand
// unquoted in CREATE DATABASE and is still the same name when connecting.
TCrmTestDatabase::TCrmTestDatabase(TCrmEngine engine)
    : FEngine(engine),
      FName(QStringLiteral("crmtest_") + QUuid::createUuid().toString(QUuid::Id128)) {
    if (engine == TCrmEngine::PostgreSQL) {
        FSkipReason = TPgEnvironment::Server().Start();
        if (!FSkipReason.isEmpty())
            return;
        {
            // A new database can only be created from a connection to an existing one. The block
            // ends the handle's life before removeDatabase, which must not find the connection
            // still in use.
            QSqlDatabase admin = TPgEnvironment::Server().Connection(
                FName + QStringLiteral("_admin"), QStringLiteral("postgres"));
            if (!admin.open() || !QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + FName))
                FError = admin.lastError().text();
        }
        QSqlDatabase::removeDatabase(FName + QStringLiteral("_admin"));
        if (!FError.isEmpty())
            return;
        QSqlDatabase db = TPgEnvironment::Server().Connection(FName, FName);
        if (!db.open()) {
            FError = db.lastError().text();
            return;
        }
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(FDir.filePath(QStringLiteral("crm.db")));
        if (!db.open()) {
            FError = db.lastError().text();
            return;
        }
    }
    QFile script(SourceDir() + QStringLiteral("/data/sql/crm-schema.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("no crm-schema.sql");
        return;
    }
    // The schema is loaded only if the session could be prepared; a failure of either step is left
    // in FError.
    if (Dialect().PrepareSession(Db(), &FError))
        Dialect().RunSchema(Db(), QString::fromUtf8(script.readAll()), &FError);
}

// Also runs after a skip, when no connection was registered; both calls then do nothing. The
// temporary handle is gone at the end of the first statement, so none is left when the connection
// is removed.
TCrmTestDatabase::~TCrmTestDatabase() {
    QSqlDatabase::database(FName, false).close();
    QSqlDatabase::removeDatabase(FName);
}

QSqlDatabase TCrmTestDatabase::Db() const {
    return QSqlDatabase::database(FName, false);
}

// Success does not clear an earlier error text, so go by the result and read Error() only after
// false.
bool TCrmTestDatabase::Exec(const QString& sql, const QVariantList& values) {
    QSqlQuery query(Db());
    bool ok = false;
    if (values.isEmpty()) {
        // Unprepared: PostgreSQL cannot prepare definitions such as CREATE FUNCTION.
        ok = query.exec(sql);
    } else {
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok)
        FError = query.lastError().text();
    return ok;
}

// Skips and fatal failures end this function only; a derived SetUp must check IsSkipped() and
// HasFatalFailure() before it goes on.
void TCrmEngineFixture::SetUp() {
    FDb = std::make_unique<TCrmTestDatabase>(GetParam());
    if (!FDb->SkipReason().isEmpty())
        GTEST_SKIP() << FDb->SkipReason().toStdString();
    ASSERT_TRUE(FDb->Error().isEmpty()) << FDb->Error().toStdString();
}

// The failure is not fatal: the caller still gets the query, whose next() is then false, so Column
// returns an empty list.
QSqlQuery TCrmEngineFixture::Run(const QString& sql, const QVariantList& values) {
    QSqlQuery query(FDb->Db());
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString() << " in "
                              << sql.toStdString();
    return query;
}

QStringList TCrmEngineFixture::Column(const QString& sql, const QVariantList& values) {
    QSqlQuery query = Run(sql, values);
    QStringList texts;
    while (query.next())
        texts << query.value(0).toString();
    return texts;
}

// The assertion leaves only this helper, so callers check HasFatalFailure() afterwards.
void TCrmEngineFixture::AddRoleStaff() {
    const QList<QVariantList> staff = {
        {QStringLiteral("exp1"), 2, QStringLiteral("D001"), QString()},
        {QStringLiteral("cta1"), 4, QStringLiteral("D001"), QStringLiteral("exp1")},
        {QStringLiteral("exp2"), 2, QStringLiteral("D001"), QString()},
        {QStringLiteral("adm1"), 3, QStringLiteral("D001"), QString()},
        {QStringLiteral("exp9"), 2, QStringLiteral("D002"), QString()},
    };
    for (const QVariantList& s : staff)
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, "
                                             "DeptID, UpOperID) VALUES (?, ?, ?, ?, ?)"),
                              {s[0], s[0], s[1], s[2], s[3]}))
            << FDb->Error().toStdString();
}
