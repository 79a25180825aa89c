#include "ChatRoomSchedule.h"

#include <QSqlRecord>

namespace {

struct TScheduleColumn {
    const char* Name;
    const char* Label;
};

// In the grid's order.
constexpr TScheduleColumn kColumns[] = {
    {"RoomID", "互动区ID"},    {"RoomName", "互动区名称"}, {"SDate", "课程开始时间"},
    {"EDate", "课程结束时间"}, {"UserID", "老师ID"},       {"CreateTime", "创建日期"},
};

const QString DisplayFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

TChatRoomScheduleModel::TChatRoomScheduleModel(QSqlDatabase db, QObject* parent)
    : QSqlTableModel(parent, db),
      FDialect(TCrmDialect::EngineOfDriver(db.driverName()).value_or(TCrmEngine::SQLite)) {
    setEditStrategy(QSqlTableModel::OnRowChange);
}

bool TChatRoomScheduleModel::Open() {
    // Unquoted names fold to lower case on PostgreSQL; the model quotes
    // what it is given, so it gets the folded name (the other engines do
    // not mind the case).
    setTable(QStringLiteral("t_chatroom"));
    if (record().isEmpty())
        return false;
    setSort(fieldIndex(QStringLiteral("RoomID")), Qt::AscendingOrder);
    for (const TScheduleColumn& column : kColumns) {
        const int index = fieldIndex(QLatin1String(column.Name));
        if (index >= 0)
            setHeaderData(index, Qt::Horizontal, QString::fromUtf8(column.Label));
    }
    return select();
}

QStringList TChatRoomScheduleModel::GridColumnOrder() {
    QStringList names;
    for (const TScheduleColumn& column : kColumns)
        names << QLatin1String(column.Name);
    return names;
}

QString TChatRoomScheduleModel::ColumnLabel(const QString& column) {
    for (const TScheduleColumn& c : kColumns)
        if (column.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.Label);
    return {};
}

bool TChatRoomScheduleModel::IsDateColumn(const QString& column) {
    return column.compare(QLatin1String("SDate"), Qt::CaseInsensitive) == 0 ||
           column.compare(QLatin1String("EDate"), Qt::CaseInsensitive) == 0;
}

QString TChatRoomScheduleModel::DisplayText(const QDateTime& when) {
    return when.isValid() ? when.toString(DisplayFormat) : QString();
}

QDateTime TChatRoomScheduleModel::StoredDateTime(const QVariant& stored) {
    if (stored.isNull())
        return {};
    if (stored.metaType().id() == QMetaType::QDateTime)
        return stored.toDateTime();
    const QString text = stored.toString().trimmed();
    for (const QString& format :
         {DisplayFormat, QStringLiteral("yyyy-MM-ddThh:mm:ss"),
          QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd hh:mm"),
          QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime when = QDateTime::fromString(text, format);
        if (when.isValid())
            return when;
    }
    return QDateTime::fromString(text, Qt::ISODate);
}

QString TChatRoomScheduleModel::ColumnName(int column) const {
    return record().fieldName(column);
}

QVariant TChatRoomScheduleModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && IsDateColumn(ColumnName(index.column())) &&
        (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const QDateTime when = StoredDateTime(QSqlTableModel::data(index, Qt::EditRole));
        if (role == Qt::DisplayRole)
            return DisplayText(when);
        // The editor is a date-time field; an empty time starts at today's
        // midnight rather than at the field's minimum in the year 2000.
        return when.isValid() ? when : QDateTime(QDate::currentDate(), QTime(0, 0));
    }
    return QSqlTableModel::data(index, role);
}

bool TChatRoomScheduleModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The key ties the room to its members, history and teacher on the
    // central server; it is never changed here.
    if (index.isValid() && !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (index.isValid() && role == Qt::EditRole && IsDateColumn(ColumnName(index.column()))) {
        const QDateTime when = value.metaType().id() == QMetaType::QDateTime
                                   ? value.toDateTime()
                                   : StoredDateTime(value);
        if (!when.isValid() && !value.isNull() && !value.toString().trimmed().isEmpty())
            return false; // not a time: the cell keeps what it had
        const QVariant stored = when.isValid() ? QVariant(FDialect.DateTimeText(when))
                                               : QVariant(QMetaType(QMetaType::QString));
        return QSqlTableModel::setData(index, stored, role);
    }
    return QSqlTableModel::setData(index, value, role);
}

Qt::ItemFlags TChatRoomScheduleModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QSqlTableModel::flags(index);
    if (index.isValid() &&
        ColumnName(index.column()).compare(QLatin1String("RoomID"), Qt::CaseInsensitive) == 0)
        f &= ~Qt::ItemIsEditable;
    return f;
}
