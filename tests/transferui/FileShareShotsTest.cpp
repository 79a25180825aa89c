// Pictures of the file-share window, for looking at it under a real X server
// (Xvfb and a window manager). Not part of the suite's run; start it with
// LUMORA_SHOTS_DIR=/tmp/shots and the options --gtest_also_run_disabled_tests
// --gtest_filter='*DISABLED_Shots*'.
#include "ShareFixture.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <frmAddFile.h>

namespace {

void Shot(QWidget* window, const QString& folder, const QString& name) {
    WaitUntil([] { return false; }, 500); // let the window manager place it
    const QSize size = QGuiApplication::primaryScreen()->size();
    // The whole screen, so the frame the window manager draws shows too.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(
        QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()))));
    Q_UNUSED(window);
}

TEST_F(ShareTest, DISABLED_Shots) {
    const QString folder = qEnvironmentVariable("LUMORA_SHOTS_DIR", QStringLiteral("/tmp/shots"));
    QDir().mkpath(folder);
    TShareUser& owner = User(QStringLiteral("customer01"));
    TShareUser& expert = User(QStringLiteral("expert01"));
    TfrmFileShare* mine = owner.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));
    const struct {
        const char* Name;
        int Size;
        const char* Pwd;
        const char* Mark;
    } files[] = {{"二季度行情展望.doc", 48213, "", "王老师整理"},
                 {"持仓统计表.xls", 10422, "123", "仅限本组"},
                 {"交易软件安装包.zip", 1536000, "", ""},
                 {"K线截图.png", 88120, "", "铜 5 分钟线"},
                 {"说明.txt", 812, "", ""},
                 {"研究报告.pdf", 302144, "abc", "季度报告"}};
    for (const auto& f : files)
        ASSERT_TRUE(Upload(mine, LocalFile(QString::fromUtf8(f.Name), f.Size, f.Size % 97),
                           QString::fromUtf8(f.Pwd), QString::fromUtf8(f.Mark)));
    mine->move(80, 60);
    Shot(mine, folder, QStringLiteral("fileshare-own"));
    mine->FileList()->setCurrentItem(mine->FileList()->topLevelItem(1));
    mine->EditSelected();
    Shot(mine, folder, QStringLiteral("fileshare-edit"));
    mine->OpenAddFileDialog()->close();
    mine->Upload();
    Shot(mine, folder, QStringLiteral("fileshare-upload"));
    mine->OpenAddFileDialog()->close();
    mine->close();

    TfrmFileShare* theirs = expert.Open(QStringLiteral("customer01"));
    theirs->move(80, 60);
    ASSERT_TRUE(WaitUntil(
        [&] { return Settled(theirs) && theirs->FileList()->topLevelItemCount() == 6; }, 15000));
    Shot(theirs, folder, QStringLiteral("fileshare-contact"));
    theirs->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return theirs->IsLocked(); }, 5000));
    Shot(theirs, folder, QStringLiteral("fileshare-waiting"));
}

} // namespace
