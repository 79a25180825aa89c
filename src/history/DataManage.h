#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

class THistoryIndexBuilder;
class TWalCheckpointer;
struct TMessageItem;
struct TOrderItem;
class QSqlQuery;
class QTimer;

// The logged-in user's local history: one SQLite file per user
// (PathInfo().GetUserDataFile), one insert per received item.
//
// The connection is opened on first use for the current UserID and kept
// open; a different UserID closes it so the next use opens that user's file
// (never writing one user's messages into another's history). Opening puts
// the file in WAL mode with synchronous=NORMAL (a live insert costs tens of
// microseconds instead of a full sync per commit), leaves the log's
// checkpoints to a background thread (TWalCheckpointer), waits at most 100 ms for
// a lock held by another process, and adds missing tables and indexes. A
// user file that does not exist yet is created with the schema rather than
// losing the history. Opening also puts the search index in place
// (THistorySearchIndex); the rows of an older file are added to it by a
// background THistoryIndexBuilder, once.
//
// Inserts made during one turn of the event loop share one transaction,
// committed when control returns to the loop (or after BatchRows rows): a
// burst of frames drained in one go costs one commit instead of one per
// row. Handing out the connection (GetAdoCon) commits first, so readers
// see every stored row and may open transactions of their own.
//
// Failures never reach the caller: they go to WriteLog with the operation's
// name and the item is not stored. A failed open is retried on the next use.
// GUI thread only.
class TDataManage {
public:
    TDataManage();
    ~TDataManage();
    TDataManage(const TDataManage&) = delete;
    TDataManage& operator=(const TDataManage&) = delete;

    QString UserID() const { return FUserID; }
    void SetUserID(const QString& userId);

    // The connection, opened when it is not (a failure is logged and the
    // closed connection returned; statements on it then fail).
    QSqlDatabase GetAdoCon();
    bool IsConnected() const;
    // The file of the open connection, empty while closed.
    QString DatabaseFile() const;
    // Inserts between two background checkpoints: about a thousand log pages.
    static constexpr int CheckpointEvery = 250;
    // Background checkpoints of this connection so far.
    int CheckpointsDone() const;

    // The search index of the open file is still being filled.
    bool SearchIndexBuilding() const;
    // Rows this connection's background builder added to the index.
    qint64 SearchRowsBackfilled() const;

    static constexpr int BatchRows = 200; // keeps another writer's wait short
    // Commits the rows of the running batch now.
    void Flush();

    // Every one-to-one message, the user's own included.
    void SaveIMMessage(const TMessageItem& item);
    // Room items replayed from the server's history (IsHistory) were stored
    // when they first arrived and are skipped.
    void SaveRoomMessage(const TMessageItem& item);
    void SaveRoomOrder(const TOrderItem& item);

private:
    enum TInsert { InsRoom, InsOrder, InsIm, InsCount };

    bool Connect();
    void Disconnect();
    void Insert(TInsert kind, const QString& operation, const QVariantList& values);
    void BeginBatch();

    QString FConnectionName;
    QSqlDatabase FDb; // released before the connection is removed
    QString FUserID;
    QString FFileName;
    std::unique_ptr<QSqlQuery> FInserts[InsCount]; // prepared once per connection
    std::unique_ptr<TWalCheckpointer> FCheckpointer;
    std::unique_ptr<THistoryIndexBuilder> FIndexBuilder;
    int FSinceCheckpoint = 0;
    std::unique_ptr<QTimer> FCommitTimer; // commits the batch on the next turn
    int FBatchRows = -1;                  // -1: no batch open
};
