#include <MeInfo.h>
#include <RoomItem.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {
// A local wall-clock time and its seconds since 1970-01-01 00:00 read as UTC.
const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 30, 0), Qt::LocalTime);
const qint64 kNowSecs = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0), Qt::UTC).toSecsSinceEpoch();
} // namespace

TEST(RoomItem, WallClockSecondsIgnoreTheTimeZone) {
    EXPECT_EQ(TRoomItem::WallClockSeconds(kNow), kNowSecs);
    // Half a second rounds up to the next second.
    EXPECT_EQ(TRoomItem::WallClockSeconds(kNow.addMSecs(500)), kNowSecs + 1);
    EXPECT_EQ(TRoomItem::WallClockSeconds(kNow.addMSecs(499)), kNowSecs);
}

TEST(RoomItem, IsHaveCourseTable) {
    struct Case {
        const char* name;
        qint64 begin;
        qint64 end;
        bool expected;
    };
    const QList<Case> cases = {
        {"running", kNowSecs - 60, kNowSecs + 60, true},
        {"starts this second", kNowSecs, kNowSecs + 60, true},
        {"ends this second", kNowSecs - 60, kNowSecs, false},
        {"begin equals end", kNowSecs, kNowSecs, false},
        {"not yet", kNowSecs + 1, kNowSecs + 60, false},
        {"over", kNowSecs - 120, kNowSecs - 60, false},
        {"no course", 0, 0, false},
    };
    for (const Case& c : cases) {
        TRoomItem room;
        room.SVBeginTime = static_cast<quint32>(c.begin);
        room.SVEndTime = static_cast<quint32>(c.end);
        EXPECT_EQ(room.IsHaveCourseAt(kNow), c.expected) << c.name;
    }
}

TEST(MeInfo, AnySexOtherThanZeroIsAWoman) {
    TMeInfo info;
    EXPECT_FALSE(info.IsWoman());
    info.Sex = 2;
    EXPECT_TRUE(info.IsWoman());
    info.Sex = -1;
    EXPECT_TRUE(info.IsWoman());
}
