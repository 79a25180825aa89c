#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Fills the search index of an existing history file on a thread and
// connection of its own (THistorySearchIndex::BackfillStep until nothing
// is left), so opening an old file never waits for it. Between two chunks
// it pauses at least as long as the chunk took: the GUI thread's inserts
// always find the file free well within their busy timeout.
//
// Progress lives in the file: a builder stopped early (the program ends,
// another user logs in) leaves a part-built index that the next start
// completes; a complete index is never built again.
class THistoryIndexBuilder {
public:
    explicit THistoryIndexBuilder(const QString& fileName);
    ~THistoryIndexBuilder(); // stops after the running chunk
    THistoryIndexBuilder(const THistoryIndexBuilder&) = delete;
    THistoryIndexBuilder& operator=(const THistoryIndexBuilder&) = delete;

    // False once the index is complete or the builder gave up.
    bool IsRunning() const { return FRunning; }
    // Rows this builder put into the index so far.
    qint64 RowsIndexed() const { return FRowsIndexed; }

    static constexpr int PauseMs = 20;
    // Consecutive failures (another program holding the file) before the
    // builder leaves the rest to the next start.
    static constexpr int MaxFailures = 5;

private:
    void Run();
    // Waits ms unless asked to stop; false when asked.
    bool Pause(int ms);

    const QString FFileName;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    std::atomic<bool> FRunning{true};
    std::atomic<qint64> FRowsIndexed{0};
    std::thread FThread;
};
