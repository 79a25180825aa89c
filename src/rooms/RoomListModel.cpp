#include "RoomListModel.h"

#include "RoomTexts.h"

#include <Utilities.h>

namespace {
enum TColumn { ColId, ColNeedPwd, ColName, ColExpert, ColOnline, ColCount, ColCreated, ColMark };
} // namespace

const std::vector<TRoomListColumn>& RoomListColumns() {
    static const std::vector<TRoomListColumn> columns{
        {QStringLiteral("互动区号码"), 80, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("需要密码"), 80, Qt::AlignCenter},
        {QStringLiteral("互动区名称"), 160, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("专家"), 100, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("专家是否在线"), 90, Qt::AlignCenter},
        {QStringLiteral("在线人数"), 60, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("创建时间"), 130, Qt::AlignCenter},
        {QStringLiteral("描述"), 230, Qt::AlignLeft | Qt::AlignVCenter},
    };
    return columns;
}

QString RoomColumnText(const TRoomItem& room, int column) {
    switch (column) {
    case ColId:
        return QString::number(room.RoomID);
    case ColNeedPwd:
        return BoolToYesNo(room.NeedPwd);
    case ColName:
        return room.RoomName;
    case ColExpert:
        return room.NickName;
    case ColOnline:
        return BoolToYesNo(room.IsCreateUserOnline);
    case ColCount:
        return QString::number(room.UserCount);
    case ColCreated:
        return room.CreateTime;
    case ColMark:
        return room.Mark;
    default:
        return QString();
    }
}

QStringList RoomRowTexts(const TRoomItem& room) {
    QStringList texts;
    for (int column = 0; column < static_cast<int>(RoomListColumns().size()); ++column)
        texts << RoomColumnText(room, column);
    return texts;
}

int RoomRowIcon(const TRoomItem& room, const QDateTime& localNow) {
    return room.IsHaveCourseAt(localNow) ? 1 : 0;
}

TRoomListModel::TRoomListModel(QObject* parent) : QAbstractTableModel(parent) {}

int TRoomListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int TRoomListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(RoomListColumns().size());
}

QString TRoomListModel::Text(int row, int column) const {
    return RoomColumnText(FRows[row].Room, column);
}

QVariant TRoomListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::ToolTipRole:
        return PlainTextToolTip(Text(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(RoomListColumns()[index.column()].Alignment);
    case IconIndexRole:
        return FRows[index.row()].Icon;
    case RoomIdRole:
        return FRows[index.row()].Room.RoomID;
    default:
        return QVariant();
    }
}

QVariant TRoomListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(RoomListColumns().size()))
        return QVariant();
    if (role == Qt::DisplayRole)
        return RoomListColumns()[section].Caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(RoomListColumns()[section].Alignment);
    return QVariant();
}

void TRoomListModel::AddRoom(const TRoomItem& room, const QDateTime& localNow) {
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    FRows.push_back(TRow{room, RoomRowIcon(room, localNow)});
    endInsertRows();
}

void TRoomListModel::Clear() {
    if (FRows.empty())
        return;
    beginResetModel();
    FRows.clear();
    endResetModel();
}

int TRoomListModel::FindRow(int roomId) const {
    for (int row = Count() - 1; row >= 0; --row)
        if (FRows[row].Room.RoomID == roomId)
            return row;
    return -1;
}

std::optional<TRoomItem> TRoomListModel::FindRoom(int roomId) const {
    const int row = FindRow(roomId);
    if (row < 0)
        return std::nullopt;
    return FRows[row].Room;
}

QString TRoomListModel::RoomIDToRoomName(int roomId) const {
    const int row = FindRow(roomId);
    return row < 0 ? QString() : FRows[row].Room.RoomName;
}

std::optional<TRoomItem> TRoomListModel::RemoveRoom(int roomId) {
    const int row = FindRow(roomId);
    if (row < 0)
        return std::nullopt;
    beginRemoveRows(QModelIndex(), row, row);
    TRoomItem room = std::move(FRows[row].Room);
    FRows.erase(FRows.begin() + row);
    endRemoveRows();
    return room;
}

template <typename Change> void TRoomListModel::ChangeRows(int roomId, bool all, Change change) {
    for (int row = Count() - 1; row >= 0; --row) {
        if (FRows[row].Room.RoomID != roomId)
            continue;
        change(FRows[row].Room);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        if (!all)
            return;
    }
}

void TRoomListModel::SetUserCount(int roomId, int userCount) {
    ChangeRows(roomId, true, [&](TRoomItem& room) { room.UserCount = userCount; });
}

void TRoomListModel::SetExpertOnline(int roomId, bool online) {
    ChangeRows(roomId, true, [&](TRoomItem& room) { room.IsCreateUserOnline = online; });
}

void TRoomListModel::ApplyEdit(const TRoomItem& edited) {
    ChangeRows(edited.RoomID, false, [&](TRoomItem& room) {
        room.RoomName = edited.RoomName;
        room.NeedPwd = edited.NeedPwd;
        room.RoomPwd = edited.RoomPwd;
        room.Mark = edited.Mark;
    });
}

void TRoomListModel::AppendBackList(int roomId, const QString& userIdWithBar) {
    ChangeRows(roomId, false, [&](TRoomItem& room) { room.BackList += userIdWithBar; });
}

void TRoomListModel::AppendAssistantList(int roomId, const QString& userIdWithBar) {
    ChangeRows(roomId, false, [&](TRoomItem& room) { room.AssistantList += userIdWithBar; });
}

void TRoomListModel::SetBackList(int roomId, const QString& barList) {
    ChangeRows(roomId, false, [&](TRoomItem& room) { room.BackList = barList; });
}

void TRoomListModel::SetAssistantList(int roomId, const QString& barList) {
    ChangeRows(roomId, false, [&](TRoomItem& room) { room.AssistantList = barList; });
}
