// The password dialog and the user window write the database a running
// lumora-server reads: a changed, reset or barred password decides the next
// real login.
#include "MessageBoxService.h"
#include "ProbeClient.h"
#include "ServerProcess.h"
#include "frmOperator.h"
#include "frmPwdModify.h"

#include <CrmContext.h>
#include <CrmDialect.h>
#include <PathInfo.h>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

const QString DemoPassword = QStringLiteral("demo123");

class UserLoginTest : public ::testing::Test {
protected:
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
            return QMessageBox::Yes;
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
        const QString name = QStringLiteral("users_") + QUuid::createUuid().toString(QUuid::Id128);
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
    int Login(const QString& userId, const QString& password) {
        TProbeClient client(userId, password);
        return client.Login();
    }

    QTemporaryDir FDir;
    std::unique_ptr<TServerProcess> FServer;
    QStringList FBoxes;
};

TEST_F(UserLoginTest, ChangedPasswordLogsInAndTheOldOneNoLonger) {
    {
        TfrmPwdModify dialog(Crm(QStringLiteral("customer01"), 1, QStringLiteral("0001")));
        dialog.Current()->setText(QStringLiteral("not-it"));
        dialog.NewPassword()->setText(QStringLiteral("N3w-pass"));
        dialog.Confirm()->setText(QStringLiteral("N3w-pass"));
        dialog.Modify();
        ASSERT_EQ(FBoxes, QStringList{QStringLiteral("当前密码不正确，请重新输入！")});
        EXPECT_EQ(Login(QStringLiteral("customer01"), DemoPassword), 0);

        FBoxes.clear();
        dialog.Current()->setText(DemoPassword);
        dialog.NewPassword()->setText(QStringLiteral("N3w-pass"));
        dialog.Confirm()->setText(QStringLiteral("N3w-pass"));
        dialog.Modify();
        ASSERT_EQ(FBoxes, QStringList{QStringLiteral("密码修改成功！")});
    }
    EXPECT_EQ(Login(QStringLiteral("customer01"), QStringLiteral("N3w-pass")), 0);
    EXPECT_NE(Login(QStringLiteral("customer01"), DemoPassword), 0);
}

TEST_F(UserLoginTest, ResetPasswordLogsInAndABarredUserDoesNot) {
    TfrmOperator window(Crm(QStringLiteral("manager01"), 3, QStringLiteral("0001")),
                        QStringLiteral("Rst-5521"));
    ASSERT_TRUE(window.MoveTo(QStringLiteral("customer02")));
    window.ResetPassword();
    ASSERT_EQ(FBoxes, QStringList{QStringLiteral(
                          "密码已被初始化为 Rst-5521，请重新登录后修改为新的密码！")});
    EXPECT_EQ(Login(QStringLiteral("customer02"), QStringLiteral("Rst-5521")), 0);
    EXPECT_NE(Login(QStringLiteral("customer02"), DemoPassword), 0);

    window.SetLoginAllowed(false);
    EXPECT_NE(Login(QStringLiteral("customer02"), QStringLiteral("Rst-5521")), 0);
    window.SetLoginAllowed(true);
    EXPECT_EQ(Login(QStringLiteral("customer02"), QStringLiteral("Rst-5521")), 0);
}

} // namespace
