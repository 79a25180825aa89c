#include "CrmConnection.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutex>
#include <QSqlError>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QLatin1String SharedName("lumora_crm");

// Guarded because the worker's probe and the GUI thread may both ask.
QMutex RegistryLock;
std::weak_ptr<TCrmConnectionShare> Current;

QString OpenConnection(const QString& name, const TCrmSettings& settings, const QString& password) {
    QSqlDatabase db = QSqlDatabase::addDatabase(settings.Driver, name);
    if (!db.isValid())
        return QStringLiteral("the %1 driver is not installed").arg(settings.Driver);
    if (settings.Engine() == TCrmEngine::SQLite && !QFileInfo(settings.Database).isFile()) {
        // Opening a missing file would make an empty database and hide the fault.
        return QStringLiteral("no database file %1").arg(settings.Database);
    }
    db.setDatabaseName(settings.DatabaseName());
    if (settings.Engine() == TCrmEngine::PostgreSQL) {
        db.setHostName(settings.Host);
        db.setPort(settings.Port);
    }
    db.setUserName(settings.Login);
    db.setPassword(password);
    db.setConnectOptions(settings.ConnectOptions());
    if (!db.open())
        return db.lastError().text().isEmpty() ? QStringLiteral("refused") : db.lastError().text();
    QString error;
    if (const auto dialect = TCrmDialect::For(db); dialect && !dialect->PrepareSession(db, &error))
        return error;
    return {};
}

// Runs on a worker: a throw-away connection tells whether the server
// answers, so a refused or silent server never holds up the caller.
QString Probe(const TCrmSettings& settings, const QString& password) {
    const QString name =
        QStringLiteral("lumora_crm_probe_") + QUuid::createUuid().toString(QUuid::Id128);
    QString detail = OpenConnection(name, settings, password);
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    return detail;
}

} // namespace

TCrmConnectionShare::TCrmConnectionShare(QString connectionName)
    : FConnectionName(std::move(connectionName)) {}

TCrmConnectionShare::~TCrmConnectionShare() {
    {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

QSqlDatabase TCrmConnectionShare::Database() const {
    return QSqlDatabase::database(FConnectionName, false);
}

TCrmConnectionHandle CrmCurrentConnection() {
    QMutexLocker locker(&RegistryLock);
    return Current.lock();
}

void ConnectDB(const TCrmSettings& settings, const QString& password, QObject* context,
               std::function<void(TCrmConnectionHandle handle, QString detail)> done) {
    if (TCrmConnectionHandle open = CrmCurrentConnection(); open && open->Database().isOpen()) {
        done(open, {});
        return;
    }
    auto* watcher = new QFutureWatcher<QString>(context);
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, context,
                     [watcher, settings, password, done = std::move(done)]() {
                         watcher->deleteLater();
                         QString detail = watcher->result();
                         if (!detail.isEmpty()) {
                             done(nullptr, detail);
                             return;
                         }
                         // Another request may have opened it meanwhile, or
                         // the shared one lost its server and is opened again.
                         if (TCrmConnectionHandle open = CrmCurrentConnection()) {
                             QSqlDatabase db = open->Database();
                             if (db.isOpen() || db.open())
                                 done(open, {});
                             else
                                 done(nullptr, db.lastError().text());
                             return;
                         }
                         detail = OpenConnection(SharedName, settings, password);
                         if (!detail.isEmpty()) {
                             QSqlDatabase::removeDatabase(SharedName);
                             done(nullptr, detail);
                             return;
                         }
                         auto handle = std::make_shared<TCrmConnectionShare>(SharedName);
                         {
                             QMutexLocker locker(&RegistryLock);
                             Current = handle;
                         }
                         done(handle, {});
                     });
    watcher->setFuture(QtConcurrent::run(Probe, settings, password));
}
