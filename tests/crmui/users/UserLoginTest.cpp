// The password dialog and the user window write the database a running
// lumora-server reads: a changed, reset or barred password decides the next
// real login.
#include "../CrmDemoServerFixture.h"
#include "ProbeClient.h"
#include "frmOperator.h"
#include "frmPwdModify.h"

#include <QLineEdit>

namespace {

class UserLoginTest : public TCrmDemoServerTest {
protected:
    // Uses a fresh client for each attempt and lets it go on return, so no earlier session
    // influences the result. Zero means the login succeeded.
    int Login(const QString& userId, const QString& password) {
        TProbeClient client(userId, password);
        return client.Login();
    }
};

TEST_F(UserLoginTest, ChangedPasswordLogsInAndTheOldOneNoLonger) {
    {
        TfrmPwdModify dialog(Crm(QStringLiteral("customer01"), 1, QStringLiteral("0001")));
        // Only the current password is wrong here; the new one and its repeat agree. The refusal
        // must leave the stored password alone, which the login below confirms.
        dialog.Current()->setText(QStringLiteral("not-it"));
        dialog.NewPassword()->setText(QStringLiteral("N3w-pass"));
        dialog.Confirm()->setText(QStringLiteral("N3w-pass"));
        dialog.Modify();
        ASSERT_EQ(FBoxes, QStringList{QStringLiteral("当前密码不正确，请重新输入！")});
        EXPECT_EQ(Login(QStringLiteral("customer01"), DemoPassword), 0);

        // The boxes pile up in FBoxes and the next check compares the whole list, so the refusal
        // has to be removed first.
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
    // The second constructor argument is the password a reset assigns; the same text must appear
    // in the message and open the next login.
    TfrmOperator window(Crm(QStringLiteral("manager01"), 3, QStringLiteral("0001")),
                        QStringLiteral("Rst-5521"));
    ASSERT_TRUE(window.MoveTo(QStringLiteral("customer02")));
    window.ResetPassword();
    ASSERT_EQ(FBoxes, QStringList{QStringLiteral(
                          "密码已被初始化为 Rst-5521，请重新登录后修改为新的密码！")});
    EXPECT_EQ(Login(QStringLiteral("customer02"), QStringLiteral("Rst-5521")), 0);
    EXPECT_NE(Login(QStringLiteral("customer02"), DemoPassword), 0);

    window.SetLoginAllowed(false);
    // The same password was accepted just before, so the refusal can only come from the
    // restriction. Lifting it must bring the login back without another reset.
    EXPECT_NE(Login(QStringLiteral("customer02"), QStringLiteral("Rst-5521")), 0);
    window.SetLoginAllowed(true);
    EXPECT_EQ(Login(QStringLiteral("customer02"), QStringLiteral("Rst-5521")), 0);
}

} // namespace
