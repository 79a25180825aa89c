#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The history database's tables and indexes.
class THistorySchema {
public:
    // The schema's statements, comments removed.
    static QStringList Statements();

    // Creates missing tables and indexes on an open connection, in one
    // transaction. On failure returns false and sets error.
    static bool Apply(QSqlDatabase& db, QString* error = nullptr);

    // Writes a new history database to fileName, replacing any file there
    // (through a temporary file, so a failure leaves the old one). The file
    // is self-contained (no write-ahead log) so it can be copied.
    static bool CreateDatabase(const QString& fileName, QString* error = nullptr);
};
