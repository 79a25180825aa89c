// A picture sent into a room travels the whole way: the sender's window
// lists it and uploads it over real FTP, the sender's client tells the real
// lumora-server, and the other member's waiting picture turns into the one
// on the picture web server.

#include "PictureUploads.h"
#include "PyServer.h"
#include "RoomPictures.h"
#include "RoomUserFixture.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <FileDigest.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <frmHintNotice.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(RoomPictureEndToEnd, MemberSeesTheUploadedPictureInPlaceOfTheWaitingOne) {
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PathInfo().SetDataDir(dir.path());
    PathInfo().SetProgramDir(dir.path());
    TfrmHintNotice::SetIntervals(1, 60000);

    const QString files = dir.filePath(QStringLiteral("files"));
    ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("/images")));
    // The demo data's FTP account.
    TPyServer ftp, web;
    ASSERT_TRUE(ftp.Start(QStringLiteral("ftp_server.py"), {files}, QStringLiteral("lumora"),
                          QStringLiteral("demo-ftp")));
    ASSERT_TRUE(web.Start(QStringLiteral("http_server.py"), {files}));
    const QString webRoot = QStringLiteral("http://127.0.0.1:%1/").arg(web.Port());

    QString error;
    ASSERT_TRUE(TServerProcess::MakeDemoDatabase(dir.filePath("demo.db"), &error))
        << error.toStdString();
    TServerProcess server(dir.filePath("demo.db"),
                          {QStringLiteral("--ftp-host"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--ftp-port"), QString::number(ftp.Port()),
                           QStringLiteral("--web-root"), webRoot});
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();

    std::vector<std::unique_ptr<TRoomUser>> users;
    for (const char* id : {"expert01", "customer01"}) {
        users.push_back(std::make_unique<TRoomUser>(QString::fromLatin1(id), server.Port()));
        ASSERT_TRUE(users.back()->Login()) << id;
        ASSERT_TRUE(users.back()->OpenPage()) << id;
    }
    TRoomUser& sender = *users[0];
    TRoomUser& member = *users[1];
    ASSERT_EQ(sender.Client.ImageWebRoot(), webRoot + QStringLiteral("images/"));

    TPictureUploads uploads(&sender.Client);
    uploads.SetPictureSettleMs(50);
    TRoomPictureUploader uploader(&uploads);
    TRoomPictureSource source;
    TRoomChatFeatures features;
    features.PictureUploader = &uploader;
    features.PictureSource = &source;
    sender.Page->SetChatFeatures(features);

    TfrmChat* senderRoom = sender.Enter(1);
    ASSERT_NE(senderRoom, nullptr);
    TfrmChat* memberRoom = member.Enter(1);
    ASSERT_NE(memberRoom, nullptr);

    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString local = dir.filePath(QStringLiteral("我的 图.png"));
    ASSERT_TRUE(image.save(local));
    const QString md5 = Md5OfFile(local);
    ASSERT_EQ(md5.size(), 32);

    senderRoom->MessageEditor()->setPlainText(QStringLiteral("看图 "));
    senderRoom->MessageEditor()->moveCursor(QTextCursor::End);
    senderRoom->InsertImage({local, md5});
    senderRoom->SendMessage();

    // The message arrives with the waiting picture; the upload's end swaps it.
    const QString real = webRoot + QStringLiteral("images/") + md5 + QStringLiteral(".png");
    EXPECT_TRUE(
        WaitUntil([&] { return memberRoom->PublicPane()->ImageSourceOf(md5) == real; }, 20000))
        << memberRoom->PublicPane()->ImageSourceOf(md5).toStdString();
    EXPECT_TRUE(
        WaitUntil([&] { return senderRoom->PublicPane()->ImageSourceOf(md5) == real; }, 5000));
    QFile stored(files + QStringLiteral("/images/") + md5 + QStringLiteral(".png"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QFile original(local);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), original.readAll());

    users.clear();
    TfrmHintNotice::SetIntervals(0, 0);
    PathInfo().SetDataDir(QString());
    PathInfo().SetProgramDir(QString());
}

} // namespace
