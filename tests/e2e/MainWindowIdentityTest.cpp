// One account, however its ID is typed: the real main window logs in with
// the ID in other letter case against a real lumora-server that keeps the
// shared files in a real FTP server's folder, served over real HTTP. What
// the user uploads lands where everybody downloads it from, the server
// answers its upload, and his own messages are not notified as somebody
// else's. A login refused first leaves the service pages of the next one.

#include "MainWindowServerFixture.h"
#include "NotificationBus.h"
#include "ProbeClient.h"
#include "PyServer.h"

#include <FileShareDispatcher.h>
#include <MessagePane.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidget>
#include <SignInValues.h>
#include <WorkerShareTransfers.h>
#include <frmFileShare.h>
#include <frmTalk.h>

namespace {

class MainWindowIdentityTest : public TMainWindowServerFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(FBus.Started()) << "no dbus-daemon";
        FService = FBus.StartService();
        ASSERT_NE(FService, nullptr);
        qputenv("DBUS_SESSION_BUS_ADDRESS", FBus.Address().toLatin1());
        ASSERT_TRUE(QDir().mkpath(FtpRoot()));
        // The demo data's FTP account, as the login answer gives it.
        ASSERT_TRUE(FFtp.Start(QStringLiteral("ftp_server.py"), {FtpRoot()},
                               QStringLiteral("lumora"), QStringLiteral("demo-ftp")));
        ASSERT_TRUE(FWeb.Start(QStringLiteral("http_server.py"), {FtpRoot()}));
        TMainWindowServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        FMain->SetImSoundPlayer([](const QString&) {});
        FMain->UseTalkWindows(TTalkFeatures{});
        FMain->UseFileShareWindows();
    }
    QStringList ServerArguments() const override {
        return {QStringLiteral("--ftp-host"),   QStringLiteral("127.0.0.1"),
                QStringLiteral("--ftp-port"),   QString::number(FFtp.Port()),
                QStringLiteral("--web-root"),   QStringLiteral("http://127.0.0.1:%1/").arg(FWeb.Port()),
                QStringLiteral("--share-dir"),  FtpRoot()};
    }
    void ReleasePeers() override {
        delete FPeerShare.data();
        FPeerShares.reset();
        FPeer.reset();
    }

    QString FtpRoot() const { return FDir.filePath(QStringLiteral("ftp")); }
    QString LocalFile(const QString& name, int size) const {
        const QString path = FDir.filePath(QStringLiteral("local/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 37 + 11) % 251);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QStringList Names(const TfrmFileShare* form) {
        QStringList names;
        for (int i = 0; i < form->FileList()->topLevelItemCount(); ++i)
            names << form->FileList()->topLevelItem(i)->text(0);
        return names;
    }

    TNotificationBus FBus;
    TNotificationService* FService = nullptr;
    TPyServer FFtp, FWeb;
    std::unique_ptr<TProbeClient> FPeer;
    std::unique_ptr<TFileShareDispatcher> FPeerShares;
    TfrmFileShare* FMainShare = nullptr;
    QPointer<TfrmFileShare> FPeerShare; // the peer's window on the user's share
};

TEST_F(MainWindowIdentityTest, AnIdTypedInOtherCaseSharesFilesAndTalksAsTheStoredAccount) {
    LogInWindow(QStringLiteral("Customer02"));
    EXPECT_EQ(FMain->Client().MeInfo.UserId, QStringLiteral("customer02"));
    EXPECT_EQ(SignIn().CurOperID, QStringLiteral("customer02"));

    // Nothing has arrived yet: the program is not in use, so what arrives
    // from somebody else would be notified. His own message comes back as
    // the server's echo, which is no news to him.
    TMessageItem mine;
    mine.FromUser = FMain->Client().MeInfo.UserId;
    mine.FromUserType = FMain->Client().MeInfo.UserType;
    mine.ToUser = QStringLiteral("expert01");
    mine.Content = QStringLiteral("请看我的共享文件");
    mine.FontString = QStringLiteral("{\"name\":\"宋体\",\"size\":12,\"color\":0}");
    mine.ImgData = QStringLiteral("{\"imagelist\":[]}");
    FMain->Client().SendIMMessage(mine);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const TfrmTalk* talk = FMain->FindTalkWindow(QStringLiteral("expert01"));
            return talk && talk->Pane()->toPlainText().contains(QStringLiteral("请看我的共享文件"));
        },
        LongWait));
    QTest::qWait(300); // a notification call would have left by now
    EXPECT_TRUE(FService->Calls.empty()) << FService->Calls.front().Summary.toStdString();

    // "管理我的共享文件": the upload goes to the folder of the account the
    // server knows, and the server answers it.
    QAction* share = FMain->MenuAction(QStringLiteral("管理我的共享文件"));
    ASSERT_NE(share, nullptr);
    share->trigger();
    FMainShare = qobject_cast<TfrmFileShare*>(FMain->FindFileShareForm(QStringLiteral("customer02")));
    ASSERT_NE(FMainShare, nullptr);
    EXPECT_EQ(FMainShare->windowTitle(), QStringLiteral("我的共享文件"));
    ASSERT_TRUE(WaitUntil([&] { return !FMainShare->IsLocked(); }, LongWait));
    const QString path = LocalFile(QStringLiteral("持仓 报告.pdf"), 40 * 1024 + 5);
    FMainShare->AddUpFileTask(path, QString(), QStringLiteral("周报"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Names(FMainShare) == QStringList{QStringLiteral("持仓 报告.pdf")} &&
                   !FMainShare->IsLocked();
        },
        LongWait))
        << FMainShare->StatusText().toStdString();
    EXPECT_EQ(FMainShare->StatusText(), QStringLiteral("上传文件完成！"));
    const QString saveName = FMainShare->Record(0)->SaveName;
    EXPECT_EQ(Bytes(FtpRoot() + QStringLiteral("/ShareFiles/customer02/") + saveName), Bytes(path));
    EXPECT_FALSE(QFileInfo::exists(FtpRoot() + QStringLiteral("/ShareFiles/Customer02")));

    // His expert lists the share and downloads the same bytes.
    FPeer = std::make_unique<TProbeClient>(QStringLiteral("expert01"), DemoPassword);
    FPeerShares = std::make_unique<TFileShareDispatcher>(
        &FPeer->Client, std::make_shared<TWorkerShareTransfers>());
    ASSERT_EQ(FPeer->Login(), 0);
    auto* theirs = new TfrmFileShare(FPeerShares.get());
    FPeerShare = theirs;
    theirs->setProperty("ToUserID", QStringLiteral("customer02"));
    theirs->show();
    ASSERT_TRUE(WaitUntil(
        [&] { return !theirs->IsLocked() && Names(theirs) == QStringList{"持仓 报告.pdf"}; },
        LongWait))
        << Names(theirs).join(u',').toStdString();
    const QString saved = FDir.filePath(QStringLiteral("saved.pdf"));
    theirs->SetSaveChooser([&](QWidget*, const QString&, auto done) { done(saved); });
    theirs->FileList()->setCurrentItem(theirs->FileList()->topLevelItem(0));
    theirs->DownloadSelected();
    ASSERT_TRUE(WaitUntil([&] { return Bytes(saved) == Bytes(path); }, LongWait))
        << theirs->StatusText().toStdString();

    // Somebody else's message while he is away is still notified.
    QApplication::setActiveWindow(nullptr);
    TMessageItem reply;
    reply.FromUser = FPeer->Client.MeInfo.UserId;
    reply.FromUserType = FPeer->Client.MeInfo.UserType;
    reply.ToUser = QStringLiteral("customer02");
    reply.Content = QStringLiteral("文件收到了");
    reply.FontString = mine.FontString;
    reply.ImgData = mine.ImgData;
    FPeer->Client.SendIMMessage(reply);
    ASSERT_TRUE(WaitUntil([&] { return !FService->Calls.empty(); }, LongWait));
    EXPECT_EQ(FService->Calls.size(), 1u);
    EXPECT_TRUE(FService->Calls.front().Summary.contains(QStringLiteral("王老师")))
        << FService->Calls.front().Summary.toStdString();
}

// A refused login first (its answer carries no service pages), then the
// right password: "我的百科" and "我的活动" open the pages of the answer
// that let the user in.
TEST_F(MainWindowIdentityTest, ARefusedLoginLeavesNoEmptyServicePagesBehind) {
    FMain->BeginLogin();
    TfrmLogin* login = FMain->LoginDialog();
    ASSERT_NE(login, nullptr);
    login->AccountEdit()->setText(QStringLiteral("customer01"));
    login->PasswordEdit()->setText(QStringLiteral("wrong"));
    login->DoLogin();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }, LongWait));
    EXPECT_EQ(FBoxes.front().Text, QStringLiteral("用户名或密码错误！"));
    FBoxes.clear();
    ASSERT_TRUE(WaitUntil([&] { return login->PasswordEdit()->isEnabled(); }, LongWait));
    login->PasswordEdit()->setText(DemoPassword);
    login->DoLogin();
    ASSERT_TRUE(WaitUntil([&] { return FMain->IsLoggedIn(); }, LongWait));

    EXPECT_EQ(SignIn().KnowledgeUrl, QStringLiteral("http://127.0.0.1:81/Knowledge.aspx"));
    EXPECT_EQ(SignIn().ActivitiesUrl, QStringLiteral("http://127.0.0.1:81/Activities.aspx"));
    for (const char* item : {"我的百科", "我的活动"}) {
        QAction* action = FMain->MenuAction(QString::fromUtf8(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }
    QStringList texts;
    for (const TMessageBoxRequest& box : FBoxes)
        texts << box.Text;
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
}

} // namespace
