#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The database engines the CRM speaks to: SQLite as the embedded default,
// PostgreSQL, and SQL Server through ODBC.
enum class TCrmEngine { SQLite, PostgreSQL, SqlServer };

// A piece of SQL with the values of its placeholders, in order.
struct TCrmFragment {
    QString Sql;
    QVariantList Values;
    bool IsEmpty() const { return Sql.isEmpty(); }
};

// Everything that differs between the engines. Statements elsewhere are
// written in the common subset and ask this class for the rest; every value
// travels as a bound parameter, never inside the text.
class TCrmDialect {
public:
    explicit TCrmDialect(TCrmEngine engine) : FEngine(engine) {}

    static std::optional<TCrmEngine> EngineOfDriver(const QString& driverName);
    static std::optional<TCrmDialect> For(const QSqlDatabase& db);
    TCrmEngine Engine() const { return FEngine; }

    // The shared schema script as statements for this engine (comments
    // dropped, identity and date spellings rewritten).
    QStringList SchemaStatements(const QString& script) const;
    bool RunSchema(QSqlDatabase db, const QString& script, QString* error) const;

    // Per-connection settings, run once after opening. SQLite gets a page
    // cache and in-memory sorting big enough for a 100,000-row list.
    bool PrepareSession(QSqlDatabase db, QString* error = nullptr) const;

    // The join of the customer list to its owners. SQLite's planner would
    // otherwise walk the owners and fetch customers row by row through the
    // owner index, many times slower than one pass over the customers.
    QString InnerJoin() const;

    // "INSERT ... " that hands back the new identity as its one result row.
    QString InsertReturningKey(const QString& table, const QStringList& columns,
                               const QString& keyColumn) const;
    std::optional<qint64> InsertAndReadKey(QSqlDatabase db, const QString& table,
                                           const QStringList& columns, const QVariantList& values,
                                           const QString& keyColumn, QString* error) const;

    // Case-insensitive "starts with": the column side of the test and the
    // bound pattern (wildcards in the text match only themselves).
    QString PrefixLike(const QString& column) const;
    QString PrefixPattern(const QString& text) const;
    QString ContainsPattern(const QString& text) const;

    // Dates bound as text in the form the stored rows compare with.
    QString DateText(const QDate& date) const;
    QString DateTimeText(const QDateTime& dateTime) const;
    static int BoolValue(bool value) { return value ? 1 : 0; }

    // Rows whose date column lies in [from, to], the whole "to" day included.
    // An invalid bound leaves that side open.
    TCrmFragment DateRange(const QString& column, const QDate& from, const QDate& to) const;

    // The customer's comma list of goods codes shares at least one code with
    // the chosen comma list.
    TCrmFragment GoodsMatch(const QString& column, const QString& codes) const;

    // Appended after ORDER BY: one page of rows.
    TCrmFragment Page(int offset, int count) const;

private:
    QString EscapeLike(const QString& text) const;

    TCrmEngine FEngine;
};

// Splits a comma list into its trimmed, non-empty, distinct items.
QStringList CrmSplitCommaList(const QString& list);
