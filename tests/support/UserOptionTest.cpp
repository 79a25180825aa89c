#include "UserOption.h"

#include "IniFile.h"
#include "TempPaths.h"

namespace {
class UserOptionTest : public TempPathsTest {
protected:
    QString File() const { return PathInfo().GetUserConfigFile(QStringLiteral("zs")); }
};

TFontSetting Font(const QString& name, int size, int color, bool bold, bool italic,
                  bool underline) {
    return TFontSetting{name, size, color, bold, italic, underline};
}

} // namespace

static void PrintTo(const TFontSetting& f, std::ostream* os) {
    *os << f.Name.toStdString() << "/" << f.Size << "/" << f.Color << "/" << f.Bold << f.Italic
        << f.Underline;
}

TEST_F(UserOptionTest, OpensTheUsersOwnFile) {
    EXPECT_EQ(TUserOption(QStringLiteral("ZS")).FileName(), Data() + "Users/zs/user.db");
}

TEST_F(UserOptionTest, NewUserGetsTheDefaults) {
    TUserOption option(QStringLiteral("zs"));
    EXPECT_TRUE(option.IsOpenRoomSound());
    EXPECT_TRUE(option.IsOpenImSound());
    const TFontSetting purple = Font(QStringLiteral("宋体"), 12, 8388736, false, false, false);
    EXPECT_EQ(option.IMFont(), purple);
    EXPECT_EQ(option.RoomFont(57, TRoomFontKind::Mes), purple);
    EXPECT_EQ(option.RoomFont(57, TRoomFontKind::Notice), purple);
    TFontSetting boldPurple = purple;
    boldPurple.Bold = true;
    EXPECT_EQ(option.RoomFont(57, TRoomFontKind::Cmd), boldPurple);
    EXPECT_FALSE(option.SendKeyIsEnter(57));
    EXPECT_FALSE(QFileInfo::exists(File()));
}

TEST_F(UserOptionTest, RoomFontsLiveInTheRoomsSection) {
    TUserOption option(QStringLiteral("zs"));
    const TFontSetting mes = Font(QStringLiteral("黑体"), 10, 255, true, false, true);
    const TFontSetting cmd = Font(QStringLiteral("Arial"), 14, 0, false, true, false);
    const TFontSetting notice = Font(QStringLiteral("楷体"), 9, 65280, false, false, false);
    ASSERT_TRUE(option.SetRoomFont(57, TRoomFontKind::Mes, mes));
    ASSERT_TRUE(option.SetRoomFont(57, TRoomFontKind::Cmd, cmd));
    ASSERT_TRUE(option.SetRoomFont(57, TRoomFontKind::Notice, notice));
    EXPECT_EQ(option.RoomFont(57, TRoomFontKind::Mes), mes);
    EXPECT_EQ(option.RoomFont(57, TRoomFontKind::Cmd), cmd);
    EXPECT_EQ(option.RoomFont(57, TRoomFontKind::Notice), notice);
    EXPECT_EQ(option.RoomFont(58, TRoomFontKind::Cmd).Bold, true); // other rooms untouched

    TIniFile ini(File());
    EXPECT_EQ(ini.ReadSections(), QStringList{"57"});
    QStringList keys;
    for (const char* prefix : {"Mes", "Cmd", "Notice"}) {
        for (const char* what : {"Name", "Size", "Color", "Bold", "Italic", "Underline"})
            keys << QString::fromLatin1(prefix) + "Font" + what;
    }
    EXPECT_EQ(ini.ReadSection("57"), keys);
    EXPECT_EQ(ini.ReadString("57", "CmdFontItalic", ""), "1");
    EXPECT_EQ(ini.ReadString("57", "CmdFontBold", ""), "0");
    EXPECT_EQ(ini.ReadString("57", "MesFontColor", ""), "255");
}

TEST_F(UserOptionTest, ImFontIsWrittenUnderItsMainWindowSpelling) {
    TUserOption option(QStringLiteral("zs"));
    const TFontSetting font = Font(QStringLiteral("宋体"), 16, 16711680, true, true, false);
    ASSERT_TRUE(option.SetIMFont(font));
    EXPECT_EQ(option.IMFont(), font);
    const QByteArray bytes = ReadBytes(File());
    EXPECT_TRUE(bytes.startsWith("[ImFont]\r\nName=\xCB\xCE\xCC\xE5\r\nSize=16\r\n"
                                 "Color=16711680\r\nBold=1\r\nItalic=1\r\nUnderline=0\r\n"))
        << bytes.toStdString();
}

TEST_F(UserOptionTest, OlderFileSpellingIMFontStaysOneSection) {
    ASSERT_TRUE(WriteBytes(File(), "[IMFont]\r\nName=Arial\r\nSize=20\r\n"));
    TUserOption option(QStringLiteral("zs"));
    EXPECT_EQ(option.IMFont().Name, "Arial");
    TFontSetting font = option.IMFont();
    font.Size = 11;
    ASSERT_TRUE(option.SetIMFont(font));
    EXPECT_EQ(TIniFile(File()).ReadSections(), QStringList{"IMFont"});
    EXPECT_EQ(option.IMFont(), font);
}

TEST_F(UserOptionTest, UnusableFontValuesFallBack) {
    ASSERT_TRUE(WriteBytes(File(), "[7]\r\nMesFontName=\r\nMesFontSize=0\r\nCmdFontSize=-3\r\n"
                                   "CmdFontBold=x\r\n"));
    TUserOption option(QStringLiteral("zs"));
    EXPECT_EQ(option.RoomFont(7, TRoomFontKind::Mes),
              TUserOption::DefaultRoomFont(TRoomFontKind::Mes));
    EXPECT_EQ(option.RoomFont(7, TRoomFontKind::Cmd),
              TUserOption::DefaultRoomFont(TRoomFontKind::Cmd));
}

TEST_F(UserOptionTest, SoundSwitches) {
    TUserOption option(QStringLiteral("zs"));
    ASSERT_TRUE(option.SetIsOpenRoomSound(false));
    ASSERT_TRUE(option.SetIsOpenImSound(true));
    EXPECT_FALSE(option.IsOpenRoomSound());
    EXPECT_TRUE(option.IsOpenImSound());
    EXPECT_EQ(ReadBytes(File()),
              QByteArray("[Public]\r\nIsOpenRoomSound=0\r\nIsOpenImSound=1\r\n"));
}

TEST_F(UserOptionTest, SendKeyIsEnterIsKeptPerRoomOverTheSharedValue) {
    ASSERT_TRUE(WriteBytes(File(), "[Message]\r\nSendKeyIsEnter=1\r\n"));
    TUserOption option(QStringLiteral("zs"));
    EXPECT_TRUE(option.SendKeyIsEnter(3));
    ASSERT_TRUE(option.SetSendKeyIsEnter(3, false));
    EXPECT_FALSE(option.SendKeyIsEnter(3));
    EXPECT_TRUE(option.SendKeyIsEnter(4));
    EXPECT_EQ(TIniFile(File()).ReadString("3", "SendKeyIsEnter", ""), "0");
    EXPECT_EQ(TIniFile(File()).ReadString("Message", "SendKeyIsEnter", ""), "1");
}
