#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <RoomItem.h>
#include <optional>
#include <vector>

// One column of the room list: caption, width in pixels and alignment.
struct TRoomListColumn {
    QString Caption;
    int Width;
    Qt::Alignment Alignment;
};

// The room list's eight columns in their order.
const std::vector<TRoomListColumn>& RoomListColumns();
// The text of one column of a room's row.
QString RoomColumnText(const TRoomItem& room, int column);
// A row's eight texts for a room record, in column order.
QStringList RoomRowTexts(const TRoomItem& room);
// The row's icon: 1 when the room's teaching course runs at `localNow`, 0
// otherwise. Decided once when the row is added, never refreshed.
int RoomRowIcon(const TRoomItem& room, const QDateTime& localNow);

// The rooms the server announced, one row per record. The rows own copies
// of the records; windows and dialogs keep copies of their own and look a
// room up again by its ID, so nothing outside holds a pointer into here
// that a clear, a delete or a new sign-on could leave dangling.
class TRoomListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TRole {
        IconIndexRole = Qt::UserRole + 1, // int: 0 ordinary room, 1 course running
        RoomIdRole,                       // int
    };

    explicit TRoomListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Appends a row; the icon is decided now (the course rule at localNow).
    void AddRoom(const TRoomItem& room, const QDateTime& localNow = QDateTime::currentDateTime());
    void Clear();

    int Count() const { return static_cast<int>(FRows.size()); }
    const TRoomItem& Room(int row) const { return FRows[row].Room; }
    int IconIndex(int row) const { return FRows[row].Icon; }
    QString Text(int row, int column) const;
    // The last row of the room, or -1 (later announcements win).
    int FindRow(int roomId) const;
    // A copy of the room's record, when it is listed.
    std::optional<TRoomItem> FindRoom(int roomId) const;
    // The "互动区名称" of the room's row, empty when it is not listed.
    QString RoomIDToRoomName(int roomId) const;

    // Removes the last row of the room and returns its record.
    std::optional<TRoomItem> RemoveRoom(int roomId);
    // Every row of the room.
    void SetUserCount(int roomId, int userCount);
    void SetExpertOnline(int roomId, bool online);
    // An edit answer: name, password flag and text, description; the expert
    // online state and everything else stay.
    void ApplyEdit(const TRoomItem& edited);
    // The row's bar lists (the last row of the room).
    void AppendBackList(int roomId, const QString& userIdWithBar);
    void AppendAssistantList(int roomId, const QString& userIdWithBar);
    void SetBackList(int roomId, const QString& barList);
    void SetAssistantList(int roomId, const QString& barList);

private:
    struct TRow {
        TRoomItem Room;
        int Icon = 0;
    };
    template <typename Change> void ChangeRows(int roomId, bool all, Change change);

    std::vector<TRow> FRows;
};
