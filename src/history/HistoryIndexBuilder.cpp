#include "HistoryIndexBuilder.h"

#include "HistorySearchIndex.h"
#include "Log.h"

#include <QAtomicInteger>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>

THistoryIndexBuilder::THistoryIndexBuilder(const QString& fileName)
    : FFileName(fileName), FThread([this] { Run(); }) {}

THistoryIndexBuilder::~THistoryIndexBuilder() {
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
}

bool THistoryIndexBuilder::Pause(int ms) {
    std::unique_lock lock(FLock);
    return !FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FStop; });
}

void THistoryIndexBuilder::Run() {
    static QAtomicInteger<quint64> counter;
    const QString name =
        QStringLiteral("lumora.history.index.%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(FFileName);
        // This thread may wait; the GUI thread's writer must not.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        QString error;
        if (!db.open())
            error = db.lastError().text();
        else
            THistorySearchIndex::Attach(db, &error);
        int failures = error.isEmpty() ? 0 : MaxFailures;
        while (failures < MaxFailures) {
            QElapsedTimer chunk;
            chunk.start();
            const int rows =
                THistorySearchIndex::BackfillStep(db, THistorySearchIndex::ChunkRows, &error);
            if (rows == 0)
                break;
            if (rows < 0) {
                WriteLog(QStringLiteral("HistorySearchIndex"), error);
                ++failures;
            } else {
                failures = 0;
                FRowsIndexed += rows;
            }
            if (!Pause(std::max<int>(PauseMs, int(chunk.elapsed()))))
                break;
        }
        if (failures >= MaxFailures && !error.isEmpty())
            WriteLog(QStringLiteral("HistorySearchIndex"), error);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    FRunning = false;
}
