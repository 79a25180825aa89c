#include "WalCheckpointer.h"

#include "Log.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

TWalCheckpointer::TWalCheckpointer(const QString& fileName)
    : FFileName(fileName), FThread([this] { Run(); }) {}

TWalCheckpointer::~TWalCheckpointer() {
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
}

void TWalCheckpointer::Request() {
    {
        std::lock_guard lock(FLock);
        FPending = true;
    }
    FWake.notify_one();
}

int TWalCheckpointer::Done() const {
    std::lock_guard lock(FLock);
    return FDone;
}

void TWalCheckpointer::Run() {
    static QAtomicInteger<quint64> counter;
    const QString name =
        QStringLiteral("lumora.history.checkpoint.%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(FFileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        for (;;) {
            {
                std::unique_lock lock(FLock);
                FWake.wait(lock, [this] { return FPending || FStop; });
                if (FStop)
                    break;
                FPending = false;
            }
            if (!db.isOpen() && !db.open()) {
                WriteLog(QStringLiteral("HistoryCheckpoint"), db.lastError().text());
                continue;
            }
            QSqlQuery query(db);
            // PASSIVE: copy what no reader still needs, never wait for anyone.
            if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
                WriteLog(QStringLiteral("HistoryCheckpoint"), query.lastError().text());
            query.finish();
            std::lock_guard lock(FLock);
            ++FDone;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
