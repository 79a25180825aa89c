#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

// Copies a database's write-ahead log back into the database file on a
// thread of its own. The writer turns SQLite's automatic checkpoint off
// (that one runs inside a commit and syncs the disk, a stall of several
// milliseconds on the GUI thread every few hundred messages) and calls
// Request now and then; the checkpoint here never blocks the writer.
class TWalCheckpointer {
public:
    explicit TWalCheckpointer(const QString& fileName);
    ~TWalCheckpointer(); // finishes a running checkpoint, then stops
    TWalCheckpointer(const TWalCheckpointer&) = delete;
    TWalCheckpointer& operator=(const TWalCheckpointer&) = delete;

    // Asks for one checkpoint; returns at once. Requests made while one is
    // pending are merged.
    void Request();
    // Checkpoints done so far (for tests and benchmarks).
    int Done() const;

private:
    void Run();

    const QString FFileName;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FPending = false;
    bool FStop = false;
    int FDone = 0;
    std::thread FThread;
};
