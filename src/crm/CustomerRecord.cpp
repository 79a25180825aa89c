/*
 * Moves one customer between t_customer and a map of column names to values. Load fills the map
 * from the columns of TCustomerRecord::Columns, and Insert and Update turn it back into bound
 * values through CrmBindRow; the same list makes the SQL and the values, so their positions agree.
 * Update writes each of these columns, which means that a record lacking an entry sets that column
 * to NULL. A partial change should therefore start from a loaded record.
 */
#include "CustomerRecord.h"

#include "CustomerQuery.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A column that is neither here nor in IsDate is bound as a number. A new text column has to be
// added here, or words stored in it would turn into 0.
const QHash<QString, int>& TextWidths() {
    static const QHash<QString, int> widths = {
        {QStringLiteral("OperID"), 20},       {QStringLiteral("BOperID"), 20},
        {QStringLiteral("CustName"), 60},     {QStringLiteral("IdCard"), 30},
        {QStringLiteral("Phone1"), 30},       {QStringLiteral("Phone2"), 30},
        {QStringLiteral("Mobile1"), 30},      {QStringLiteral("Mobile2"), 30},
        {QStringLiteral("Place"), 30},        {QStringLiteral("Addr"), 100},
        {QStringLiteral("PNotes"), 500},      {QStringLiteral("Corp"), 100},
        {QStringLiteral("CorpCustName"), 60}, {QStringLiteral("CorpConName"), 60},
        {QStringLiteral("CorpAddr"), 100},    {QStringLiteral("CorpPhone1"), 30},
        {QStringLiteral("CorpPhone2"), 30},   {QStringLiteral("CorpMobile1"), 30},
        {QStringLiteral("CNotes"), 500},      {QStringLiteral("TradeGoods"), 100},
        {QStringLiteral("TradeNotes"), 500},  {QStringLiteral("DeptID"), 4}};
    return widths;
}

// Gives "A = ?, B = ?" for the columns A and B. Values must be bound in the same order.
QString Placeholders(const QStringList& columns) {
    QStringList sets;
    for (const QString& column : columns)
        sets << column + QStringLiteral(" = ?");
    return sets.join(QLatin1String(", "));
}

} // namespace

// No is left out because Insert reads it back from the database and Update uses it only to find
// the row.
QStringList TCustomerRecord::Columns() {
    QStringList columns = TCustomerQuery::CustomerColumns();
    columns.removeAll(QStringLiteral("No"));
    return columns;
}

int TCustomerRecord::MaxLength(const QString& column) {
    return TextWidths().value(column, 0);
}

// CrmBindRow asks this before it looks at the width, so a date column missing here would be bound
// as a number.
bool TCustomerRecord::IsDate(const QString& column) {
    return column == QLatin1String("Birthday") || column == QLatin1String("RegDate") ||
           column == QLatin1String("OpenDate");
}

// Columns not set here are stored as NULL. OpenDate is one of them, so the new customer is found
// under search status 0, not yet opened.
TCustomerRecord TCustomerRecord::NewFor(const QString& owner, const QDate& today) {
    TCustomerRecord record;
    record.Set(QStringLiteral("BOperID"), owner);
    record.Set(QStringLiteral("RegDate"), today);
    record.Set(QStringLiteral("Property"), 0);
    record.Set(QStringLiteral("Sex"), 1);
    record.Set(QStringLiteral("Mo"), 0);
    record.Set(QStringLiteral("Moneys"), 0);
    for (const char* flag : {"IfTrade", "IfLumora", "IfCapiManage", "IfStock"})
        record.Set(QLatin1String(flag), 0);
    return record;
}

// Drivers differ in the type they return, so the type decides how the value is read. In text, the
// first ten characters are the date in each of the written forms (4 + 1 + 2 + 1 + 2), and the time
// after them is dropped.
QDate CrmDateOf(const QVariant& stored) {
    if (stored.isNull())
        return {};
    if (stored.metaType().id() == QMetaType::QDateTime)
        return stored.toDateTime().date();
    if (stored.metaType().id() == QMetaType::QDate)
        return stored.toDate();
    // Text as the rows are written: "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or
    // ISO with a "T".
    return QDate::fromString(stored.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

QVariantList CrmBindRow(const TCrmDialect& dialect, const QStringList& columns,
                        const QVariantMap& values,
                        const std::function<bool(const QString&)>& isDate,
                        const std::function<int(const QString&)>& maxLength) {
    QVariantList bound;
    // Each column adds exactly one value, even when it is missing from the map; skipping one would
    // shift all later values to the wrong question marks.
    for (const QString& column : columns) {
        const QVariant value = values.value(column);
        if (value.isNull() || !value.isValid()) {
            bound << QVariant(QMetaType::fromType<QString>());
        } else if (isDate(column)) {
            // A date that cannot be read is stored as NULL and reported to nobody.
            const QDate date = CrmDateOf(value);
            bound << (date.isValid() ? QVariant(dialect.DateTimeText(date.startOfDay()))
                                     : QVariant(QMetaType::fromType<QString>()));
        } else if (const int width = maxLength(column); width > 0) {
            // With the width 4 of DeptID, "12345" is bound as "1234".
            bound << value.toString().left(width);
        } else if (value.metaType().id() == QMetaType::Bool) {
            bound << TCrmDialect::BoolValue(value.toBool());
        } else {
            bound << value.toLongLong();
        }
    }
    return bound;
}

QVariantList TCustomerRecordStore::Bound(const TCustomerRecord& record) const {
    return CrmBindRow(FDialect, TCustomerRecord::Columns(), record.Values, &TCustomerRecord::IsDate,
                      &TCustomerRecord::MaxLength);
}

std::optional<TCustomerRecord> TCustomerRecordStore::Load(qint64 no, QString* error) const {
    QStringList columns = TCustomerRecord::Columns();
    QSqlQuery query(FDb);
    query.prepare(QStringLiteral("SELECT %1 FROM t_customer WHERE No = ?")
                      .arg(columns.join(QLatin1String(", "))));
    query.addBindValue(no);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    // A missing customer counts as an error, so nullopt covers both a failed statement and an
    // unknown key; the error text tells them apart.
    if (!query.next()) {
        if (error)
            *error = QStringLiteral("no customer %1").arg(no);
        return std::nullopt;
    }
    TCustomerRecord record;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant value = query.value(i);
        // Dates enter the map as QDate whatever the driver returned, and NULL stays an empty
        // QVariant.
        if (TCustomerRecord::IsDate(columns[i]))
            record.Set(columns[i], value.isNull() ? QVariant() : QVariant(CrmDateOf(value)));
        else
            record.Set(columns[i], value);
    }
    return record;
}

std::optional<qint64> TCustomerRecordStore::Insert(const TCustomerRecord& record,
                                                   QString* error) const {
    return FDialect.InsertAndReadKey(FDb, QStringLiteral("t_customer"), TCustomerRecord::Columns(),
                                     Bound(record), QStringLiteral("No"), error);
}

// The key goes behind the column values because the question mark of the WHERE clause is the last
// one.
bool TCustomerRecordStore::Update(qint64 no, const TCustomerRecord& record, QString* error) const {
    return CrmExecChanging(FDb,
                           QStringLiteral("UPDATE t_customer SET %1 WHERE No = ?")
                               .arg(Placeholders(TCustomerRecord::Columns())),
                           Bound(record) << no, error);
}

bool CrmExecChanging(QSqlDatabase db, const QString& sql, const QVariantList& values,
                     QString* error) {
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // Zero means that no row matched the condition. Qt returns -1 when the count is not known, and
    // that passes as success.
    if (query.numRowsAffected() == 0) {
        if (error)
            *error = QStringLiteral("the row no longer exists");
        return false;
    }
    return true;
}
