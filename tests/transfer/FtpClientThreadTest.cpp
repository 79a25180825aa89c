#include "FtpClientThread.h"

#include "PyServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Everything an upload reported, in order, on the GUI thread.
struct TUploadLog {
    int Begins = 0;
    int Errors = 0;
    QStringList Completions; // "room <name> <id>", "im <name> <user>", "end <id>"
    QList<int> Progress;
    bool OnGuiThread = true;
};

// Runs one upload to its end (the worker frees itself) and returns its reports.
TUploadLog RunUpload(TFtpClientThread* up, int timeoutMs = 60000) {
    TUploadLog log;
    QObject context;
    QThread* gui = QThread::currentThread();
    auto note = [&log, gui] {
        log.OnGuiThread = log.OnGuiThread && QThread::currentThread() == gui;
    };
    QObject::connect(up, &TFtpClientThread::UploadBegin, &context, [&] {
        note();
        ++log.Begins;
    });
    QObject::connect(up, &TFtpClientThread::UploadError, &context, [&] {
        note();
        ++log.Errors;
    });
    QObject::connect(up, &TFtpClientThread::UploadProgress, &context, [&](int p) {
        note();
        log.Progress << p;
    });
    QObject::connect(up, &TFtpClientThread::RoomImgUploaded, &context,
                     [&](const QString& n, int room) {
                         note();
                         log.Completions << QStringLiteral("room %1 %2").arg(n).arg(room);
                     });
    QObject::connect(up, &TFtpClientThread::ImImgUploaded, &context,
                     [&](const QString& n, const QString& u) {
                         note();
                         log.Completions << QStringLiteral("im %1 %2").arg(n, u);
                     });
    QObject::connect(up, &TFtpClientThread::UploadEnd, &context, [&](int id) {
        note();
        log.Completions << QStringLiteral("end %1").arg(id);
    });
    QPointer<TFtpClientThread> alive(up);
    up->start();
    EXPECT_TRUE(WaitUntil([&] { return alive.isNull(); }, timeoutMs))
        << "the worker never freed itself";
    QCoreApplication::processEvents(); // reports queued before the end
    return log;
}

QByteArray Pattern(int size) {
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    return data;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

TFtpClientThread* NewUpload(int port, const QString& localFile, TUploadType type,
                            const QString& saveName) {
    auto* up = new TFtpClientThread;
    up->SetHost(QStringLiteral("127.0.0.1"));
    up->SetPort(port);
    up->SetUserName(QString::fromLatin1(TPyServer::FtpUser));
    up->SetUserPwd(QString::fromLatin1(TPyServer::FtpPassword));
    up->SetRootDir(QStringLiteral("/"));
    up->SetFileName(localFile);
    up->SetSaveName(saveName);
    up->SetUploadType(type);
    up->SetPictureSettleMs(50);
    up->SetTimeouts({3000, 3000, 3});
    return up;
}

// The server's own view of where a file landed and what it holds.
struct TFtpCase {
    const char* Name;
    QStringList ServerFlags;
    TUploadType Type;
    bool ImagesFolder; // the server provides images/
    QString UserId;
    QString SaveName;
    int FileSize;
    QString ExpectedPath; // relative to the server root; empty: nothing stored
    QString ExpectedCompletion;
};

class FtpUploadCases : public ::testing::TestWithParam<TFtpCase> {};

TEST_P(FtpUploadCases, StoresWhereTheKindSaysAndReportsOnce) {
    const TFtpCase& c = GetParam();
    QTemporaryDir root, local;
    ASSERT_TRUE(root.isValid() && local.isValid());
    if (c.ImagesFolder) {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("images")));
    }
    TPyServer ftp;
    ASSERT_TRUE(
        ftp.Start(QStringLiteral("ftp_server.py"), QStringList{root.path()} + c.ServerFlags));

    const QByteArray data = Pattern(c.FileSize);
    auto* up = NewUpload(ftp.Port(), WriteFile(local, QStringLiteral("本地 picture.png"), data),
                         c.Type, c.SaveName);
    up->SetRoomID(7);
    up->SetUserID(c.UserId);
    up->SetFileID(42);
    const TUploadLog log = RunUpload(up);

    EXPECT_TRUE(log.OnGuiThread);
    EXPECT_EQ(log.Begins, 1);
    if (c.ExpectedPath.isEmpty()) {
        EXPECT_EQ(log.Errors, 1);
        EXPECT_TRUE(log.Completions.isEmpty()) << log.Completions.join(u',').toStdString();
        // Nothing created: not the picture folder, not a file outside the root.
        EXPECT_EQ(QDir(root.path()).exists(QStringLiteral("images")), c.ImagesFolder);
        EXPECT_FALSE(QFile::exists(QDir(root.path()).filePath(QStringLiteral("../x.png"))));
    } else {
        EXPECT_EQ(log.Errors, 0);
        EXPECT_EQ(log.Completions, QStringList{c.ExpectedCompletion});
        QFile stored(QDir(root.path()).filePath(c.ExpectedPath));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << c.ExpectedPath.toStdString();
        EXPECT_EQ(stored.readAll(), data);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, FtpUploadCases,
    ::testing::Values(
        TFtpCase{"RoomPicturePassive",
                 {},
                 UT_RoomImg,
                 true,
                 {},
                 "0123abcd.png",
                 2000,
                 "images/0123abcd.png",
                 "room 0123abcd.png 7"},
        // Passive refused: the active retry lands in the same folder.
        TFtpCase{"ImPictureActiveRetry",
                 {"--no-passive"},
                 UT_ImImg,
                 true,
                 "cust01",
                 "ffee.jpg",
                 3000,
                 "images/ffee.jpg",
                 "im ffee.jpg cust01"},
        TFtpCase{"SharedFileCreatesFolders",
                 {},
                 UT_ShareFile,
                 false,
                 "expert01",
                 "9a9a.txt",
                 5000,
                 "ShareFiles/expert01/9a9a.txt",
                 "end 42"},
        TFtpCase{"SharedFileActiveIntoNewOwnerFolder",
                 {"--no-passive"},
                 UT_ShareFile,
                 true,
                 "张三",
                 "e.bin",
                 100,
                 "ShareFiles/张三/e.bin",
                 "end 42"},
        TFtpCase{"EmptySharedFile",
                 {},
                 UT_ShareFile,
                 false,
                 "u1",
                 "d41d8cd9.txt",
                 0,
                 "ShareFiles/u1/d41d8cd9.txt",
                 "end 42"},
        // The picture folder is never created: a server without it refuses.
        TFtpCase{"PictureFolderMissing", {}, UT_RoomImg, false, {}, "abc.png", 100, {}, {}},
        TFtpCase{"NeitherModeWorks",
                 {"--no-passive", "--no-active"},
                 UT_RoomImg,
                 true,
                 {},
                 "abc.png",
                 100,
                 {},
                 {}},
        TFtpCase{"SaveNameClimbsOut", {}, UT_RoomImg, true, {}, "../x.png", 100, {}, {}},
        TFtpCase{"OwnerClimbsOut", {}, UT_ShareFile, true, "..", "x.png", 100, {}, {}},
        TFtpCase{"OwnerWithControlCharacter",
                 {},
                 UT_ShareFile,
                 true,
                 "a\r\nDELE x",
                 "x.png",
                 100,
                 {},
                 {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Failures without a working server: each ends in exactly one error after
// the last attempt and no completion.
TEST(FtpUploadFailures, WrongPasswordClosedPortSilentServerAndMissingFile) {
    QTemporaryDir root, local;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("images")));
    TPyServer ftp;
    ASSERT_TRUE(ftp.Start(QStringLiteral("ftp_server.py"), {root.path()}));
    const QString file = WriteFile(local, QStringLiteral("p.png"), Pattern(100));

    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // Accepts connections (the kernel does) but never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    struct TFail {
        const char* Name;
        int Port;
        QString Password;
        QString LocalFile;
    } fails[] = {
        {"wrong password", ftp.Port(), QStringLiteral("wrong"), file},
        {"closed port", closedPort, QString::fromLatin1(TPyServer::FtpPassword), file},
        {"silent server", static_cast<int>(silent.serverPort()),
         QString::fromLatin1(TPyServer::FtpPassword), file},
        {"missing local file", ftp.Port(), QString::fromLatin1(TPyServer::FtpPassword),
         local.filePath("gone.png")},
    };
    for (const TFail& f : fails) {
        SCOPED_TRACE(f.Name);
        auto* up = NewUpload(f.Port, f.LocalFile, UT_RoomImg, QStringLiteral("p.png"));
        up->SetUserPwd(f.Password);
        up->SetTimeouts({1500, 1500, 2});
        const TUploadLog log = RunUpload(up);
        EXPECT_EQ(log.Begins, 1);
        EXPECT_EQ(log.Errors, 1);
        EXPECT_TRUE(log.Completions.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(QDir(root.path()).filePath(QStringLiteral("images/p.png"))));
}

// An empty file reports no progress; a file of several MB reports rising
// percentages from 0 at its start to 100, each value once.
TEST(FtpUploadProgress, NoneForEmptyRisingToHundredForLarge) {
    QTemporaryDir root, local;
    TPyServer ftp;
    ASSERT_TRUE(ftp.Start(QStringLiteral("ftp_server.py"), {root.path()}));

    auto* empty = NewUpload(ftp.Port(), WriteFile(local, QStringLiteral("e"), {}), UT_ShareFile,
                            QStringLiteral("e.txt"));
    empty->SetUserID(QStringLiteral("u"));
    const TUploadLog none = RunUpload(empty);
    EXPECT_EQ(none.Completions, QStringList{QStringLiteral("end 0")});
    EXPECT_TRUE(none.Progress.isEmpty());

    const QByteArray big = Pattern(6 * 1024 * 1024 + 123);
    auto* large = NewUpload(ftp.Port(), WriteFile(local, QStringLiteral("big"), big), UT_ShareFile,
                            QStringLiteral("big.bin"));
    large->SetUserID(QStringLiteral("u"));
    const TUploadLog log = RunUpload(large);
    ASSERT_EQ(log.Completions.size(), 1);
    ASSERT_FALSE(log.Progress.isEmpty());
    EXPECT_EQ(log.Progress.first(), 0);
    EXPECT_EQ(log.Progress.last(), 100);
    EXPECT_LE(log.Progress.size(), 101);
    for (int i = 1; i < log.Progress.size(); ++i)
        EXPECT_GT(log.Progress[i], log.Progress[i - 1]) << "at report " << i;
    QFile stored(QDir(root.path()).filePath(QStringLiteral("ShareFiles/u/big.bin")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), big);
}

} // namespace

// An account that is not locked into its home folder logs in below the
// server's top: a root folder given from "/" is taken from the top, any
// other from the login folder.
TEST(FtpUploadRoot, AbsoluteFromTheServersTopRelativeFromTheLoginFolder) {
    QTemporaryDir root, local;
    ASSERT_TRUE(root.isValid() && local.isValid());
    TPyServer ftp;
    ASSERT_TRUE(ftp.Start(QStringLiteral("ftp_server.py"),
                          {root.path(), QStringLiteral("--home=home/uploader")}));
    const QByteArray data = Pattern(1500);
    const QString file = WriteFile(local, QStringLiteral("p.png"), data);
    struct {
        const char* RootDir;
        TUploadType Type;
        const char* Stored; // under the server's top
    } cases[] = {
        {"/srv/pics/", UT_RoomImg, "srv/pics/images/p.png"},
        {"/", UT_ImImg, "images/p.png"},
        {"pub/", UT_RoomImg, "home/uploader/pub/images/p.png"},
        {"", UT_ImImg, "home/uploader/images/p.png"},
        {"/srv/pics/", UT_ShareFile, "srv/pics/ShareFiles/u1/p.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.RootDir) + " -> " + c.Stored);
        const QString stored = QDir(root.path()).filePath(QString::fromLatin1(c.Stored));
        // Picture folders are the server's to provide.
        if (c.Type != UT_ShareFile)
            ASSERT_TRUE(QDir().mkpath(QFileInfo(stored).path()));
        auto* up = NewUpload(ftp.Port(), file, c.Type, QStringLiteral("p.png"));
        up->SetRootDir(QString::fromLatin1(c.RootDir));
        up->SetUserID(QStringLiteral("u1"));
        const TUploadLog log = RunUpload(up);
        EXPECT_EQ(log.Errors, 0);
        EXPECT_EQ(log.Completions.size(), 1);
        QFile f(stored);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), data);
        f.close();
        QFile::remove(stored);
    }
}
