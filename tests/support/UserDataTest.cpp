#include "UserData.h"

#include "TempPaths.h"

#include <QFileInfo>

class UserDataTest : public TempPathsTest {};

TEST_F(UserDataTest, MissingTemplateIsNoCrashAndNoDatabase) {
    EXPECT_FALSE(PrepareUserData(QStringLiteral("zs")));
    EXPECT_TRUE(QFileInfo(Data() + "Users/zs").isDir());
    EXPECT_FALSE(QFileInfo::exists(Data() + "Users/zs/Data.mdb"));
}

TEST_F(UserDataTest, CopiesTheTemplateOnceAndNeverOverwrites) {
    const QString templ = PathInfo().RecordDataFile();
    ASSERT_TRUE(WriteBytes(templ, "TEMPLATE"));
    ASSERT_TRUE(QFile::setPermissions(templ, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString mine = Data() + "Users/zs/Data.mdb";

    EXPECT_TRUE(PrepareUserData(QStringLiteral("ZS")));
    EXPECT_EQ(ReadBytes(mine), "TEMPLATE");
    EXPECT_TRUE(QFileInfo(mine).permissions() & QFileDevice::WriteOwner);

    // The user's history grows; a later login and a changed template leave it.
    ASSERT_TRUE(WriteBytes(mine, "HISTORY"));
    ASSERT_TRUE(QFile::setPermissions(templ, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(WriteBytes(templ, "NEW TEMPLATE"));
    EXPECT_TRUE(PrepareUserData(QStringLiteral("zs")));
    EXPECT_EQ(ReadBytes(mine), "HISTORY");
    EXPECT_EQ(QDir(Data() + "Users/zs").entryList(QDir::Files | QDir::Hidden),
              QStringList{"Data.mdb"});
}

TEST_F(UserDataTest, EachUserGetsOwnCopy) {
    ASSERT_TRUE(WriteBytes(PathInfo().RecordDataFile(), "TEMPLATE"));
    EXPECT_TRUE(PrepareUserData(QStringLiteral("a")));
    EXPECT_TRUE(PrepareUserData(QStringLiteral("../a")));
    EXPECT_EQ(QDir(Data() + "Users").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    EXPECT_EQ(ReadBytes(PathInfo().GetUserDataFile(QStringLiteral("../a"))), "TEMPLATE");
}
