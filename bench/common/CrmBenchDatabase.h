#pragma once

#include <CrmDialect.h>
#include <PgTestServer.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

// A CRM database for a benchmark to fill: an SQLite file in a temporary
// folder, or a new database "crm" on a PostgreSQL server of the
// benchmark's own, with the shipped schema. Failure says why it cannot run
// (a machine without PostgreSQL skips those cases); once set, Exec does
// nothing more.
class TCrmBenchDatabase {
public:
    TCrmBenchDatabase(TCrmEngine engine, QString name) : Engine(engine), Name(std::move(name)) {
        if (engine == TCrmEngine::PostgreSQL) {
            Pg = std::make_unique<TPgTestServer>();
            Failure = Pg->Start();
            if (!Failure.isEmpty())
                return;
            const QString adminName = Name + QStringLiteral("_admin");
            {
                QSqlDatabase admin = Pg->Connection(adminName, QStringLiteral("postgres"));
                if (!admin.open() || !QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE crm")))
                    Failure = admin.lastError().text();
            }
            QSqlDatabase::removeDatabase(adminName);
            if (Failure.isEmpty() && !Pg->Connection(Name, QStringLiteral("crm")).open())
                Failure = QSqlDatabase::database(Name, false).lastError().text();
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
            db.setDatabaseName(Dir.filePath(QStringLiteral("crm.db")));
            if (!db.open())
                Failure = db.lastError().text();
        }
        if (Failure.isEmpty())
            RunSchema();
    }
    virtual ~TCrmBenchDatabase() {
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }
    TCrmBenchDatabase(const TCrmBenchDatabase&) = delete;
    TCrmBenchDatabase& operator=(const TCrmBenchDatabase&) = delete;

    QSqlDatabase Db() const { return QSqlDatabase::database(Name, false); }

    void Exec(const QString& sql) {
        QSqlQuery query(Db());
        if (Failure.isEmpty() && !query.exec(sql))
            Failure = query.lastError().text() + QStringLiteral(" in ") + sql.left(80);
    }

    TCrmEngine Engine;
    QTemporaryDir Dir;
    std::unique_ptr<TPgTestServer> Pg;
    QString Name;
    QString Failure;

private:
    void RunSchema() {
        QFile script(QStringLiteral(LUMORA_SOURCE_DIR "/data/sql/crm-schema.sql"));
        if (!script.open(QIODevice::ReadOnly)) {
            Failure = QStringLiteral("no crm-schema.sql");
            return;
        }
        const TCrmDialect dialect(Engine);
        if (dialect.PrepareSession(Db(), &Failure))
            dialect.RunSchema(Db(), QString::fromUtf8(script.readAll()), &Failure);
    }
};

// Takes "--crm-rows=N" (at least 100) out of the arguments before Google
// Benchmark sees them, since it refuses flags it does not know.
inline void TakeCrmRowsArgument(int& argc, char** argv, int& rows) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--crm-rows=", 11) == 0) {
            rows = std::max(100, std::atoi(argv[i] + 11));
            std::memmove(argv + i, argv + i + 1, sizeof(char*) * (argc - i));
            --argc;
            --i;
        }
    }
}
