/*
 * Reads and writes t_dept rows through one database handle. A shared column list sets the order in
 * which a selected row is unpacked, and a shared value list sets the order in which insert and
 * update bind the editable fields. Insert first looks the code up through the same load that
 * callers use. Delete tests for users inside its own statement and asks a second time only to
 * explain why nothing went.
 */
#include "DeptStore.h"

#include "CustomerRecord.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// RowOf reads these by position, so adding or moving a name here means changing its indexes 0 to 6
// as well.
const QString Columns =
    QStringLiteral("DeptID, DeptName, DeptEnumModule, ChatRoomNums, ChatManNums, Notes, SmsNum");

// Returns false so that a caller can store the text and leave in one statement; a null error drops
// the text.
bool Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// The query must already stand on a row. The code is trimmed because blanks padded by the column
// would make it differ from the trimmed codes bound elsewhere; NULLs become empty texts or 0.
TDeptRow RowOf(const QSqlQuery& query) {
    TDeptRow row;
    row.DeptID = query.value(0).toString().trimmed();
    row.DeptName = query.value(1).toString();
    row.DeptEnumModule = query.value(2).toString();
    row.ChatRoomNums = query.value(3).toInt();
    row.ChatManNums = query.value(4).toInt();
    row.Notes = query.value(5).toString();
    row.SmsNum = query.value(6).toInt();
    return row;
}

// The order must match the first five placeholders of both INSERT and UPDATE, which bind the code
// after these. Overlong texts are cut silently.
QVariantList EditableValues(const TDeptRow& row) {
    return {row.DeptName.left(TDeptStore::MaxNameLength),
            row.DeptEnumModule.left(TDeptStore::MaxModulesLength), row.ChatRoomNums,
            row.ChatManNums, row.Notes.left(TDeptStore::MaxNotesLength)};
}

} // namespace

QString TDeptStore::HasUsersText() {
    return QStringLiteral("该部门还有用户，不能删除！");
}

QString TDeptStore::IdTakenText() {
    return QStringLiteral("该部门编码已存在，请重新输入！");
}

TCrmGridSort TDeptStore::GridSort() {
    return TCrmGridSort({{QStringLiteral("DeptID"), QStringLiteral("DeptID")},
                         {QStringLiteral("DeptName"), QStringLiteral("DeptName")},
                         {QStringLiteral("SmsNum"), QStringLiteral("SmsNum")},
                         {QStringLiteral("ChatRoomNums"), QStringLiteral("ChatRoomNums")},
                         {QStringLiteral("ChatManNums"), QStringLiteral("ChatManNums")},
                         {QStringLiteral("Notes"), QStringLiteral("Notes")}},
                        QStringLiteral("DeptID"), QStringLiteral("DeptID"));
}

std::optional<QList<TDeptRow>> TDeptStore::List(const TCrmGridSort& sort, QString* error) const {
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    // A placeholder cannot stand for a column name, so the order is pasted in as SQL text: sort
    // may carry column names, not typed text.
    if (!query.exec(
            QStringLiteral("SELECT %1 FROM t_dept ORDER BY %2").arg(Columns, sort.OrderBy()))) {
        Fail(error, query.lastError().text());
        return std::nullopt;
    }
    // An empty table gives an empty list, which callers can tell from the nullopt of a failed
    // query.
    QList<TDeptRow> rows;
    while (query.next())
        rows << RowOf(query);
    return rows;
}

// A missing department and a failed query both return nullopt; only the failure writes to error.
// Insert depends on that difference.
std::optional<TDeptRow> TDeptStore::Load(const QString& deptId, QString* error) const {
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM t_dept WHERE DeptID = ?").arg(Columns));
    query.addBindValue(deptId.trimmed());
    if (!query.exec()) {
        Fail(error, query.lastError().text());
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return RowOf(query);
}

bool TDeptStore::Insert(const TDeptRow& row, QString* error) const {
    // Trimmed before it is cut, so leading blanks do not use up the four characters: " 12345"
    // becomes "1234", not "123". Cutting before the lookup makes the test see the code that would
    // be stored.
    const QString id = row.DeptID.trimmed().left(MaxIdLength);
    if (id.isEmpty())
        return Fail(error, CrmMissingText(QStringLiteral("部门编码")));
    QString loadError;
    // A row found means the code is taken; no row but a text means the lookup failed; neither
    // means the code is free.
    if (Load(id, &loadError))
        return Fail(error, IdTakenText());
    if (!loadError.isEmpty())
        return Fail(error, loadError);
    QSqlQuery query(FDb);
    query.prepare(
        QStringLiteral("INSERT INTO t_dept (DeptName, DeptEnumModule, ChatRoomNums, "
                       "ChatManNums, Notes, DeptID, SmsNum) VALUES (?, ?, ?, ?, ?, ?, 0)"));
    for (const QVariant& value : EditableValues(row))
        query.addBindValue(value);
    // The sixth placeholder, after the five editable values. The balance is a literal 0, so
    // row.SmsNum is ignored.
    query.addBindValue(id);
    if (!query.exec())
        return Fail(error, query.lastError().text());
    return true;
}

bool TDeptStore::Update(const TDeptRow& row, QString* error) const {
    QVariantList values = EditableValues(row);
    // Goes last because the WHERE clause holds the last placeholder.
    values << row.DeptID.trimmed();
    return CrmExecChanging(FDb,
                           QStringLiteral("UPDATE t_dept SET DeptName = ?, DeptEnumModule = ?, "
                                          "ChatRoomNums = ?, ChatManNums = ?, Notes = ? "
                                          "WHERE DeptID = ?"),
                           values, error);
}

bool TDeptStore::Delete(const QString& deptId, QString* error) const {
    const QString id = deptId.trimmed();
    QSqlQuery query(FDb);
    query.prepare(QStringLiteral("DELETE FROM t_dept WHERE DeptID = ? AND NOT EXISTS "
                                 "(SELECT 1 FROM t_operator WHERE t_operator.DeptID = ?)"));
    query.addBindValue(id);
    query.addBindValue(id);
    if (!query.exec())
        return Fail(error, query.lastError().text());
    // A DELETE that matches no row still succeeds as a statement, so the row count decides.
    if (query.numRowsAffected() > 0)
        return true;
    // Nothing deleted: either users hold it or it is gone already.
    QSqlQuery users(FDb);
    users.prepare(QStringLiteral("SELECT 1 FROM t_operator WHERE DeptID = ?"));
    users.addBindValue(id);
    if (!users.exec())
        return Fail(error, users.lastError().text());
    if (users.next())
        return Fail(error, HasUsersText());
    return Fail(error, QStringLiteral("该部门已不存在！"));
}
