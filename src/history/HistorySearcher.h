#pragma once

#include "HistorySearch.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Runs history searches on a thread with its own connection, so a search of
// a large file never holds up the window. Only the newest request counts: a
// request made while another waits replaces it, and the answer to a request
// that was superseded or cancelled is dropped. Create and use on the GUI
// thread; Found arrives there.
class THistorySearcher : public QObject {
    Q_OBJECT
public:
    explicit THistorySearcher(QObject* parent = nullptr);
    ~THistorySearcher() override; // waits for a running search
    THistorySearcher(const THistorySearcher&) = delete;
    THistorySearcher& operator=(const THistorySearcher&) = delete;

    // Searches the history file fileName for query (read through a
    // connection of the searcher's own: commit what should be found first).
    void Search(const QString& fileName, const QString& query);
    // Drops the pending request and the answer of a running one.
    void Cancel();
    // A request was made whose answer has not arrived yet.
    bool IsBusy() const { return FAwaited != 0; }

signals:
    void Found(const THistorySearchResult& result);

private:
    struct TRequest {
        quint64 Serial = 0;
        QString FileName;
        QString Query;
    };
    void Run();
    void Deliver(quint64 serial, const THistorySearchResult& result);

    std::mutex FLock;
    std::condition_variable FWake;
    std::optional<TRequest> FRequest;
    bool FStop = false;
    quint64 FSerial = 0;  // of the newest request (GUI thread)
    quint64 FAwaited = 0; // the request whose answer counts, 0 for none
    std::thread FThread;
};
