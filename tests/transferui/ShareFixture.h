#pragma once

// A real lumora-server started from the demo database, a real FTP server
// (pyftpdlib) and a real HTTP server over the FTP root, and signed-in users
// with their file-share dispatcher, wired as the program wires them.

#include "PythonServer.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <FileShareDispatcher.h>
#include <MessageBoxService.h>
#include <PathInfo.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <WorkerShareTransfers.h>
#include <ZelAppClient.h>
#include <frmFileShare.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// One signed-in user with the program's file-share dispatcher.
struct TShareUser {
    TZelAppClient Client;
    std::unique_ptr<TFileShareDispatcher> Shares;
    int LastLogin = -1;

    TShareUser(const QString& userId, quint16 port) {
        Client.SetServerAddress(QStringLiteral("127.0.0.1"), port);
        Client.MeInfo.UserId = userId;
        Client.MeInfo.UserPwd = QStringLiteral("demo123");
        Client.OnLogin = [this](TZelAppClient*, int errorId) { LastLogin = errorId; };
        Shares = std::make_unique<TFileShareDispatcher>(&Client,
                                                        std::make_shared<TWorkerShareTransfers>());
    }
    ~TShareUser() {
        // Deleting a window deletes its dialogs, which are top-level too.
        QList<QPointer<TfrmFileShare>> forms;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmFileShare*>(w))
                forms << form;
        for (const QPointer<TfrmFileShare>& form : forms)
            delete form.data();
        Shares.reset();
    }
    bool Login() {
        Client.Login();
        return WaitUntil([&] { return LastLogin >= 0; }, 10000) && LastLogin == 0;
    }
    // A window on the user's share, as the main window opens it; it asks
    // for the list at once.
    TfrmFileShare* Open(const QString& ownerId) {
        auto* form = new TfrmFileShare(Shares.get());
        form->setProperty("ToUserID", ownerId);
        form->show();
        // Locked until the list arrives, so a settled window has its list.
        EXPECT_TRUE(form->IsLocked());
        return form;
    }
};

// The file names the window lists, top to bottom.
inline QStringList Names(const TfrmFileShare* form) {
    QStringList names;
    for (int i = 0; i < form->FileList()->topLevelItemCount(); ++i)
        names << form->FileList()->topLevelItem(i)->text(0);
    return names;
}

// Whether the window waits for nothing and shows the rows.
inline bool Settled(const TfrmFileShare* form) {
    return !form->IsLocked();
}

// What a test changes in the servers' set-up (its fixture's constructor
// fills it in).
struct TShareSetup {
    QStringList FtpFlags;          // ftp_server.py options
    int HttpBytesPerSecond = 0;    // 0: as fast as it goes
    bool ServerSeesUploads = true; // lumora-server's --share-dir is the FTP root
};

class ShareTest : public testing::Test {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.filePath("data"));
        PathInfo().SetProgramDir(FDir.filePath("data"));
        QDir().mkpath(FDir.filePath("data"));
        QDir().mkpath(FtpRoot());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The demo's FTP account, as the login answer gives it.
        env.insert(QStringLiteral("LUMORA_TEST_FTP_USER"), QStringLiteral("lumora"));
        env.insert(QStringLiteral("LUMORA_TEST_FTP_PASSWORD"), QStringLiteral("demo-ftp"));
        ASSERT_TRUE(FFtp.Start(
            QStringList{SourceDir() + QStringLiteral("/tests/transfer/ftp_server.py"), FtpRoot()} +
                FSetup.FtpFlags,
            QRegularExpression(QStringLiteral("PORT (\\d+)")), env));
        if (FSetup.HttpBytesPerSecond > 0)
            ASSERT_TRUE(
                FHttp.Start({SourceDir() + QStringLiteral("/tests/transfer/http_server.py"),
                             FtpRoot(), QStringLiteral("--rate=%1").arg(FSetup.HttpBytesPerSecond)},
                            QRegularExpression(QStringLiteral("PORT (\\d+)"))));
        else
            ASSERT_TRUE(FHttp.Start({QStringLiteral("-u"), QStringLiteral("-m"),
                                     QStringLiteral("http.server"), QStringLiteral("0"),
                                     QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("--directory"), FtpRoot()},
                                    QRegularExpression(QStringLiteral("port (\\d+)"))));
        // A server that looks for finished uploads in a folder the FTP
        // server does not write to finds none of them.
        const QString shareDir = FSetup.ServerSeesUploads ? FtpRoot() : FDir.filePath("elsewhere");
        QDir().mkpath(shareDir);
        QString error;
        FServer = TServerProcess::StartDemo(
            FDir.path(), &error,
            QStringList{QStringLiteral("--ftp-host"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--ftp-port"), QString::number(FFtp.Port()),
                        QStringLiteral("--web-root"),
                        QStringLiteral("http://127.0.0.1:%1/").arg(FHttp.Port()),
                        QStringLiteral("--share-dir"), shareDir});
        ASSERT_TRUE(FServer) << error.toStdString();
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            FBoxes << r.Title + u'|' + r.Text;
            return FAnswer;
        });
    }
    void TearDown() override {
        FUsers.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMessageBoxService::SetPresenter({});
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
        FServer.reset();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    QString FtpRoot() const { return FDir.filePath("ftp"); }
    // Where the FTP server keeps an owner's shared file.
    QString Stored(const QString& owner, const TFileItem& item) const {
        return FDir.filePath(QStringLiteral("ftp/ShareFiles/") + owner + u'/' + item.SaveName);
    }
    // The signed-in user; one connection per account (a second login would
    // push the first off).
    TShareUser& User(const QString& userId) {
        for (const auto& user : FUsers)
            if (user->Client.MeInfo.UserId == userId)
                return *user;
        FUsers.push_back(std::make_unique<TShareUser>(userId, FServer->Port()));
        EXPECT_TRUE(FUsers.back()->Login()) << userId.toStdString();
        return *FUsers.back();
    }
    // A local file of size bytes whose contents depend on seed.
    QString LocalFile(const QString& name, int size, int seed) {
        const QString path = FDir.filePath(QStringLiteral("local/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 31 + seed * 7) % 253);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Uploads through the window and waits until its row is there.
    bool Upload(TfrmFileShare* form, const QString& path, const QString& pwd, const QString& mark) {
        const int before = form->FileList()->topLevelItemCount();
        form->AddUpFileTask(path, pwd, mark);
        return WaitUntil(
            [&] { return form->FileList()->topLevelItemCount() == before + 1 && Settled(form); },
            30000);
    }

    TShareSetup FSetup;
    QTemporaryDir FDir;
    TPythonServer FFtp;
    TPythonServer FHttp;
    std::unique_ptr<TServerProcess> FServer;
    std::vector<std::unique_ptr<TShareUser>> FUsers;
    QStringList FBoxes;
    QMessageBox::StandardButton FAnswer = QMessageBox::Ok;
};
