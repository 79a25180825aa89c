/*
 * Checks that WriteNoticePage stores a notice as a GBK file in the user's folder and returns its
 * path, or an empty string when nothing was written. The tests read the file back as raw bytes, so
 * a wrong encoding or leftovers of an older page would show.
 */
#include "NoticePage.h"

#include "TempPaths.h"

#include <QFileInfo>

class NoticePageTest : public TempPathsTest {};

TEST_F(NoticePageTest, WritesEachKindInTheCodePage) {
    // The kind number selects the file name. The user "ZS" must end up in the folder "zs".
    const std::pair<int, const char*> cases[] = {
        {0, "SysNotice.html"}, {1, "DeptNotice.html"}, {2, "RoomNotice.html"}};
    for (const auto& [kind, name] : cases) {
        SCOPED_TRACE(name);
        const QString path = WriteNoticePage(kind, QStringLiteral("<b>公告</b>"), "ZS");
        EXPECT_EQ(path, Data() + "Users/zs/" + name);
        EXPECT_EQ(ReadBytes(path), QByteArray("<b>\xB9\xAB\xB8\xE6</b>"));
    }
}

// The second page is only two bytes long, so any tail left from the 19-byte first one would fail
// the comparison.
TEST_F(NoticePageTest, ReplacesThePreviousPage) {
    const QString first = WriteNoticePage(nkRoom, QStringLiteral("a long first notice"), "zs");
    const QString second = WriteNoticePage(nkRoom, QStringLiteral("短"), "zs");
    EXPECT_EQ(first, second);
    EXPECT_EQ(ReadBytes(second), QByteArray("\xB6\xCC"));
}

TEST_F(NoticePageTest, UnknownKindWritesNothing) {
    for (int kind : {-1, 3, 100}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(WriteNoticePage(kind, QStringLiteral("x"), "zs"), QString());
    }
    EXPECT_TRUE(QDir(Data()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QDir(Data() + "Users").entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

// The folder must also survive the attempt: a failed write may not remove what stood at the path.
TEST_F(NoticePageTest, FailedWriteReturnsEmpty) {
    // A folder where the page should be cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(Data() + "Users/zs/SysNotice.html"));
    EXPECT_EQ(WriteNoticePage(nkSystem, QStringLiteral("x"), "zs"), QString());
    EXPECT_TRUE(QFileInfo(Data() + "Users/zs/SysNotice.html").isDir());
}
