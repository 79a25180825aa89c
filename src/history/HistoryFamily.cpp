#include "HistoryFamily.h"

namespace {

QVariant Text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

const QString NewestFirst = QStringLiteral(" ORDER BY CreateTime DESC, ID DESC");

} // namespace

THistoryFamily::THistoryFamily(const THistoryFilter& f) {
    const QString room = QStringLiteral("RoomID = ? AND DeptID = ?");
    switch (f.HistoryType) {
    case HT_PubMes:
        FArms << THistoryArm{QStringLiteral("T_RoomMessages"),
                             room + QStringLiteral(" AND ToUser = ''"),
                             {f.RoomID, Text(f.DeptID)}};
        break;
    case HT_AloneMes:
        if (f.FromUser.isEmpty())
            break;
        FArms << THistoryArm{
            QStringLiteral("T_RoomMessages"),
            // "ToUser <> ''" also holds for "ToUser = user"; written out
            // it lets the one-to-one index serve the query.
            room + QStringLiteral(" AND ToUser <> '' AND (FromUser = ? OR ToUser = ?)"),
            {f.RoomID, Text(f.DeptID), f.FromUser, f.FromUser}};
        break;
    case HT_ZhiLin:
        FArms << THistoryArm{QStringLiteral("T_OrderHistory"), room, {f.RoomID, Text(f.DeptID)}};
        break;
    case HT_ImMes: {
        if (f.FromUser.isEmpty() || f.ToUser.isEmpty())
            break;
        const QString pair = QStringLiteral("FromUser = ? AND ToUser = ?");
        FArms << THistoryArm{QStringLiteral("T_ImMessages"), pair, {f.FromUser, f.ToUser}};
        // Notes to oneself are one direction, not two copies of it.
        if (f.FromUser.compare(f.ToUser, Qt::CaseInsensitive) != 0)
            FArms << THistoryArm{QStringLiteral("T_ImMessages"), pair, {f.ToUser, f.FromUser}};
        break;
    }
    }
}

QString THistoryFamily::KeysSql() const {
    // Only the ID is read: a text column per row would double the walk.
    if (FArms.size() == 1)
        return QStringLiteral("SELECT ID FROM %1 WHERE %2")
                   .arg(FArms.first().Table, FArms.first().Where) +
               NewestFirst;
    // A compound select orders by its result columns.
    QStringList parts;
    for (const THistoryArm& arm : FArms)
        parts << QStringLiteral("SELECT ID, CreateTime FROM %1 WHERE %2").arg(arm.Table, arm.Where);
    return parts.join(QStringLiteral(" UNION ALL ")) + NewestFirst;
}

QString THistoryFamily::TimeSql() const {
    return FArms.isEmpty()
               ? QString()
               : QStringLiteral("SELECT CreateTime FROM %1 WHERE ID = ?").arg(FArms.first().Table);
}

QVariantList THistoryFamily::KeysValues() const {
    QVariantList values;
    for (const THistoryArm& arm : FArms)
        values << arm.Values;
    return values;
}

QString THistoryFamily::PageSql(int pageSize) const {
    QStringList parts;
    for (const THistoryArm& arm : FArms)
        parts << QStringLiteral(
                     "SELECT ID, FromNickName, Content, font, CreateTime FROM %1 WHERE %2"
                     " AND (CreateTime, ID) <= (?, ?)%3 LIMIT %4")
                     .arg(arm.Table, arm.Where, NewestFirst)
                     .arg(pageSize);
    if (parts.size() == 1)
        return parts.first();
    for (QString& part : parts)
        part = QStringLiteral("SELECT * FROM (%1)").arg(part);
    return parts.join(QStringLiteral(" UNION ALL ")) + NewestFirst +
           QStringLiteral(" LIMIT %1").arg(pageSize);
}

QVariantList THistoryFamily::PageValues(const QString& time, qint64 id) const {
    QVariantList values;
    for (const THistoryArm& arm : FArms)
        values << arm.Values << Text(time) << id;
    return values;
}

QString THistoryFamily::PlaceSql() const {
    QStringList newer;
    QStringList member;
    for (const THistoryArm& arm : FArms) {
        newer << QStringLiteral("(SELECT count(*) FROM %1 WHERE %2 AND (CreateTime, ID) > (?, ?))")
                     .arg(arm.Table, arm.Where);
        member << QStringLiteral("(SELECT count(*) FROM %1 WHERE %2 AND ID = ?)")
                      .arg(arm.Table, arm.Where);
    }
    return QStringLiteral("SELECT ") + newer.join(QStringLiteral(" + ")) + QStringLiteral(", ") +
           member.join(QStringLiteral(" + "));
}

QVariantList THistoryFamily::PlaceValues(const QString& time, qint64 id) const {
    QVariantList values;
    for (const THistoryArm& arm : FArms)
        values << arm.Values << Text(time) << id;
    for (const THistoryArm& arm : FArms)
        values << arm.Values << id;
    return values;
}

QString THistoryFamily::DeleteSql(const THistoryArm& arm) const {
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(arm.Table, arm.Where);
}
