// The notification settings in LMOption.ini.
#include <IniFile.h>
#include <NotificationSettings.h>
#include <QFile>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

struct SettingsFile : ::testing::Test {
    QTemporaryDir dir;
    QString file;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("LMOption.ini"));
    }
    void Write(const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(SettingsFile, MissingFileOrKeysMeanOnAndNothingPrivate) {
    TNotificationSettings s = TNotificationSettings::Load(file);
    EXPECT_TRUE(s.Enabled);
    EXPECT_TRUE(s.PrivateRooms.isEmpty());
    EXPECT_FALSE(s.IsPrivateRoom(QStringLiteral("3")));

    Write("[Server]\r\nHost=10.0.0.1\r\n[notify]\r\n");
    s = TNotificationSettings::Load(file);
    EXPECT_TRUE(s.Enabled);
    EXPECT_TRUE(s.PrivateRooms.isEmpty());
}

TEST_F(SettingsFile, ReadsTheSwitchAndThePrivateRooms) {
    // Written by hand, in the option file's code page (GBK): the full-width
    // comma a Chinese keyboard types separates too.
    Write("[notify]\r\nenabled=0\r\nPrivateRooms= 3, 17 ,,\xA3\xAC vip \r\n");
    const TNotificationSettings s = TNotificationSettings::Load(file);
    EXPECT_FALSE(s.Enabled);
    EXPECT_EQ(s.PrivateRooms,
              (QStringList{QStringLiteral("3"), QStringLiteral("17"), QStringLiteral("vip")}));
    struct Case {
        const char* Room;
        bool Private;
    };
    for (const Case c : {Case{"3", true}, Case{"03", true}, Case{" 17", true}, Case{"VIP", true},
                         Case{"4", false}, Case{"31", false}, Case{"", false}, Case{" ", false}}) {
        SCOPED_TRACE(c.Room);
        EXPECT_EQ(s.IsPrivateRoom(QString::fromLatin1(c.Room)), c.Private);
    }
}

TEST_F(SettingsFile, SavingTheSwitchKeepsEverythingElse) {
    Write("[Server]\r\nHost=10.0.0.1\r\n[Notify]\r\nPrivateRooms=5\r\nEnabled=1\r\n");
    TNotificationSettings s = TNotificationSettings::Load(file);
    s.Enabled = false;
    s.PrivateRooms.clear(); // never written back
    ASSERT_TRUE(s.SaveEnabled(file));

    const TNotificationSettings again = TNotificationSettings::Load(file);
    EXPECT_FALSE(again.Enabled);
    EXPECT_EQ(again.PrivateRooms, QStringList{QStringLiteral("5")});
    EXPECT_EQ(TIniFile(file).ReadString(QStringLiteral("Server"), QStringLiteral("Host"), {}),
              QStringLiteral("10.0.0.1"));

    s.Enabled = true;
    ASSERT_TRUE(s.SaveEnabled(file));
    EXPECT_TRUE(TNotificationSettings::Load(file).Enabled);
}

TEST_F(SettingsFile, AFileThatCannotBeWrittenIsReported) {
    // A file where the folder would have to be.
    Write("not a folder");
    TNotificationSettings s;
    s.Enabled = false;
    EXPECT_FALSE(s.SaveEnabled(file + QStringLiteral("/LMOption.ini")));
}

} // namespace
