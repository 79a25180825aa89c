/*
 * Runs a private PostgreSQL server for one test process on a copy of a shared template cluster.
 * Start checks the driver and binaries, picks the account to run under, copies the template and
 * launches the server; Connection then describes a database on it, and Stop shuts it down.
 * Failures leave their reason in FFailure, which Start returns; an empty result means the server
 * is up.
 */
#include "PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <pwd.h>
#include <unistd.h>

namespace {

// Tries the version folders in reverse name order, so 16 comes before 15, and returns an empty
// string if none holds the program.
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

} // namespace

QString TPgTestServer::Start() {
    // Both outcomes stick: a running server is not started twice, and a failed attempt gives its
    // reason again at once.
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
        // The server writes its log and socket here, so the folder must belong to the account it
        // runs as.
        if (chown(QFile::encodeName(FDir.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            return FFailure = QStringLiteral("cannot hand the folder to nobody");
        FRunAs = QStringLiteral("nobody");
    }
    // initdb takes about two seconds and every test process needs a fresh
    // cluster: one is made per machine and user, and each process copies it.
    const QString cluster = TemplateCluster();
    if (cluster.isEmpty())
        return FFailure;
    // cp -a keeps owner and mode, which PostgreSQL checks on its data folder before it starts.
    if (!Run(QStringLiteral("cp"), {QStringLiteral("-a"), cluster, DataDir()}))
        return FFailure;
    // With no TCP address and the socket inside FDir, port 5432 cannot clash with another server.
    // -w waits until the server is ready for connections.
    if (!Run(Binary(QStringLiteral("pg_ctl")),
             {QStringLiteral("-D"), DataDir(), QStringLiteral("-w"), QStringLiteral("-l"),
              FDir.filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
              QStringLiteral("-c listen_addresses='' -k %1 -p 5432 -c fsync=off").arg(FDir.path()),
              QStringLiteral("start")}))
        return FFailure;
    FStarted = true;
    return {};
}

QString TPgTestServer::TemplateCluster() {
    const QString initdb = Binary(QStringLiteral("initdb"));
    const QString version =
        QFileInfo(initdb).dir().absolutePath().section(QLatin1Char('/'), -2, -2);
    const QString root = QDir::temp().filePath(
        QStringLiteral("lumora-pg-template-%1-%2").arg(geteuid()).arg(version));
    const QString data = root + QStringLiteral("/data");
    QLockFile lock(root + QStringLiteral(".lock"));
    // Zero turns off expiry by age, so a slow initdb does not lose its lock.
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        FFailure = QStringLiteral("cannot lock %1").arg(lock.fileName());
        return {};
    }
    if (QFile::exists(data + QStringLiteral("/PG_VERSION")))
        return data;
    // Made aside and renamed into place, so no process ever copies half a
    // cluster.
    QDir(root).removeRecursively();
    const QString building = root + QStringLiteral(".building");
    QDir(building).removeRecursively();
    if (!QDir().mkpath(building)) {
        FFailure = QStringLiteral("cannot make %1").arg(building);
        return {};
    }
    if (!FRunAs.isEmpty()) {
        const passwd* owner = getpwnam(FRunAs.toLocal8Bit().constData());
        if (!owner ||
            chown(QFile::encodeName(building).constData(), owner->pw_uid, owner->pw_gid) != 0) {
            FFailure = QStringLiteral("cannot hand %1 to %2").arg(building, FRunAs);
            return {};
        }
    }
    // Trust lets Connection log in without a password, as the superuser created here.
    if (!Run(initdb, {QStringLiteral("-D"), building + QStringLiteral("/data"),
                      QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"),
                      QStringLiteral("lumora"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                      QStringLiteral("--no-sync"), QStringLiteral("--locale=C")}))
        return {};
    // QDir::rename fails if the target exists, which is why root was removed above.
    if (!QDir().rename(building, root)) {
        FFailure = QStringLiteral("cannot move %1 into place").arg(building);
        return {};
    }
    return data;
}

void TPgTestServer::Stop() {
    // Immediate mode skips the clean shutdown; the cluster is only a copy.
    if (FStarted)
        Run(Binary(QStringLiteral("pg_ctl")),
            {QStringLiteral("-D"), DataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("stop")});
    FStarted = false;
}

QSqlDatabase TPgTestServer::Connection(const QString& connectionName,
                                       const QString& database) const {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // libpq takes a host that starts with a slash as a socket folder. The port must match the one
    // given to pg_ctl.
    db.setHostName(FDir.path());
    db.setPort(5432);
    db.setUserName(QStringLiteral("lumora"));
    db.setDatabaseName(database);
    return db;
}

bool TPgTestServer::Run(const QString& program, QStringList arguments) {
    QProcess process;
    if (!FRunAs.isEmpty()) {
        // Prepending builds "runuser -u nobody -- program ..."; the -- keeps runuser from reading
        // the program's options as its own.
        arguments.prepend(program);
        arguments.prepend(QStringLiteral("--"));
        arguments.prepend(FRunAs);
        arguments.prepend(QStringLiteral("-u"));
        process.start(QStringLiteral("runuser"), arguments);
    } else {
        process.start(program, arguments);
    }
    // The wait also fails if the program could not be started or runs longer than a minute.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        FFailure = QStringLiteral("%1 failed: %2")
                       .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}
