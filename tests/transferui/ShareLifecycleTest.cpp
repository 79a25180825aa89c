// The file-share window when things do not go the quick and simple way:
// answers that carry no word of whose they are, an administrator in
// another's share, an upload the file server never got, a slow upload, a
// window closed while its download runs, and how soon a list shows.

#include "ShareFixture.h"
#include "TestFiles.h"

#include <BareFileName.h>
#include <ProtocolData.h>
#include <ProtocolNumbers.h>
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <frmHintNotice.h>

namespace {

QAction* MenuEntry(const TfrmFileShare* form, const QString& text) {
    for (QAction* a : form->ContextMenu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// List answers from a server that does not say whose list it is: the
// owner of the files decides, and only an answer that shows no owner at all
// goes to the oldest request. Never to a window of another owner.
TEST(FileShareAnswers, ListsReachTheirOwnersWindowEvenUnnamed) {
    QStringList boxes;
    TMessageBoxService::SetPresenter([&](QWidget*, const TMessageBoxRequest& r) {
        boxes << r.Text;
        return QMessageBox::Ok;
    });
    TZelAppClient client;
    client.SetFrameSink([](const QString&) {});
    client.MeInfo.UserId = QStringLiteral("me");
    TFileShareDispatcher shares(&client, std::make_shared<TWorkerShareTransfers>());
    auto answer = [&](const QString& data) {
        client.DoReceiveData(client.Transport(), MakeProtocolData(PN_ShareFileList, data));
    };
    TfrmFileShare alice(&shares), bob(&shares);
    alice.setProperty("ToUserID", QStringLiteral("alice"));
    bob.setProperty("ToUserID", QStringLiteral("bob"));
    ASSERT_TRUE(alice.IsLocked() && bob.IsLocked());

    struct TCase {
        const char* Name;
        const char* Answer;
        bool AliceGetsIt, BobGetsIt;
    } cases[] = {
        // alice's request is the older one; the answer is bob's all the same.
        {"files of bob, unnamed",
         R"({"ok":true,"filelist":"[{\"id\":1,\"userid\":\"Bob\",\"filename\":\"b.txt\"}]"})",
         false, true},
        {"named for bob", R"({"ok":true,"filelist":"[]","userid":"bob"})", false, true},
        {"named for someone nobody asked about", R"({"ok":true,"filelist":"[]","userid":"carl"})",
         false, false},
        {"nothing says whose", R"({"ok":true,"filelist":"[]"})", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        alice.Refresh();
        bob.Refresh();
        answer(QString::fromUtf8(c.Answer));
        EXPECT_EQ(!alice.IsLocked(), c.AliceGetsIt);
        EXPECT_EQ(!bob.IsLocked(), c.BobGetsIt);
    }
    // One answer settles every open request for that owner.
    alice.Refresh();
    alice.Refresh();
    answer(QStringLiteral(R"({"ok":true,"filelist":"[{\"id\":2,\"filename\":\"a.txt\"}]",)"
                          R"("userid":"ALICE"})"));
    EXPECT_FALSE(alice.IsLocked());
    EXPECT_EQ(Names(&alice), QStringList{QStringLiteral("a.txt")});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    TMessageBoxService::SetPresenter({});
}

// An upload always goes into one's own share, so only that window offers
// it; an administrator in a customer's window edits and deletes there but
// uploads from his own, and his file is never shown as the customer's.
TEST_F(ShareTest, AdministratorUploadsOnlyIntoHisOwnShare) {
    TShareUser& admin = User(QStringLiteral("manager01"));
    TfrmFileShare* theirs = admin.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(theirs); }, 15000));
    EXPECT_TRUE(theirs->UploadButton()->isHidden());
    ASSERT_TRUE(MenuEntry(theirs, QStringLiteral("上传")));
    EXPECT_FALSE(MenuEntry(theirs, QStringLiteral("上传"))->isVisible());
    EXPECT_FALSE(theirs->EditButton()->isHidden());
    EXPECT_FALSE(theirs->DeleteButton()->isHidden());

    const QString path = LocalFile(QStringLiteral("通知.txt"), 321, 11);
    theirs->AddUpFileTask(path, QString(), QString());
    theirs->Upload();
    QTest::qWait(1500);
    EXPECT_EQ(admin.Shares->UploadsInFlight(), 0);
    EXPECT_TRUE(Names(theirs).isEmpty());
    EXPECT_EQ(theirs->OpenAddFileDialog(), nullptr);
    EXPECT_FALSE(QDir(FtpRoot()).exists(QStringLiteral("ShareFiles")));

    TfrmFileShare* mine = admin.Open(QStringLiteral("manager01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));
    EXPECT_FALSE(mine->UploadButton()->isHidden());
    ASSERT_TRUE(Upload(mine, path, QString(), QString()));
    EXPECT_EQ(FileBytes(Stored(QStringLiteral("manager01"), *mine->Record(0))), FileBytes(path));
    theirs->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return Settled(theirs); }, 15000));
    EXPECT_TRUE(Names(theirs).isEmpty());
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// The list is asked for the moment the window knows whose it is and shows
// as soon as the answer is in; the wait panel is up meanwhile.
TEST_F(ShareTest, ListShowsAsSoonAsItArrives) {
    TShareUser& owner = User(QStringLiteral("customer02"));
    TfrmFileShare* first = owner.Open(QStringLiteral("customer02"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(first); }, 15000));
    ASSERT_TRUE(Upload(first, LocalFile(QStringLiteral("a.doc"), 10, 1), QString(), QString()));
    first->close();

    auto* form = new TfrmFileShare(owner.Shares.get());
    form->setProperty("ToUserID", QStringLiteral("customer02"));
    form->show();
    EXPECT_TRUE(owner.Client.HasPendingFrames()); // the request is on its way
    EXPECT_TRUE(form->IsLocked());
    EXPECT_TRUE(form->WaitPanel()->isVisible());
    QElapsedTimer clock;
    clock.start();
    // The request leaves after the client's one-second pause; four seconds
    // leave room for a busy machine and still fall short of the old wait.
    ASSERT_TRUE(WaitUntil([&] { return Settled(form); }, 15000));
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(Names(form), QStringList{QStringLiteral("a.doc")});
    EXPECT_FALSE(form->WaitPanel()->isVisible());
}

// lumora-server looks for finished uploads where the FTP server does not
// write: every upload is "not on the file server".
class ShareUnseenUploadTest : public ShareTest {
public:
    ShareUnseenUploadTest() { FSetup.ServerSeesUploads = false; }
};

// The server answers an upload end whose bytes it cannot find with a
// refusal; the window says the upload went wrong and is usable again.
TEST_F(ShareUnseenUploadTest, RefusedUploadEndReleasesTheWindow) {
    TShareUser& owner = User(QStringLiteral("customer02"));
    TfrmFileShare* mine = owner.Open(QStringLiteral("customer02"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));
    const QString path = LocalFile(QStringLiteral("lost.txt"), 5000, 3);
    mine->AddUpFileTask(path, QString(), QString());
    ASSERT_TRUE(WaitUntil([&] { return owner.Shares->UploadsInFlight() == 0; }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return Settled(mine); }, 5000));
    EXPECT_EQ(mine->StatusText(), QStringLiteral("上传文件出错咯！"));
    EXPECT_TRUE(Names(mine).isEmpty());
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// Uploads taken in slowly: one percent takes longer than the window's
// (shortened) wait.
class ShareSlowFtpTest : public ShareTest {
public:
    ShareSlowFtpTest() { FSetup.FtpFlags = {QStringLiteral("--read-limit=65536")}; }
};

// An upload still moving keeps its window waiting without a time-out; when
// the FTP server goes away the window says the upload failed.
TEST_F(ShareSlowFtpTest, SlowUploadThatMovesNeverTimesOut) {
    TShareUser& owner = User(QStringLiteral("customer02"));
    TfrmFileShare* mine = owner.Open(QStringLiteral("customer02"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));
    mine->SetWaitTicks(4); // about five seconds instead of seventeen
    // 1 % is 400 KiB: more than six seconds at 64 KiB/s.
    mine->AddUpFileTask(LocalFile(QStringLiteral("big.zip"), 40 * 1024 * 1024, 4), QString(),
                        QString());
    ASSERT_TRUE(WaitUntil(
        [&] { return mine->StatusText().startsWith(QStringLiteral("上传进度：")); }, 30000));
    QTest::qWait(15000);
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
    EXPECT_TRUE(mine->IsLocked());
    EXPECT_EQ(owner.Shares->UploadsInFlight(), 1);

    FFtp.Kill();
    ASSERT_TRUE(WaitUntil([&] { return owner.Shares->UploadsInFlight() == 0; }, 60000));
    EXPECT_EQ(mine->StatusText(), QStringLiteral("上传文件出错咯！"));
    EXPECT_FALSE(mine->IsLocked());
}

// Downloads served slowly, so one is still running when its window closes.
class ShareSlowHttpTest : public ShareTest {
public:
    ShareSlowHttpTest() { FSetup.HttpBytesPerSecond = 256 * 1024; }
};

// A download the user chose a place for ends even when its window is
// closed meanwhile, and a popup says where the file is.
TEST_F(ShareSlowHttpTest, ClosedWindowFinishesItsDownloadAndSaysWhere) {
    TfrmHintNotice::SetIntervals(1, 60000);
    TShareUser& owner = User(QStringLiteral("customer01"));
    TShareUser& viewer = User(QStringLiteral("expert01"));
    TfrmFileShare* mine = owner.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(mine); }, 15000));
    const QString path = LocalFile(QStringLiteral("年报.pdf"), 900 * 1024, 5);
    ASSERT_TRUE(Upload(mine, path, QString(), QString()));

    TfrmFileShare* theirs = viewer.Open(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return Settled(theirs) && Names(theirs).size() == 1; }, 15000));
    const QString saved = FDir.filePath(QStringLiteral("下载/年报.pdf"));
    QDir().mkpath(QFileInfo(saved).path());
    theirs->SetSaveChooser([&](QWidget*, const QString&, auto done) { done(saved); });
    theirs->FileList()->setCurrentItem(theirs->FileList()->topLevelItem(0));
    theirs->DownloadSelected();
    ASSERT_TRUE(WaitUntil(
        [&] { return theirs->StatusText().startsWith(QStringLiteral("下载进度：")); }, 10000));
    theirs->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer.Shares->BackgroundDownloads(), 1);

    ASSERT_TRUE(WaitUntil([&] { return TfrmHintNotice::Current() != nullptr; }, 30000));
    EXPECT_EQ(FileBytes(saved), FileBytes(path));
    EXPECT_EQ(TfrmHintNotice::Current()->Title(), QStringLiteral("文件下载完成"));
    EXPECT_TRUE(TfrmHintNotice::Current()->Content()->toPlainText().contains(saved));
    EXPECT_TRUE(WaitUntil([&] { return viewer.Shares->BackgroundDownloads() == 0; }, 5000));
    while (TfrmHintNotice* p = TfrmHintNotice::Current()) {
        p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TfrmHintNotice::SetIntervals(0, 0);
}

} // namespace
