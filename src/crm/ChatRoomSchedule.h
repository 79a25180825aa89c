#pragma once

#include "CrmDialect.h"

#include <QSqlTableModel>
#include <QStringList>

// The course schedule: the rooms of the interaction platform (T_ChatRoom)
// as an editable table. A row is written as the user leaves it; the room's
// key is never edited. Course times are edited as date-times and written in
// the dialect's date-time text, the form the central server reads back.
class TChatRoomScheduleModel : public QSqlTableModel {
    Q_OBJECT
public:
    TChatRoomScheduleModel(QSqlDatabase db, QObject* parent = nullptr);

    // Reads the rooms, ordered by RoomID; false (see lastError) on failure.
    bool Open();

    // Column names in the order the grid shows them.
    static QStringList GridColumnOrder();
    // The grid's title of a column ("互动区ID", ...); empty for others.
    static QString ColumnLabel(const QString& column);
    static bool IsDateColumn(const QString& column);
    // How a course time is shown in the grid.
    static QString DisplayText(const QDateTime& when);
    // A stored course time as a date-time, whatever the driver hands back
    // (text on SQLite, a date-time elsewhere); invalid when empty.
    static QDateTime StoredDateTime(const QVariant& stored);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString ColumnName(int column) const;

    TCrmDialect FDialect;
};
