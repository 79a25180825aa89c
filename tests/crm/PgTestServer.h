#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private PostgreSQL server for one process: initdb and pg_ctl in a
// temporary folder, listening on a Unix socket in that folder only (so
// parallel processes never meet), run as "nobody" when the process is root.
class TPgTestServer {
public:
    ~TPgTestServer() { Stop(); }

    // Empty when running; otherwise why it cannot run here.
    QString Start();
    void Stop();
    // A connection (not yet open) to the given database as the superuser.
    QSqlDatabase Connection(const QString& connectionName, const QString& database) const;

private:
    QString DataDir() const { return FDir.filePath(QStringLiteral("data")); }
    bool Run(const QString& program, QStringList arguments);
    // A freshly made cluster to copy, shared by the test processes of this
    // user; empty (and FFailure set) when it cannot be made.
    QString TemplateCluster();

    QTemporaryDir FDir;
    QString FRunAs;
    QString FFailure;
    bool FStarted = false;
};
