#include "DataManage.h"

#include "HistoryIndexBuilder.h"
#include "HistorySchema.h"
#include "HistorySearchIndex.h"
#include "Log.h"
#include "MessageItem.h"
#include "OrderItem.h"
#include "PathInfo.h"
#include "WalCheckpointer.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

namespace {

// Columns in the order of their tables, one named parameter each.
const char* const InsertSql[] = {
    "INSERT INTO T_RoomMessages (FromUser, ToUser, CreateTime, Content, RoomID, DeptID, font, "
    "FromNickName) VALUES (:FromUser, :ToUser, :CreateTime, :Content, :RoomID, :DeptID, :font, "
    ":FromNickName)",
    "INSERT INTO T_OrderHistory (RoomID, UserID, DeptID, CreateTime, Content, ContentCode, font, "
    "FromNickName) VALUES (:RoomID, :UserID, :DeptID, :CreateTime, :Content, :ContentCode, :font, "
    ":FromNickName)",
    "INSERT INTO T_ImMessages (FromUser, ToUser, CreateTime, Content, font, FromNickName) VALUES "
    "(:FromUser, :ToUser, :CreateTime, :Content, :font, :FromNickName)",
};

// A null QString would be bound as SQL NULL; the columns hold text.
QVariant Text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QString NewConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("lumora.history.%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

TDataManage::TDataManage()
    : FConnectionName(NewConnectionName()),
      FDb(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName)) {}

TDataManage::~TDataManage() {
    Disconnect();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TDataManage::SetUserID(const QString& userId) {
    if (userId.compare(FUserID, Qt::CaseInsensitive) != 0)
        Disconnect();
    FUserID = userId;
}

bool TDataManage::IsConnected() const {
    return FDb.isOpen();
}

QString TDataManage::DatabaseFile() const {
    return IsConnected() ? FFileName : QString();
}

QSqlDatabase TDataManage::GetAdoCon() {
    if (!IsConnected())
        Connect();
    Flush();
    return FDb;
}

void TDataManage::BeginBatch() {
    if (FBatchRows >= 0)
        return;
    // Without an event loop of this thread nothing would ever commit: each
    // insert then stands alone.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread())
        return;
    if (!FDb.transaction()) {
        WriteLog(QStringLiteral("SaveHistory"), FDb.lastError().text());
        return;
    }
    FBatchRows = 0;
    if (!FCommitTimer) {
        FCommitTimer = std::make_unique<QTimer>();
        FCommitTimer->setSingleShot(true);
        FCommitTimer->setInterval(0);
        QObject::connect(FCommitTimer.get(), &QTimer::timeout, [this] { Flush(); });
    }
    FCommitTimer->start();
}

void TDataManage::Flush() {
    if (FBatchRows < 0)
        return;
    FBatchRows = -1;
    if (FCommitTimer)
        FCommitTimer->stop();
    if (!FDb.commit()) {
        WriteLog(QStringLiteral("SaveHistory"), FDb.lastError().text());
        FDb.rollback();
    }
}

bool TDataManage::Connect() {
    if (FUserID.isEmpty()) {
        WriteLog(QStringLiteral("GetAdoCon"), QStringLiteral("no user is logged in"));
        return false;
    }
    QSqlDatabase& db = FDb;
    const QString fileName = PathInfo().GetUserDataFile(FUserID);
    db.setDatabaseName(fileName);
    // Another process holding the file must not freeze the window for long.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
    QString error;
    if (db.open()) {
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
            !pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
            !pragma.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")))
            error = pragma.lastError().text();
        pragma.finish();
        if (error.isEmpty())
            THistorySchema::Apply(db, &error);
    } else {
        error = db.lastError().text();
    }
    if (!error.isEmpty()) {
        WriteLog(QStringLiteral("GetAdoCon"), error);
        db.close();
        return false;
    }
    FFileName = fileName;
    FCheckpointer = std::make_unique<TWalCheckpointer>(fileName);
    FSinceCheckpoint = 0;
    // The history works without search: a failure here costs the search only.
    QString indexError;
    if (!THistorySearchIndex::Attach(db, &indexError) ||
        !THistorySearchIndex::Prepare(db, &indexError))
        WriteLog(QStringLiteral("HistorySearchIndex"), indexError);
    else if (!THistorySearchIndex::IsComplete(db))
        FIndexBuilder = std::make_unique<THistoryIndexBuilder>(fileName);
    return true;
}

bool TDataManage::SearchIndexBuilding() const {
    return FIndexBuilder && FIndexBuilder->IsRunning();
}

qint64 TDataManage::SearchRowsBackfilled() const {
    return FIndexBuilder ? FIndexBuilder->RowsIndexed() : 0;
}

int TDataManage::CheckpointsDone() const {
    return FCheckpointer ? FCheckpointer->Done() : 0;
}

void TDataManage::Disconnect() {
    Flush();
    for (auto& insert : FInserts)
        insert.reset();
    FIndexBuilder.reset();
    FCheckpointer.reset();
    if (FDb.isOpen())
        FDb.close();
    FFileName.clear();
}

void TDataManage::Insert(TInsert kind, const QString& operation, const QVariantList& values) {
    if (!IsConnected() && !Connect()) {
        WriteLog(operation, QStringLiteral("the history database is not open"));
        return;
    }
    BeginBatch();
    std::unique_ptr<QSqlQuery>& query = FInserts[kind];
    if (!query) {
        query = std::make_unique<QSqlQuery>(FDb);
        if (!query->prepare(QString::fromLatin1(InsertSql[kind]))) {
            WriteLog(operation, query->lastError().text());
            query.reset();
            return;
        }
    }
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, values.at(i));
    if (!query->exec())
        WriteLog(operation, query->lastError().text());
    else if (++FSinceCheckpoint >= CheckpointEvery) {
        FSinceCheckpoint = 0;
        FCheckpointer->Request();
    }
    query->finish();
    if (FBatchRows >= 0 && ++FBatchRows >= BatchRows)
        Flush();
}

void TDataManage::SaveRoomMessage(const TMessageItem& item) {
    if (item.IsHistory) // replayed by the server: stored when it first arrived
        return;
    Insert(InsRoom, QStringLiteral("SaveRoomMessage"),
           {Text(item.FromUser), Text(item.ToUser), Text(item.CreateDate), Text(item.Content),
            item.RoomID, Text(item.Deptid), Text(item.FontString), Text(item.FromNickName)});
}

void TDataManage::SaveRoomOrder(const TOrderItem& item) {
    if (item.IsHistory)
        return;
    Insert(InsOrder, QStringLiteral("SaveRoomOrder"),
           {item.RoomID, Text(item.FromUser), Text(item.Deptid), Text(item.CreateDate),
            Text(item.Content), Text(item.HideString), Text(item.FontString),
            Text(item.FromNickName)});
}

void TDataManage::SaveIMMessage(const TMessageItem& item) {
    Insert(InsIm, QStringLiteral("SaveIMMessage"),
           {Text(item.FromUser), Text(item.ToUser), Text(item.CreateDate), Text(item.Content),
            Text(item.FontString), Text(item.FromNickName)});
}
