#pragma once

// A real lumora-server started from the demo database, a real FTP server
// (pyftpdlib) and a real HTTP server over the FTP root, and signed-in users
// with their file-share dispatcher, wired as the program wires them.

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

// A Python server that prints the port it took on its first lines.
class TPythonServer {
public:
    bool Start(const QStringList& args, const QRegularExpression& portLine,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(QStringLiteral("/usr/bin/python3"), args);
        QByteArray out;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            FProcess.waitForReadyRead(500);
            out += FProcess.readAll();
            const QRegularExpressionMatch m = portLine.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                FPort = m.captured(1).toInt();
                return FPort > 0;
            }
            if (FProcess.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    int Port() const { return FPort; }
    ~TPythonServer() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

private:
    QProcess FProcess;
    int FPort = 0;
};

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
    // A window on the user's share, as the main window opens it; its list
    // request leaves after one refresh tick.
    TfrmFileShare* Open(const QString& ownerId) {
        auto* form = new TfrmFileShare(Shares.get());
        form->SetRefreshTicks(1);
        form->setProperty("ToUserID", ownerId);
        form->show();
        // The first refresh tick locks the window until the list arrives, so
        // a settled window has its list.
        EXPECT_TRUE(WaitUntil([&] { return form->IsLocked(); }, 5000));
        return form;
    }
};

// Whether the window waits for nothing and shows the rows.
inline bool Settled(const TfrmFileShare* form) {
    return !form->IsLocked();
}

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
        ASSERT_TRUE(
            FFtp.Start({SourceDir() + QStringLiteral("/tests/transfer/ftp_server.py"), FtpRoot()},
                       QRegularExpression(QStringLiteral("PORT (\\d+)")), env));
        ASSERT_TRUE(
            FHttp.Start({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                         QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("--directory"), FtpRoot()},
                        QRegularExpression(QStringLiteral("port (\\d+)"))));
        QString error;
        FServer = TServerProcess::StartDemo(
            FDir.path(), &error,
            QStringList{QStringLiteral("--ftp-host"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--ftp-port"), QString::number(FFtp.Port()),
                        QStringLiteral("--web-root"),
                        QStringLiteral("http://127.0.0.1:%1/").arg(FHttp.Port()),
                        QStringLiteral("--share-dir"), FtpRoot()});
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

    QTemporaryDir FDir;
    TPythonServer FFtp;
    TPythonServer FHttp;
    std::unique_ptr<TServerProcess> FServer;
    std::vector<std::unique_ptr<TShareUser>> FUsers;
    QStringList FBoxes;
    QMessageBox::StandardButton FAnswer = QMessageBox::Ok;
};
