#include "FtpPhotoFolder.h"

#include "PyServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A real FTP server whose root holds the photo folder "expert".
class FtpPhotoFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FRoot.isValid() && FLocal.isValid());
        ASSERT_TRUE(QDir(FRoot.path()).mkpath(QStringLiteral("expert")));
        ASSERT_TRUE(FFtp.Start(QStringLiteral("ftp_server.py"),
                               {FRoot.path(), QStringLiteral("--allow-delete")}));
    }

    TFtpPhotoAccount
    Account(const QString& password = QString::fromLatin1(TPyServer::FtpPassword)) {
        TFtpPhotoAccount account;
        account.Host = QStringLiteral("127.0.0.1");
        account.Port = FFtp.Port();
        account.User = QString::fromLatin1(TPyServer::FtpUser);
        account.Password = password;
        account.ConnectTimeoutMs = 5000;
        account.ResponseTimeoutMs = 5000;
        account.LowSpeedSeconds = 5;
        return account;
    }
    QString Local(const QString& name, const QByteArray& data) {
        QFile f(FLocal.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    }
    QString OnServer(const QString& name) const {
        return FRoot.filePath(QStringLiteral("expert/") + name);
    }
    QByteArray ServerFile(const QString& name) const {
        QFile f(OnServer(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList ServerFiles() const {
        return QDir(FRoot.filePath(QStringLiteral("expert"))).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir FRoot;
    QTemporaryDir FLocal;
    TPyServer FFtp;
};

TEST_F(FtpPhotoFolderTest, DeletesOnlyWhatIsThereAndUploadsInOrder) {
    ASSERT_TRUE(QFile(OnServer(QStringLiteral("12.jpg"))).open(QIODevice::WriteOnly));
    const QByteArray photo(204800, 'p');
    const TFtpPhotoResult result = TFtpPhotoFolder::RunSteps(
        Account(),
        {TFtpPhotoStep::Delete(QStringLiteral("12.jpg")),
         TFtpPhotoStep::Delete(QStringLiteral("never-there.gif")),
         TFtpPhotoStep::PutIfAbsent(Local(QStringLiteral("page"), "<html/>"),
                                    QStringLiteral("e01.html")),
         TFtpPhotoStep::Put(Local(QStringLiteral("photo"), photo), QStringLiteral("12.png"))});
    EXPECT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_TRUE(result.Connected);
    EXPECT_EQ(result.Deleted, QStringList{QStringLiteral("12.jpg")});
    EXPECT_EQ(result.Uploaded, (QStringList{QStringLiteral("e01.html"), QStringLiteral("12.png")}));
    EXPECT_EQ(ServerFiles(), (QStringList{QStringLiteral("12.png"), QStringLiteral("e01.html")}));
    // Binary: every byte arrives as it was.
    EXPECT_EQ(ServerFile(QStringLiteral("12.png")), photo);
}

TEST_F(FtpPhotoFolderTest, AnExistingPageIsKeptAndAPhotoIsReplaced) {
    QFile page(OnServer(QStringLiteral("e01.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("old page");
    page.close();
    QFile photo(OnServer(QStringLiteral("3.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("old photo, longer than the new one");
    photo.close();

    const TFtpPhotoResult result = TFtpPhotoFolder::RunSteps(
        Account(),
        {TFtpPhotoStep::PutIfAbsent(Local(QStringLiteral("page"), "new page"),
                                    QStringLiteral("e01.html")),
         TFtpPhotoStep::Put(Local(QStringLiteral("p"), "\r\nnew\n"), QStringLiteral("3.jpg"))});
    EXPECT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Uploaded, QStringList{QStringLiteral("3.jpg")});
    EXPECT_EQ(ServerFile(QStringLiteral("e01.html")), QByteArray("old page"));
    EXPECT_EQ(ServerFile(QStringLiteral("3.jpg")), QByteArray("\r\nnew\n"));
}

TEST_F(FtpPhotoFolderTest, AWrongPasswordIsToldApartAndTouchesNothing) {
    ASSERT_TRUE(QFile(OnServer(QStringLiteral("1.jpg"))).open(QIODevice::WriteOnly));
    const TFtpPhotoResult result = TFtpPhotoFolder::RunSteps(
        Account(QStringLiteral("wrong")), {TFtpPhotoStep::Delete(QStringLiteral("1.jpg"))});
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.LoginRefused);
    EXPECT_FALSE(result.Connected);
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_FALSE(result.Error.contains(QStringLiteral("wrong")));
    EXPECT_EQ(ServerFiles(), QStringList{QStringLiteral("1.jpg")});
}

TEST_F(FtpPhotoFolderTest, NamesThatWouldLeaveTheFolderAreRefused) {
    ASSERT_TRUE(QFile(FRoot.filePath(QStringLiteral("top.jpg"))).open(QIODevice::WriteOnly));
    for (const QString& name : {QStringLiteral("../top.jpg"), QStringLiteral(".."),
                                QStringLiteral("a\r\nDELE top.jpg"), QString()}) {
        const TFtpPhotoResult result =
            TFtpPhotoFolder::RunSteps(Account(), {TFtpPhotoStep::Delete(name)});
        EXPECT_FALSE(result.Ok) << name.toStdString();
        const TFtpPhotoResult upload = TFtpPhotoFolder::RunSteps(
            Account(), {TFtpPhotoStep::Put(Local(QStringLiteral("x"), "x"), name)});
        EXPECT_FALSE(upload.Ok) << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(FRoot.filePath(QStringLiteral("top.jpg"))));
    EXPECT_TRUE(ServerFiles().isEmpty());
}

TEST_F(FtpPhotoFolderTest, AMissingFolderFailsBeforeAnyStep) {
    TFtpPhotoAccount account = Account();
    account.Folder = QStringLiteral("photos");
    const TFtpPhotoResult result = TFtpPhotoFolder::RunSteps(
        account, {TFtpPhotoStep::Put(Local(QStringLiteral("x"), "x"), QStringLiteral("1.jpg"))});
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Connected);
    EXPECT_TRUE(result.Uploaded.isEmpty());
    EXPECT_FALSE(QDir(FRoot.filePath(QStringLiteral("photos"))).exists());
}

TEST(FtpPhotoFolderDeadServer, ReportsNoConnectionOnTheCallersThread) {
    // A port that was just free: nothing listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();

    TFtpPhotoAccount account;
    account.Host = QStringLiteral("127.0.0.1");
    account.Port = port;
    account.ConnectTimeoutMs = 3000;
    TFtpPhotoFolder folder(account);
    QList<TFtpPhotoResult> results;
    QThread* caller = QThread::currentThread();
    bool onCaller = false;
    QObject::connect(&folder, &TFtpPhotoFolder::Finished, [&](const TFtpPhotoResult& r) {
        onCaller = QThread::currentThread() == caller;
        results << r;
    });
    ASSERT_TRUE(folder.Run({TFtpPhotoStep::Check()}));
    EXPECT_TRUE(folder.Busy());
    // One run at a time.
    EXPECT_FALSE(folder.Run({TFtpPhotoStep::Check()}));
    ASSERT_TRUE(WaitUntil([&] { return !results.isEmpty(); }, 30000));
    EXPECT_TRUE(onCaller);
    EXPECT_FALSE(results[0].Ok);
    EXPECT_FALSE(results[0].Connected);
    EXPECT_FALSE(results[0].LoginRefused);
    EXPECT_FALSE(folder.Busy());
}

} // namespace
