#pragma once

#include "MessageBoxService.h"
#include "ServerProcess.h"

#include <CrmContext.h>
#include <CrmDialect.h>
#include <PathInfo.h>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

// A real lumora-server on a fresh demo database, which is also the demo's
// CRM: windows get a CRM context on that file, and clients of this process
// are pointed at the server, so a test sees what a window saved reach the
// users through the server. Message boxes are recorded and answered with
// FAnswer.
class TCrmDemoServerTest : public ::testing::Test {
protected:
    static inline const QString DemoPassword = QStringLiteral("demo123");

    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        QString error;
        FServer = TServerProcess::StartDemo(FDir.path(), &error);
        ASSERT_TRUE(FServer) << error.toStdString();
        ASSERT_TRUE(FServer->WriteClientOptions());
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& request) {
            FBoxes << request.Text;
            return request.Buttons.testFlag(FAnswer) ? FAnswer : QMessageBox::Ok;
        });
    }
    void TearDown() override {
        TMessageBoxService::SetPresenter({});
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
        FServer.reset();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // The staff member's CRM context on the server's own database.
    TCrmContext Crm(const QString& operId, int userType, const QString& dept) {
        const QString name =
            QStringLiteral("demo_crm_") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(FServer->Database());
        EXPECT_TRUE(db.open());
        TCrmDialect(TCrmEngine::SQLite).PrepareSession(db);
        TCrmContext ctx;
        ctx.Connection = std::make_shared<TCrmConnectionShare>(name);
        ctx.SignIn = {operId, userType, dept};
        ctx.IsSuperAdmin = userType == 99;
        ctx.AppName = QStringLiteral("朗川 ");
        return ctx;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TServerProcess> FServer;
    QStringList FBoxes;
    QMessageBox::StandardButton FAnswer = QMessageBox::Yes;
};
