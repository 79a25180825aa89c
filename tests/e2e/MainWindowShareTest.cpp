// The file-share windows of the real main window against lumora-server and
// a real FTP server: requests lost on the way, a re-login from the menu and
// a server that dies and comes back. Each answer reaches the window that
// asked, or that window is told its request failed.

#include "MainWindowServerFixture.h"
#include "PythonServer.h"
#include "TestFiles.h"

#include <ProtocolData.h>
#include <ProtocolNumbers.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <ZelAppClient.h>
#include <ZelClient.h>
#include <frmFileShare.h>

namespace {

QStringList Names(const TfrmFileShare* form) {
    QStringList names;
    for (int i = 0; i < form->FileList()->topLevelItemCount(); ++i)
        names << form->FileList()->topLevelItem(i)->text(0);
    names.sort();
    return names;
}

int ProtocolOf(const QString& frame) {
    int protocol = 0, version = 0;
    QString data;
    return ResolveProtocolData(frame, protocol, data, version) ? protocol : 0;
}

class MainWindowShareTest : public TMainWindowServerFixture {
protected:
    void SetUp() override {
        TMainWindowServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        QDir().mkpath(FtpRoot());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The demo's FTP account, as the login answer gives it.
        env.insert(QStringLiteral("LUMORA_TEST_FTP_USER"), QStringLiteral("lumora"));
        env.insert(QStringLiteral("LUMORA_TEST_FTP_PASSWORD"), QStringLiteral("demo-ftp"));
        ASSERT_TRUE(
            FFtp.Start({SourceDir() + QStringLiteral("/tests/transfer/ftp_server.py"), FtpRoot()},
                       QRegularExpression(QStringLiteral("PORT (\\d+)")), env));
        // The server again, now told where uploads go and where it finds them.
        FServer.reset();
        const QString folder = FDir.filePath(QStringLiteral("share-server"));
        QDir().mkpath(folder);
        QString error;
        FServer =
            TServerProcess::StartDemo(folder, &error,
                                      {QStringLiteral("--ftp-host"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("--ftp-port"), QString::number(FFtp.Port()),
                                       QStringLiteral("--share-dir"), FtpRoot()});
        ASSERT_TRUE(FServer) << error.toStdString();
        ASSERT_TRUE(FServer->WriteClientOptions());
        FMain->UseFileShareWindows();
    }

    QString FtpRoot() const { return FDir.filePath(QStringLiteral("ftp")); }
    QString LocalFile(const QString& name, int size) {
        const QString path = FDir.filePath(QStringLiteral("local/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, static_cast<char>('a' + size % 26)));
        return path;
    }
    TfrmFileShare* ShareWindow(const QString& userId) {
        return qobject_cast<TfrmFileShare*>(FMain->ShowFileShareForm(userId));
    }
    // Frames of one number leave the client no more, count times; the link
    // stays up.
    void Lose(int protocol, int count) {
        TZelAppClient& client = FMain->Client();
        FToLose = count;
        client.SetFrameSink([this, &client, protocol](const QString& frame) {
            if (FToLose > 0 && ProtocolOf(frame) == protocol) {
                --FToLose;
                return;
            }
            client.Transport()->SendData(frame);
        });
    }
    QStringList BoxTexts() const {
        QStringList texts;
        for (const TMessageBoxRequest& r : FBoxes)
            texts << r.Text;
        return texts;
    }

    TPythonServer FFtp;
    int FToLose = 0;
};

// A list request that never reaches the server leaves its window waiting,
// and the next window's list still lands in the next window; a re-login
// tells every window whose request it dropped.
TEST_F(MainWindowShareTest, ListAnswersReachTheWindowThatAsked) {
    LogInWindow(QStringLiteral("expert01"));
    TfrmFileShare* mine = ShareWindow(QStringLiteral("expert01"));
    ASSERT_TRUE(mine);
    ASSERT_TRUE(WaitUntil([&] { return !mine->IsLocked(); }, LongWait));
    mine->AddUpFileTask(LocalFile(QStringLiteral("mine.txt"), 100), QString(), QString());
    ASSERT_TRUE(WaitUntil([&] { return Names(mine).size() == 1 && !mine->IsLocked(); }, LongWait));

    Lose(PN_ShareFileList, 1);
    mine->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return FToLose == 0; }, LongWait));
    TfrmFileShare* theirs = ShareWindow(QStringLiteral("customer01"));
    ASSERT_TRUE(theirs && theirs != mine);
    ASSERT_TRUE(WaitUntil([&] { return !theirs->IsLocked(); }, LongWait));
    EXPECT_TRUE(Names(theirs).isEmpty());
    EXPECT_TRUE(mine->IsLocked()); // its answer never comes: not customer01's instead
    EXPECT_TRUE(FBoxes.isEmpty()) << BoxTexts().join(u'\n').toStdString();

    // "重新登录" while a request still waits to leave: both windows hear that
    // theirs failed, and ask again afterwards with the right answers.
    FMain->Client().SetFrameSink({});
    theirs->Refresh();
    FMain->MenuAction(QStringLiteral("重新登录"))->trigger();
    EXPECT_FALSE(mine->IsLocked());
    EXPECT_FALSE(theirs->IsLocked());
    EXPECT_EQ(BoxTexts(), (QStringList{QStringLiteral("获取文件列表失败！"),
                                       QStringLiteral("获取文件列表失败！")}));
    theirs->Refresh();
    mine->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return !mine->IsLocked() && !theirs->IsLocked(); }, LongWait));
    EXPECT_EQ(Names(mine), QStringList{QStringLiteral("mine.txt")});
    EXPECT_TRUE(Names(theirs).isEmpty());
    EXPECT_EQ(FBoxes.size(), 2);
}

// A registration whose answer never comes does not take the next upload's
// answer: every file keeps its own name, size and bytes; when the link
// drops, the upload still waiting is told it failed, and uploads after the
// reconnection land where they belong.
TEST_F(MainWindowShareTest, RegistrationAnswersReachTheirUpload) {
    LogInWindow(QStringLiteral("expert01"));
    TfrmFileShare* mine = ShareWindow(QStringLiteral("expert01"));
    ASSERT_TRUE(mine);
    ASSERT_TRUE(WaitUntil([&] { return !mine->IsLocked(); }, LongWait));

    Lose(PN_AddFileShare, 1);
    mine->AddUpFileTask(LocalFile(QStringLiteral("first.txt"), 1000), QString(), QString());
    ASSERT_TRUE(WaitUntil([&] { return FToLose == 0; }, LongWait));
    const QString second = LocalFile(QStringLiteral("second.txt"), 2000);
    mine->AddUpFileTask(second, QString(), QString());
    ASSERT_TRUE(WaitUntil([&] { return Names(mine).size() == 1 && !mine->IsLocked(); }, LongWait))
        << BoxTexts().join(u'\n').toStdString();
    EXPECT_EQ(Names(mine), QStringList{QStringLiteral("second.txt")});
    EXPECT_EQ(mine->Record(0)->FileSize, 2000);
    EXPECT_EQ(
        FileBytes(FtpRoot() + QStringLiteral("/ShareFiles/expert01/") + mine->Record(0)->SaveName),
        FileBytes(second));
    EXPECT_TRUE(FBoxes.isEmpty()) << BoxTexts().join(u'\n').toStdString();

    // The main window may say more about the link itself; of the file
    // share it says exactly this.
    const QString refused = QStringLiteral("上传文件失败！");
    FServer->KillHard();
    ASSERT_TRUE(WaitUntil([&] { return BoxTexts().contains(refused); }, LongWait));
    FMain->Client().SetFrameSink({});
    ASSERT_TRUE(FServer->Restart()) << FServer->Log().toStdString();
    FMain->Reconnect().SetInterval(3000);
    ASSERT_TRUE(WaitUntil(
        [&] { return FMain->StatusPanelText(0) == QStringLiteral("当前状态：连接"); }, LongWait));

    const QString third = LocalFile(QStringLiteral("third.txt"), 3000);
    mine->AddUpFileTask(third, QString(), QString());
    ASSERT_TRUE(WaitUntil([&] { return Names(mine).size() == 2 && !mine->IsLocked(); }, LongWait))
        << BoxTexts().join(u'\n').toStdString();
    mine->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return !mine->IsLocked(); }, LongWait));
    EXPECT_EQ(Names(mine),
              (QStringList{QStringLiteral("second.txt"), QStringLiteral("third.txt")}));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(
            FileBytes(FtpRoot() + QStringLiteral("/ShareFiles/expert01/") + mine->Record(row)->SaveName)
                .size(),
            mine->Record(row)->FileSize);
    EXPECT_EQ(BoxTexts().count(refused), 1);
    for (const char* text : {"上传文件出错咯！", "请求服务器超时！", "获取文件列表失败！"})
        EXPECT_FALSE(BoxTexts().contains(QString::fromUtf8(text))) << text;
}

} // namespace
