#include "HistorySearcher.h"

#include "Log.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QSqlError>

THistorySearcher::THistorySearcher(QObject* parent) : QObject(parent), FThread([this] { Run(); }) {}

THistorySearcher::~THistorySearcher() {
    {
        std::lock_guard lock(FLock);
        FStop = true;
        FRequest.reset();
    }
    FWake.notify_one();
    FThread.join();
}

void THistorySearcher::Search(const QString& fileName, const QString& query) {
    FAwaited = ++FSerial;
    {
        std::lock_guard lock(FLock);
        FRequest = TRequest{FAwaited, fileName, query};
    }
    FWake.notify_one();
}

void THistorySearcher::Cancel() {
    FAwaited = 0;
    std::lock_guard lock(FLock);
    FRequest.reset();
}

void THistorySearcher::Deliver(quint64 serial, const THistorySearchResult& result) {
    if (serial != FAwaited)
        return;
    FAwaited = 0;
    emit Found(result);
}

void THistorySearcher::Run() {
    static QAtomicInteger<quint64> counter;
    const QString name =
        QStringLiteral("lumora.history.search.%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        for (;;) {
            TRequest request;
            {
                std::unique_lock lock(FLock);
                FWake.wait(lock, [this] { return FRequest || FStop; });
                if (FStop)
                    break;
                request = std::move(*FRequest);
                FRequest.reset();
            }
            THistorySearchResult result;
            // Opening a missing file would create an empty one.
            if (request.FileName.isEmpty() || !QFileInfo::exists(request.FileName))
                result.Error = QStringLiteral("the history database is not open");
            else if (db.databaseName() != request.FileName || !db.isOpen()) {
                db.close();
                db.setDatabaseName(request.FileName);
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
                if (!db.open())
                    result.Error = db.lastError().text();
            }
            if (result.Error.isEmpty())
                result = THistorySearch::Run(db, request.Query);
            if (!result.Error.isEmpty())
                WriteLog(QStringLiteral("SearchHistory"), result.Error);
            QMetaObject::invokeMethod(
                this, [this, serial = request.Serial, result] { Deliver(serial, result); },
                Qt::QueuedConnection);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
