#include "HistorySearchIndex.h"

#include "HistoryPlainText.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <limits>
#include <sqlite3.h>

namespace {

const char* const Sources[] = {"T_RoomMessages", "T_OrderHistory", "T_ImMessages"};

// Below every rowid: the whole table is indexed.
constexpr qint64 AllIndexed = std::numeric_limits<qint64>::min();

void PlainTextFunction(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(values[0]));
    const int bytes = sqlite3_value_bytes16(values[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const QString plain = HistoryPlainText(QStringView(text, bytes / 2));
    sqlite3_result_text16(context, plain.utf16(), int(plain.size() * 2), SQLITE_TRANSIENT);
}

sqlite3* HandleOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

bool Exec(QSqlQuery& query, const QString& sql, QString* error) {
    if (query.exec(sql))
        return true;
    return Fail(error, query.lastError().text());
}

// The version noted for a table, 0 when none (or on an error).
int NotedVersion(QSqlDatabase& db, int table) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT Version FROM T_SearchIndex WHERE TableName = ?"));
    query.addBindValue(THistorySearchIndex::SourceTable(table));
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toInt();
}

bool AllCurrent(QSqlDatabase& db) {
    for (int t = 0; t < THistorySearchIndex::TableCount; ++t)
        if (NotedVersion(db, t) != THistorySearchIndex::Version)
            return false;
    return true;
}

// The index of one table, its triggers and its note; rows present now are
// left to the backfill.
bool CreateIndex(QSqlQuery& query, int table, QString* error) {
    const QString source = THistorySearchIndex::SourceTable(table);
    const QString index = THistorySearchIndex::IndexTable(table);
    for (const char* suffix : {"Insert", "Delete", "Update"})
        if (!Exec(query,
                  QStringLiteral("DROP TRIGGER IF EXISTS %1_Search%2")
                      .arg(source, QLatin1String(suffix)),
                  error))
            return false;
    if (!Exec(query, QStringLiteral("DROP TABLE IF EXISTS %1").arg(index), error) ||
        !Exec(query,
              QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Text, content='', "
                             "columnsize=0, tokenize='trigram')")
                  .arg(index),
              error))
        return false;
    // A row is in the index exactly when its ID is at or above the noted
    // bound; the backfill lowers the bound as it goes.
    const QString indexed =
        QStringLiteral("(SELECT UnindexedBelow FROM T_SearchIndex WHERE TableName = '%1')")
            .arg(source);
    const QString add = QStringLiteral("INSERT INTO %1 (rowid, Text) SELECT new.ID, "
                                       "lumora_plain_text(new.Content) WHERE new.ID >= %2;")
                            .arg(index, indexed);
    const QString remove =
        QStringLiteral("INSERT INTO %1 (%1, rowid, Text) SELECT 'delete', "
                       "old.ID, lumora_plain_text(old.Content) WHERE old.ID >= %2;")
            .arg(index, indexed);
    const QString triggers[] = {
        QStringLiteral("CREATE TRIGGER %1_SearchInsert AFTER INSERT ON %1 BEGIN %2 END")
            .arg(source, add),
        QStringLiteral("CREATE TRIGGER %1_SearchDelete AFTER DELETE ON %1 BEGIN %2 END")
            .arg(source, remove),
        QStringLiteral(
            "CREATE TRIGGER %1_SearchUpdate AFTER UPDATE OF ID, Content ON %1 BEGIN %2 %3 END")
            .arg(source, remove, add),
    };
    for (const QString& trigger : triggers)
        if (!Exec(query, trigger, error))
            return false;
    if (!query.prepare(
            QStringLiteral(
                "INSERT OR REPLACE INTO T_SearchIndex (TableName, Version, UnindexedBelow) "
                "SELECT ?, ?, coalesce(max(ID) + 1, ?) FROM %1")
                .arg(source)))
        return Fail(error, query.lastError().text());
    query.addBindValue(source);
    query.addBindValue(THistorySearchIndex::Version);
    query.addBindValue(AllIndexed);
    return query.exec() || Fail(error, query.lastError().text());
}

} // namespace

QString THistorySearchIndex::SourceTable(int table) {
    return QString::fromLatin1(Sources[table]);
}

QString THistorySearchIndex::IndexTable(int table) {
    return SourceTable(table) + QStringLiteral("Search");
}

bool THistorySearchIndex::Attach(QSqlDatabase& db, QString* error) {
    sqlite3* handle = HandleOf(db);
    if (!handle)
        return Fail(error, QStringLiteral("the history connection is not an open SQLite one"));
    // The handle is only usable through the very library the driver uses.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT sqlite_source_id()")) || !query.next())
        return Fail(error, query.lastError().text());
    if (query.value(0).toString() != QString::fromLatin1(sqlite3_sourceid()))
        return Fail(error, QStringLiteral("the Qt SQLite driver uses another SQLite library (%1)")
                               .arg(query.value(0).toString()));
    query.finish();
    const int rc = sqlite3_create_function_v2(
        handle, "lumora_plain_text", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
        nullptr, &PlainTextFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return Fail(error, QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}

bool THistorySearchIndex::Prepare(QSqlDatabase& db, QString* error) {
    QSqlQuery query(db);
    if (!Exec(query,
              QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS T_SearchIndex (TableName TEXT PRIMARY KEY, "
                  "Version INTEGER NOT NULL, UnindexedBelow INTEGER NOT NULL) WITHOUT ROWID"),
              error))
        return false;
    if (AllCurrent(db))
        return true;
    // Another connection may be doing the same: look again under the lock.
    if (!Exec(query, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    for (int t = 0; t < TableCount; ++t) {
        if (NotedVersion(db, t) == Version)
            continue;
        if (!CreateIndex(query, t, error)) {
            query.finish();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    query.finish();
    if (!Exec(query, QStringLiteral("COMMIT"), error)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

bool THistorySearchIndex::IsComplete(QSqlDatabase& db) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM T_SearchIndex WHERE Version = %1 AND "
                                   "UnindexedBelow = %2")
                        .arg(Version)
                        .arg(AllIndexed)) ||
        !query.next())
        return false;
    return query.value(0).toInt() == TableCount;
}

int THistorySearchIndex::BackfillStep(QSqlDatabase& db, int maxRows, QString* error) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!Exec(query, QStringLiteral("BEGIN IMMEDIATE"), error))
        return -1;
    auto abandon = [&](const QString& text) {
        if (error)
            *error = text;
        query.finish();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return -1;
    };
    int done = 0;
    for (int t = 0; t < TableCount && done == 0; ++t) {
        const QString source = SourceTable(t);
        query.prepare(QStringLiteral("SELECT UnindexedBelow FROM T_SearchIndex WHERE TableName = ? "
                                     "AND Version = ?"));
        query.addBindValue(source);
        query.addBindValue(Version);
        if (!query.exec())
            return abandon(query.lastError().text());
        if (!query.next())
            continue; // no index for this table: nothing to fill
        const qint64 below = query.value(0).toLongLong();
        if (below == AllIndexed)
            continue;
        // The chunk: the maxRows newest rows still outside the index.
        query.prepare(
            QStringLiteral("SELECT ID FROM %1 WHERE ID < ? ORDER BY ID DESC LIMIT 1 OFFSET ?")
                .arg(source));
        query.addBindValue(below);
        query.addBindValue(maxRows - 1);
        if (!query.exec())
            return abandon(query.lastError().text());
        const qint64 from = query.next() ? query.value(0).toLongLong() : AllIndexed;
        query.prepare(QStringLiteral("INSERT INTO %1 (rowid, Text) SELECT ID, "
                                     "lumora_plain_text(Content) FROM %2 WHERE ID < ? AND ID >= ?")
                          .arg(IndexTable(t), source));
        query.addBindValue(below);
        query.addBindValue(from);
        if (!query.exec())
            return abandon(query.lastError().text());
        done = query.numRowsAffected(); // none: the rows left were deleted meanwhile
        query.prepare(
            QStringLiteral("UPDATE T_SearchIndex SET UnindexedBelow = ? WHERE TableName = ?"));
        query.addBindValue(from);
        query.addBindValue(source);
        if (!query.exec())
            return abandon(query.lastError().text());
    }
    query.finish();
    if (!Exec(query, QStringLiteral("COMMIT"), error)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return -1;
    }
    return done;
}
