#include "Utilities.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(IsInBarListTest, EntriesSplitAtBarsAndSpaces) {
    const struct {
        QString List, Id;
        bool Expected;
    } cases[] = {
        {"a|b|c", "b", true},   {"A|Bob|c", "bob", true}, {"a b|c", "b", true},
        {"|x||y |", "Y", true}, {"ab|c", "a", false},     {"a|b", "", false},
        {"", "a", false},       {"alice", "ali", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInBarList(c.List, c.Id), c.Expected)
            << c.List.toStdString() << " / " << c.Id.toStdString();
}

TEST(HasModuleTest, EntriesSplitAtCommasAndBlanks) {
    const struct {
        QString Item, List;
        bool Expected;
    } cases[] = {
        {"M1", "m1,m2", true}, {"m2", "M1, M2", true}, {"cu", "ag au\tcu", true},
        {"m", "m1,m2", false}, {"", "a,,b", false},    {"x", "", false},
        {"a b", "a,b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasModule(c.Item, c.List), c.Expected)
            << c.Item.toStdString() << " / " << c.List.toStdString();
}

TEST(GetWeekNameTest, WeekdayOfTodayPlusOffset) {
    const QDate sunday(2026, 12, 13);
    const QDate saturday(2026, 12, 19);
    const struct {
        QDate Today;
        int Offset;
        QString Expected;
    } cases[] = {
        {sunday, 0, "星期日"},   {sunday, 1, "星期一"},     {sunday, 2, "星期二"},
        {sunday, 3, "星期三"},   {sunday, 4, "星期四"},     {sunday, 5, "星期五"},
        {sunday, 6, "星期六"},   {sunday, 7, "星期日"},     {sunday, -1, "星期六"},
        {saturday, 1, "星期日"}, {saturday, -13, "星期日"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetWeekName(c.Offset, c.Today), c.Expected) << c.Offset;
}

TEST(BoolToYesNoTest, ChineseWords) {
    EXPECT_EQ(BoolToYesNo(true), "是");
    EXPECT_EQ(BoolToYesNo(false), "否");
}

TEST(GetFileSizeTest, SizeOrZero) {
    QTemporaryDir dir;
    QFile f(dir.filePath("five.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
    f.close();
    EXPECT_EQ(GetFileSize(f.fileName()), 5);
    EXPECT_EQ(GetFileSize(dir.filePath("missing")), 0);
    EXPECT_EQ(GetFileSize(dir.path()), 0);
}

TEST(NewGuidStringTest, RegistryFormAndNew) {
    const QRegularExpression form(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    const QString a = NewGuidString();
    const QString b = NewGuidString();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(ListFilesTest, ByExtensionIgnoringCaseAndEverything) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("sub/deeper");
    for (const char* name : {"a.MP3", "sub/b.mp3", "sub/deeper/c.Mp3", "d.txt", "sub/e.mp3x"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto sorted = [](const QString& text) {
        QStringList l = text.split(u'\n', Qt::SkipEmptyParts);
        l.sort();
        return l;
    };
    const QString root = dir.path() + "/";
    EXPECT_EQ(sorted(ListFiles(dir.path(), ".mp3")),
              (QStringList{root + "a.MP3", root + "sub/b.mp3", root + "sub/deeper/c.Mp3"}));
    int calls = 0;
    EXPECT_EQ(sorted(ListFiles(dir.path(), ".*", [&] { ++calls; })).size(), 5);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(ListFiles(dir.path(), ".wav"), "");
    EXPECT_EQ(ListFiles(dir.filePath("missing"), ".*"), "");
}

// ctest runs every case in its own process at the same time as the others, so
// each case starts a sleeper under a name no other test uses; otherwise one
// case's KillProcessByName would end another case's sleeper.
class KillProcessByNameTest : public testing::Test {
protected:
    void StartSleeper(const QString& name) {
        const QString sleep = QStandardPaths::findExecutable("sleep");
        ASSERT_FALSE(sleep.isEmpty());
        FExe = FDir.filePath(name);
        ASSERT_TRUE(QFile::copy(sleep, FExe));
        QFile::setPermissions(FExe, QFile::ReadOwner | QFile::ExeOwner);
        FProcess.start(FExe, {"60"});
        ASSERT_TRUE(FProcess.waitForStarted());
    }
    void TearDown() override {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    QTemporaryDir FDir;
    QString FExe;
    QProcess FProcess;
};

TEST_F(KillProcessByNameTest, OtherNamesLeaveItRunning) {
    ASSERT_NO_FATAL_FAILURE(StartSleeper("LumoraSleeperOther"));
    for (const QString name : {"LumoraSleeperOthe", "SleeperOther", "LumoraSleeperOther.ex", "",
                               "/LumoraSleeperOther", "LumoraSleeperOtherX.exe"})
        EXPECT_EQ(KillProcessByName(name), 0) << name.toStdString();
    EXPECT_FALSE(FProcess.waitForFinished(200));
}

struct NameCase {
    const char* Executable; // unique among all tests
    const char* Asked;      // the name given to KillProcessByName; "<path>" for the full path
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.Executable << " as " << c.Asked;
}

class KillProcessByNameMatchTest : public KillProcessByNameTest,
                                   public testing::WithParamInterface<NameCase> {};

TEST_P(KillProcessByNameMatchTest, EndsTheProcess) {
    ASSERT_NO_FATAL_FAILURE(StartSleeper(GetParam().Executable));
    const QString asked = QString(GetParam().Asked);
    const QString name = asked == "<path>" ? FExe : asked;
    EXPECT_EQ(KillProcessByName(name), 1);
    ASSERT_TRUE(FProcess.waitForFinished(5000));
    EXPECT_EQ(FProcess.exitStatus(), QProcess::CrashExit); // ended by a signal
}

INSTANTIATE_TEST_SUITE_P(Names, KillProcessByNameMatchTest,
                         testing::Values(NameCase{"LumoraSleeperSame", "LumoraSleeperSame"},
                                         NameCase{"LumoraSleeperLower", "lumorasleeperlower"},
                                         NameCase{"LumoraSleeperExe", "LumoraSleeperExe.exe"},
                                         NameCase{"LumoraSleeperUpper", "LUMORASLEEPERUPPER.EXE"},
                                         NameCase{"LumoraSleeperPath", "<path>"}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.Executable);
                         });

} // namespace
