#include "RoomListModel.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TRoomItem Room(int id, const QString& name = QStringLiteral("王老师的互动区")) {
    TRoomItem room;
    room.RoomID = id;
    room.RoomName = name;
    room.NickName = QStringLiteral("王老师");
    room.NeedPwd = true;
    room.IsCreateUserOnline = false;
    room.UserCount = 12;
    room.CreateTime = QStringLiteral("2024-03-01 09:00:00");
    room.Mark = QStringLiteral("每日解盘");
    room.CreateUser = QStringLiteral("expert01");
    room.RoomPwd = QStringLiteral("old");
    return room;
}

TEST(RoomListColumns, CaptionsWidthsAndAlignmentInOrder) {
    const auto& columns = RoomListColumns();
    ASSERT_EQ(columns.size(), 8u);
    const QStringList captions{"互动区号码",   "需要密码", "互动区名称", "专家",
                               "专家是否在线", "在线人数", "创建时间",   "描述"};
    const int widths[] = {80, 80, 160, 100, 90, 60, 130, 230};
    const bool centred[] = {false, true, false, false, true, false, true, false};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(columns[i].Caption, captions[i]);
        EXPECT_EQ(columns[i].Width, widths[i]);
        EXPECT_EQ(bool(columns[i].Alignment & Qt::AlignHCenter), centred[i]) << i;
    }
}

TEST(RoomListRow, TextsInColumnOrder) {
    EXPECT_EQ(RoomRowTexts(Room(15)), (QStringList{"15", "是", "王老师的互动区", "王老师", "否",
                                                   "12", "2024-03-01 09:00:00", "每日解盘"}));
    TRoomItem open = Room(3);
    open.NeedPwd = false;
    open.IsCreateUserOnline = true;
    EXPECT_EQ(RoomRowTexts(open)[1], "否");
    EXPECT_EQ(RoomRowTexts(open)[4], "是");
}

TEST(RoomListRow, CourseIconWhileTheCourseRuns) {
    const QDateTime now(QDate(2024, 3, 1), QTime(10, 0, 0));
    const quint32 nowSec = quint32(TRoomItem::WallClockSeconds(now));
    struct TCase {
        quint32 Begin, End;
        int Icon;
    } cases[] = {{0, 0, 0},
                 {nowSec - 60, nowSec + 60, 1},
                 {nowSec, nowSec + 1, 1},
                 {nowSec - 60, nowSec, 0}, // ends this very second
                 {nowSec + 1, nowSec + 60, 0},
                 {nowSec, nowSec, 0}};
    for (const TCase& c : cases) {
        TRoomItem room = Room(1);
        room.SVBeginTime = c.Begin;
        room.SVEndTime = c.End;
        EXPECT_EQ(RoomRowIcon(room, now), c.Icon) << c.Begin << ".." << c.End;
    }
}

TEST(RoomListModel, ModelShowsRowsAndKeepsTheIconDecidedAtAdding) {
    TRoomListModel model;
    const QDateTime now(QDate(2024, 3, 1), QTime(10, 0, 0));
    TRoomItem course = Room(2);
    course.SVBeginTime = quint32(TRoomItem::WallClockSeconds(now) - 10);
    course.SVEndTime = course.SVBeginTime + 20;
    model.AddRoom(Room(1, QStringLiteral("<b>粗</b>")), now);
    model.AddRoom(course, now);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), "专家是否在线");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "2");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "王老师的互动区");
    EXPECT_EQ(model.data(model.index(0, 0), TRoomListModel::IconIndexRole).toInt(), 0);
    EXPECT_EQ(model.data(model.index(1, 0), TRoomListModel::IconIndexRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1, 5), TRoomListModel::RoomIdRole).toInt(), 2);
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::ToolTipRole).toString().contains("<b>"));
    // not refreshed later: the course has ended, the row keeps its icon
    model.SetUserCount(2, 3);
    EXPECT_EQ(model.IconIndex(1), 1);
}

TEST(RoomListModel, ChangesFindTheRoomByIdAndTouchOnlyTheirFields) {
    TRoomListModel model;
    model.AddRoom(Room(1));
    model.AddRoom(Room(2));
    model.AddRoom(Room(1, QStringLiteral("again"))); // announced twice
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.SetUserCount(1, 40); // every row of the room
    EXPECT_EQ(model.Text(0, 5), "40");
    EXPECT_EQ(model.Text(2, 5), "40");
    EXPECT_EQ(model.Text(1, 5), "12");

    model.SetExpertOnline(2, true);
    EXPECT_EQ(model.Text(1, 4), "是");

    TRoomItem edit;
    edit.RoomID = 2;
    edit.RoomName = QStringLiteral("新名字");
    edit.NeedPwd = false;
    edit.RoomPwd = QString();
    edit.Mark = QStringLiteral("新描述");
    model.ApplyEdit(edit);
    EXPECT_EQ(RoomRowTexts(model.Room(1)), (QStringList{"2", "否", "新名字", "王老师", "是", "12",
                                                        "2024-03-01 09:00:00", "新描述"}));
    EXPECT_EQ(model.Room(1).CreateUser, "expert01"); // the edit answer carries no owner

    model.AppendBackList(1, "bob|");
    EXPECT_EQ(model.Room(2).BackList, "bob|"); // the last row of the room only
    EXPECT_EQ(model.Room(0).BackList, "");
    model.SetAssistantList(1, "|a|b|");
    model.AppendAssistantList(1, "c|");
    EXPECT_EQ(model.Room(2).AssistantList, "|a|b|c|");
    EXPECT_GE(changed.count(), 5);

    // rooms that are not listed change nothing
    model.SetUserCount(9, 1);
    model.AppendBackList(9, "x|");
    TRoomItem other;
    other.RoomID = 9;
    model.ApplyEdit(other);
    EXPECT_EQ(model.Count(), 3);
    EXPECT_EQ(model.RoomIDToRoomName(9), "");
    EXPECT_EQ(model.RoomIDToRoomName(1), "again");
}

TEST(RoomListModel, RemoveTakesTheLastRowAndReturnsItsRecord) {
    TRoomListModel model;
    model.AddRoom(Room(1, "first"));
    model.AddRoom(Room(1, "second"));
    const auto removed = model.RemoveRoom(1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->RoomName, "second");
    EXPECT_EQ(removed->CreateUser, "expert01");
    EXPECT_EQ(model.Count(), 1);
    EXPECT_FALSE(model.RemoveRoom(5));
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.FindRoom(1));
}

TEST(RoomListModel, FoundRecordIsACopyThatOutlivesTheList) {
    TRoomListModel model;
    model.AddRoom(Room(4));
    std::optional<TRoomItem> kept = model.FindRoom(4);
    model.Clear();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->RoomName, "王老师的互动区");
}

} // namespace
