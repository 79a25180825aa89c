#include "CrmTestDatabase.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

QString Binary(const QString& name) {
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& version : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

// One server per test process.
class TPgServer : public ::testing::Environment {
public:
    static TPgServer& Instance() {
        static TPgServer* server = [] {
            auto* s = new TPgServer;
            ::testing::AddGlobalTestEnvironment(s);
            return s;
        }();
        return *server;
    }

    QString Start() {
        if (FStarted || !FFailure.isEmpty())
            return FFailure;
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return FFailure =
                       QStringLiteral("Qt's PostgreSQL driver (libqt6sql6-psql) is not installed");
        if (Binary(QStringLiteral("initdb")).isEmpty())
            return FFailure = QStringLiteral("PostgreSQL (initdb, pg_ctl) is not installed");
        if (!FDir.isValid())
            return FFailure = QStringLiteral("no temporary folder");
        FRunAs.clear();
        if (geteuid() == 0) {
            // PostgreSQL refuses to run as root.
            const passwd* nobody = getpwnam("nobody");
            if (!nobody)
                return FFailure = QStringLiteral("running as root and no user nobody");
            if (chown(QFile::encodeName(FDir.path()).constData(), nobody->pw_uid, nobody->pw_gid) !=
                0)
                return FFailure = QStringLiteral("cannot hand the folder to nobody");
            FRunAs = QStringLiteral("nobody");
        }
        if (!Run(Binary(QStringLiteral("initdb")),
                 {QStringLiteral("-D"), DataDir(), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-U"), QStringLiteral("lumora"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--no-sync"),
                  QStringLiteral("--locale=C")}))
            return FFailure;
        if (!Run(Binary(QStringLiteral("pg_ctl")),
                 {QStringLiteral("-D"), DataDir(), QStringLiteral("-w"), QStringLiteral("-l"),
                  FDir.filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                  QStringLiteral("-c listen_addresses='' -k %1 -p 5432 -c fsync=off")
                      .arg(FDir.path()),
                  QStringLiteral("start")}))
            return FFailure;
        FStarted = true;
        return {};
    }

    QString SocketDir() const { return FDir.path(); }

    void TearDown() override {
        if (FStarted)
            Run(Binary(QStringLiteral("pg_ctl")),
                {QStringLiteral("-D"), DataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
                 QStringLiteral("stop")});
        FStarted = false;
    }

private:
    QString DataDir() const { return FDir.filePath(QStringLiteral("data")); }

    bool Run(const QString& program, QStringList arguments) {
        QProcess process;
        if (!FRunAs.isEmpty()) {
            arguments.prepend(program);
            arguments.prepend(QStringLiteral("--"));
            arguments.prepend(FRunAs);
            arguments.prepend(QStringLiteral("-u"));
            process.start(QStringLiteral("runuser"), arguments);
        } else {
            process.start(program, arguments);
        }
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            FFailure = QStringLiteral("%1 failed: %2")
                           .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
            return false;
        }
        return true;
    }

    QTemporaryDir FDir;
    QString FRunAs;
    QString FFailure;
    bool FStarted = false;
};

QSqlDatabase PgConnection(const QString& name, const QString& database) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(TPgServer::Instance().SocketDir());
    db.setPort(5432);
    db.setUserName(QStringLiteral("lumora"));
    db.setDatabaseName(database);
    return db;
}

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

TCrmTestDatabase::TCrmTestDatabase(TCrmEngine engine)
    : FEngine(engine),
      FName(QStringLiteral("crmtest_") + QUuid::createUuid().toString(QUuid::Id128)) {
    if (engine == TCrmEngine::PostgreSQL) {
        FSkipReason = TPgServer::Instance().Start();
        if (!FSkipReason.isEmpty())
            return;
        {
            QSqlDatabase admin =
                PgConnection(FName + QStringLiteral("_admin"), QStringLiteral("postgres"));
            if (!admin.open() || !QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + FName))
                FError = admin.lastError().text();
        }
        QSqlDatabase::removeDatabase(FName + QStringLiteral("_admin"));
        if (!FError.isEmpty())
            return;
        QSqlDatabase db = PgConnection(FName, FName);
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
    Dialect().RunSchema(Db(), QString::fromUtf8(script.readAll()), &FError);
}

TCrmTestDatabase::~TCrmTestDatabase() {
    QSqlDatabase::database(FName, false).close();
    QSqlDatabase::removeDatabase(FName);
}

QSqlDatabase TCrmTestDatabase::Db() const {
    return QSqlDatabase::database(FName, false);
}

bool TCrmTestDatabase::Exec(const QString& sql, const QVariantList& values) {
    QSqlQuery query(Db());
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec()) {
        FError = query.lastError().text();
        return false;
    }
    return true;
}

void TCrmEngineFixture::SetUp() {
    FDb = std::make_unique<TCrmTestDatabase>(GetParam());
    if (!FDb->SkipReason().isEmpty())
        GTEST_SKIP() << FDb->SkipReason().toStdString();
    ASSERT_TRUE(FDb->Error().isEmpty()) << FDb->Error().toStdString();
}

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
