/*
 * Keeps one row of four service addresses for each department, where an address may be NULL. Save
 * checks the department and all addresses before it touches the database, then binds them to the
 * upsert statement of the current engine. Load turns NULL back into empty text, so blank addresses
 * survive the round trip as empty ones.
 */
#include "DeptServiceStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <utility>

namespace {

// Returns false so that Save can report and leave in one statement; Load uses it only to set the
// text.
bool Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Text of blanks only counts as empty and becomes a NULL of string type.
QVariant TextOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(trimmed);
}

} // namespace

// Tests the trimmed text, the form that Save stores, so blanks around an address do not count
// towards its 200 characters.
QString DeptServiceAddressProblem(const QString& caption, const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (text.size() > kDeptServiceAddressLength)
        return QStringLiteral("“%1”的地址不能超过%2个字符！")
            .arg(caption)
            .arg(kDeptServiceAddressLength);
    // Strict mode rejects malformed text, where Qt's default mode would try to repair it. The
    // scheme and host are tested separately because a URL can be valid without them, for example a
    // relative path.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("“%1”的地址无效：请填写以 http:// 或 https:// 开头的网址，或留空。")
            .arg(caption);
    return {};
}

// Both spellings take five values in the same order, DeptID first and then the four addresses, so
// Save binds one list for either. ON CONFLICT needs a unique key on DeptID in the table.
QString TDeptServiceStore::UpsertSql(TCrmEngine engine) {
    // HOLDLOCK keeps the key range locked from the match test to the write. Without it two
    // sessions could both find no row and both try to insert one.
    if (engine == TCrmEngine::SqlServer)
        return QStringLiteral(
            "MERGE T_DeptService WITH (HOLDLOCK) AS t USING (SELECT ? AS DeptID, ? AS Quotation, "
            "? AS Research, ? AS Knowledge, ? AS Activities) AS s ON t.DeptID = s.DeptID "
            "WHEN MATCHED THEN UPDATE SET Quotation = s.Quotation, Research = s.Research, "
            "Knowledge = s.Knowledge, Activities = s.Activities "
            "WHEN NOT MATCHED THEN INSERT (DeptID, Quotation, Research, Knowledge, Activities) "
            "VALUES (s.DeptID, s.Quotation, s.Research, s.Knowledge, s.Activities);");
    // SQLite (3.24 and later) and PostgreSQL share the spelling.
    return QStringLiteral(
        "INSERT INTO T_DeptService (DeptID, Quotation, Research, Knowledge, Activities) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT (DeptID) DO UPDATE SET "
        "Quotation = excluded.Quotation, Research = excluded.Research, "
        "Knowledge = excluded.Knowledge, Activities = excluded.Activities");
}

std::optional<TDeptServices> TDeptServiceStore::Load(const QString& deptId, QString* error) const {
    QSqlQuery query(FDb);
    query.prepare(QStringLiteral("SELECT Quotation, Research, Knowledge, Activities "
                                 "FROM T_DeptService WHERE DeptID = ?"));
    query.addBindValue(deptId);
    if (!query.exec()) {
        Fail(error, query.lastError().text());
        return std::nullopt;
    }
    TDeptServices services;
    if (query.next()) {
        services.Quotation = query.value(0).toString().trimmed();
        services.Research = query.value(1).toString().trimmed();
        services.Knowledge = query.value(2).toString().trimmed();
        services.Activities = query.value(3).toString().trimmed();
    }
    return services;
}

bool TDeptServiceStore::Save(const QString& deptId, const TDeptServices& services,
                             QString* error) const {
    // A row under an empty department would be nobody's: no user's login
    // ever reads it.
    if (deptId.trimmed().isEmpty())
        return Fail(error, QStringLiteral("请选择所属部门！"));
    // The first address with a problem ends the save, and its caption goes into the message so
    // that the user knows which field to correct.
    for (const auto& [caption, address] :
         {std::pair{QStringLiteral("我的行情"), services.Quotation},
          std::pair{QStringLiteral("我的研究"), services.Research},
          std::pair{QStringLiteral("我的百科"), services.Knowledge},
          std::pair{QStringLiteral("我的活动"), services.Activities}}) {
        const QString problem = DeptServiceAddressProblem(caption, address);
        if (!problem.isEmpty())
            return Fail(error, problem);
    }
    QSqlQuery query(FDb);
    if (!query.prepare(UpsertSql(FDialect.Engine())))
        return Fail(error, query.lastError().text());
    // The order is that of the question marks in UpsertSql. A blank address is bound as NULL and
    // so clears one that was saved earlier.
    for (const QVariant& value :
         {QVariant(deptId.trimmed()), TextOrNull(services.Quotation), TextOrNull(services.Research),
          TextOrNull(services.Knowledge), TextOrNull(services.Activities)})
        query.addBindValue(value);
    if (!query.exec())
        return Fail(error, query.lastError().text());
    return true;
}
