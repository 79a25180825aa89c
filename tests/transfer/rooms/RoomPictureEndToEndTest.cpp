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

// Real FTP and picture web servers over one folder, and lumora-server
// telling its clients about them.
class PictureSiteTest : public testing::Test {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        TfrmHintNotice::SetIntervals(1, 60000);

        files = FDir.filePath(QStringLiteral("files"));
        ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("/images")));
        // The demo data's FTP account.
        ASSERT_TRUE(FFtp.Start(QStringLiteral("ftp_server.py"), {files}, QStringLiteral("lumora"),
                               QStringLiteral("demo-ftp")));
        ASSERT_TRUE(FWeb.Start(QStringLiteral("http_server.py"), {files}));
        webRoot = QStringLiteral("http://127.0.0.1:%1/").arg(FWeb.Port());

        QString error;
        server = TServerProcess::StartDemo(
            FDir.path(), &error,
            QStringList{QStringLiteral("--ftp-host"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--ftp-port"), QString::number(FFtp.Port()),
                        QStringLiteral("--web-root"), webRoot});
        ASSERT_TRUE(server) << error.toStdString();
    }
    void TearDown() override {
        users.clear();
        server.reset();
        TfrmHintNotice::SetIntervals(0, 0);
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }
    TRoomUser& User(const char* id) {
        users.push_back(std::make_unique<TRoomUser>(QString::fromLatin1(id), server->Port()));
        EXPECT_TRUE(users.back()->Login()) << id;
        return *users.back();
    }
    QString Picture(const QString& name) {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString local = FDir.filePath(name);
        EXPECT_TRUE(image.save(local));
        return local;
    }
    QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir FDir;
    TPyServer FFtp, FWeb;
    QString files, webRoot;
    std::unique_ptr<TServerProcess> server;
    std::vector<std::unique_ptr<TRoomUser>> users;
};

TEST_F(PictureSiteTest, MemberSeesTheUploadedPictureInPlaceOfTheWaitingOne) {
    TRoomUser& sender = User("expert01");
    TRoomUser& member = User("customer01");
    ASSERT_TRUE(sender.OpenPage());
    ASSERT_TRUE(member.OpenPage());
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

    const QString local = Picture(QStringLiteral("我的 图.png"));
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
    EXPECT_EQ(Bytes(files + QStringLiteral("/images/") + md5 + QStringLiteral(".png")),
              Bytes(local));
}

// A one-to-one picture: both parties hear that it is in place. A room
// picture with room 0 tells nobody.
TEST_F(PictureSiteTest, OneToOnePictureReachesBothPartiesAndRoomZeroTellsNobody) {
    TRoomUser& sender = User("customer01");
    TRoomUser& receiver = User("expert01");
    QStringList heard;
    for (TRoomUser* u : {&sender, &receiver})
        u->Client.OnIMImageUploadEnd = [&heard, u](TZelAppClient*, const QString& from,
                                                   const QString& to, const QString& name) {
            heard << u->Client.MeInfo.UserId + u':' + from + u'>' + to + u' ' + name;
        };
    int roomEnds = 0;
    receiver.Client.OnImageUploadEnd = [&](TZelAppClient*, int, const QString&) { ++roomEnds; };

    TPictureUploads uploads(&sender.Client);
    uploads.SetPictureSettleMs(50);
    QStringList stored;
    QObject::connect(&uploads, &TPictureUploads::PictureStored,
                     [&](TUploadType type, const QString& name) {
                         stored << QString::number(type) + u' ' + name;
                     });
    const QString local = Picture(QStringLiteral("p.png"));
    uploads.CreateSendImgThread(UT_RoomImg, 0, QString(), QStringLiteral("r0.png"), local);
    ASSERT_TRUE(WaitUntil([&] { return stored.size() == 1; }, 20000));
    const QString name = Md5OfFile(local) + QStringLiteral(".png");
    uploads.CreateSendImgThread(UT_ImImg, 0, QStringLiteral("expert01"), name, local);
    ASSERT_TRUE(WaitUntil([&] { return heard.size() == 2; }, 20000))
        << heard.join(u',').toStdString();
    heard.sort();
    EXPECT_EQ(heard, (QStringList{"customer01:customer01>expert01 " + name,
                                  "expert01:customer01>expert01 " + name}));
    EXPECT_EQ(stored, (QStringList{"0 r0.png", "1 " + name}));
    EXPECT_EQ(roomEnds, 0);
    EXPECT_EQ(Bytes(files + QStringLiteral("/images/") + name), Bytes(local));
}

} // namespace
