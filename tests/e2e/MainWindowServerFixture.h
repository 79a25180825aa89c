#pragma once

// The real main window, offscreen, against a real lumora-server process made
// from the demo data in a folder of the test's own: message boxes are
// recorded instead of shown, external programs are not started, hint popups
// stay open, and plain widgets stand in for the web pages.

#include "ServerProcess.h"

#include <MessageBoxService.h>
#include <PathInfo.h>
#include <ProgramLauncher.h>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <frmHintNotice.h>
#include <frmLogin.h>
#include <frmMain.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

class TMainWindowServerFixture : public ::testing::Test {
protected:
    static inline const QString DemoPassword = QStringLiteral("demo123");
    // The machine running the tests may be busy: waits are generous, they
    // only bound how long a failure takes to show.
    static constexpr int LongWait = 30000;

    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        QString error;
        FServer = TServerProcess::StartDemo(FDir.path(), &error, ServerArguments());
        ASSERT_TRUE(FServer) << error.toStdString();
        ASSERT_TRUE(FServer->WriteClientOptions());

        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            FBoxes.append(r);
            return QMessageBox::Ok;
        });
        TProgramLauncher::SetStarter([](const QString&, const QStringList&) { return true; });
        TfrmHintNotice::SetIntervals(1, 60000);
        FMain = std::make_unique<TfrmMain>();
        FMain->SetEndProgram([this](int code) { FEnded.append(code); });
        FMain->SetPageFactory([](const QString& caption, QWidget* parent) {
            auto* w = new QWidget(parent);
            w->setObjectName(caption);
            return w;
        });
    }

    // Derived fixtures release what refers to the window or the server.
    virtual void ReleasePeers() {}
    // What the server is started with beyond the demo database (servers the
    // derived fixture started before calling SetUp, for instance).
    virtual QStringList ServerArguments() const { return {}; }

    void TearDown() override {
        ReleasePeers();
        FMain.reset();
        while (TfrmHintNotice* p = TfrmHintNotice::Current())
            p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
        FServer.reset();
        TMessageBoxService::SetPresenter({});
        TProgramLauncher::SetStarter({});
        TfrmHintNotice::SetIntervals(0, 0);
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // The login dialog filled and "登 录" pressed, as the user does it.
    void LogInWindow(const QString& account, const QString& password = DemoPassword) {
        FMain->BeginLogin();
        TfrmLogin* login = FMain->LoginDialog();
        ASSERT_NE(login, nullptr);
        login->AccountEdit()->setText(account);
        login->PasswordEdit()->setText(password);
        login->DoLogin();
        ASSERT_TRUE(WaitUntil([&] { return FMain->IsLoggedIn(); }, LongWait));
    }

    QTemporaryDir FDir;
    std::unique_ptr<TServerProcess> FServer;
    std::unique_ptr<TfrmMain> FMain;
    QList<TMessageBoxRequest> FBoxes;
    QList<int> FEnded;
};
