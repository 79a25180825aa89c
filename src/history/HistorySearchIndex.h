#pragma once

#include <QSqlDatabase>
#include <QString>

// The full-text index over every stored message: one FTS5 table with the
// trigram tokenizer per history table (Chinese has no spaces between
// words, so the index knows every three-character piece of the text),
// holding the plain text of the message (HistoryPlainText), never its
// markup. The tables are contentless: the words live in the history
// tables, the index only finds their IDs.
//
// Triggers on the history tables keep the index in step with every
// insert, update and delete (clearing a conversation included), on any
// connection that has called Attach. They call the SQL function
// lumora_plain_text, which only Attach provides.
//
// An existing file gets its index once: Prepare creates the empty index
// and the triggers and notes, per table, the ID below which rows are not
// indexed yet (T_SearchIndex). From then on rows at or above it are kept
// in step by the triggers, and BackfillStep indexes the rest newest first,
// a chunk per short transaction, so live inserts wait a few milliseconds
// at most. The note carries Version: a program whose index differs
// (tokenizer, plain text) drops the index and builds it again.
class THistorySearchIndex {
public:
    static constexpr int Version = 1;
    // Rows of one backfill transaction: a few milliseconds of work.
    static constexpr int ChunkRows = 256;

    // The history tables and their index tables, in the order searched.
    static constexpr int TableCount = 3;
    static QString SourceTable(int table);
    static QString IndexTable(int table);

    // Provides lumora_plain_text on this connection. False when the SQLite
    // library behind the Qt driver is not the one this program links (the
    // function could then not be installed safely).
    static bool Attach(QSqlDatabase& db, QString* error = nullptr);
    // Creates the index, its triggers and notes when missing or of another
    // Version (Attach first). Cheap when all is in place.
    static bool Prepare(QSqlDatabase& db, QString* error = nullptr);
    // Whether every stored row is in the index (false on an error).
    static bool IsComplete(QSqlDatabase& db);
    // Indexes up to maxRows rows not indexed yet, newest first, in one
    // transaction. The number indexed; 0 when none was left; -1 on an
    // error (nothing changed).
    static int BackfillStep(QSqlDatabase& db, int maxRows = ChunkRows, QString* error = nullptr);
};
