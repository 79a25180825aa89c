// The wait timer of the file-share window: a server that never answers ends
// in "请求服务器超时！", a transfer that keeps moving never does.

#include "TestSupport.h"

#include <FileShareDispatcher.h>
#include <MessageBoxService.h>
#include <QElapsedTimer>
#include <QLabel>
#include <QTreeWidget>
#include <WorkerShareTransfers.h>
#include <ZelAppClient.h>
#include <frmFileShare.h>
#include <gtest/gtest.h>

namespace {

TEST(FileShareWaitTimer, MovingUploadNeverTimesOutAStalledOneDoes) {
    QStringList boxes;
    TMessageBoxService::SetPresenter([&](QWidget*, const TMessageBoxRequest& r) {
        boxes << r.Title + u'|' + r.Text;
        return QMessageBox::Ok;
    });
    TZelAppClient client;
    client.SetFrameSink([](const QString&) {});
    client.MeInfo.UserId = QStringLiteral("u1");
    TFileShareDispatcher shares(&client, std::make_shared<TWorkerShareTransfers>());
    auto* form = new TfrmFileShare(&shares);
    form->SetWaitTicks(2); // about 3 s instead of 17
    form->show();

    // The worker's reports, as they arrive during a long upload.
    form->UploadBegin();
    EXPECT_TRUE(form->IsLocked());
    EXPECT_TRUE(form->WaitPanel()->isVisible());
    QElapsedTimer clock;
    clock.start();
    int percent = 0;
    while (clock.elapsed() < 6000) {
        form->UploadProgress(++percent);
        WaitUntil([] { return false; }, 400);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("上传进度：%1%").arg(percent));

    // Then the transfer stalls and nothing answers.
    EXPECT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }, 6000));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("提示|请求服务器超时！")});
    EXPECT_TRUE(form->IsLocked()); // until an answer or the user closes it

    form->UploadError();
    EXPECT_FALSE(form->IsLocked());
    EXPECT_FALSE(form->WaitPanel()->isVisible());
    EXPECT_EQ(form->StatusText(), QStringLiteral("上传文件出错咯！"));
    delete form;
    TMessageBoxService::SetPresenter({});
}

// A list answered while a file is on its way already holds the unfinished
// file (one's own list shows those too); its completion then fills that row
// instead of adding a second one.
TEST(FileShareAnswers, ListBeforeCompletionKeepsOneRow) {
    TZelAppClient client;
    client.SetFrameSink([](const QString&) {});
    client.MeInfo.UserId = QStringLiteral("u1");
    TFileShareDispatcher shares(&client, std::make_shared<TWorkerShareTransfers>());
    TfrmFileShare form(&shares);
    form.ListAnswer(true, QStringLiteral(R"([{"id":4,"filename":"a.txt","isok":true},)"
                                         R"({"id":5,"filename":"big.zip","isok":false}])"));
    TFileItem item;
    item.ID = 5;
    item.FileName = QStringLiteral("/home/u/big.zip");
    item.Mark = QStringLiteral("m");
    form.UploadFinished(item);
    ASSERT_EQ(form.FileList()->topLevelItemCount(), 2);
    EXPECT_EQ(form.FileList()->topLevelItem(1)->text(0), QStringLiteral("big.zip"));
    EXPECT_EQ(form.Record(1)->Mark, QStringLiteral("m"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("上传文件完成！"));
}

// The main window sets "ToUserID" on a window its factory may already have
// given the user; the same user again (in any case) asks the server once.
TEST(FileShareAnswers, SameUserTwiceAsksOnce) {
    TZelAppClient client;
    int asked = 0;
    client.SetFrameSink(
        [&](const QString& frame) { asked += frame.contains(QStringLiteral("10031")) ? 1 : 0; });
    client.MeInfo.UserId = QStringLiteral("u1");
    TFileShareDispatcher shares(&client, std::make_shared<TWorkerShareTransfers>());
    TfrmFileShare form(&shares);
    form.setProperty("ToUserID", QStringLiteral("u2"));
    form.setProperty("ToUserID", QStringLiteral("U2"));
    EXPECT_EQ(form.ToUserID(), QStringLiteral("u2"));
    EXPECT_TRUE(WaitUntil([&] { return asked > 0; }, 5000));
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(asked, 1);
    form.setProperty("ToUserID", QStringLiteral("u3"));
    EXPECT_TRUE(WaitUntil([&] { return asked == 2; }, 5000));
}

} // namespace
