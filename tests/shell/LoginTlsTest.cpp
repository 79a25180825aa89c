// The login dialog over an encrypted link: a good certificate logs in as
// over plain TCP; a refused one ends the attempt with its message at once.

#include "ShellFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <TlsTestCertificate.h>

namespace {

class TLoginTlsTest : public TShellFixture {
protected:
    void SetUp() override {
        TShellFixture::SetUp();
        if (HasFatalFailure())
            return;
        FServed = TTestCertificate::SelfSigned(FDir.path(), QStringLiteral("served"));
        FOther = TTestCertificate::SelfSigned(FDir.path(), QStringLiteral("other"));
        ASSERT_TRUE(FServed.Ok()) << FServed.Error.toStdString();
        ASSERT_TRUE(FOther.Ok()) << FOther.Error.toStdString();
        FPeer.ServeTls(FServed.Certificate, FServed.Key);
        TMessageBoxService::SetPresenter([this](QWidget* parent, const TMessageBoxRequest& r) {
            FBoxes.append(r);
            FBoxParents.append(parent);
            return FAnswer;
        });
    }

    void Pin(const TTestCertificate& certificate) {
        WriteIni(QStringLiteral("Tls=1\r\nTlsPinnedCertificate=%1\r\n").arg(certificate.CertFile));
    }

    TTestCertificate FServed;
    TTestCertificate FOther;
    QList<QWidget*> FBoxParents;
};

} // namespace

TEST_F(TLoginTlsTest, PinnedCertificateLogsIn) {
    Pin(FServed);
    PressLogin();
    AnswerLogin(0);
    ASSERT_TRUE(WaitUntil([&] { return FMain->LoginDialog() == nullptr; }));
    EXPECT_TRUE(FBoxes.isEmpty());
}

TEST_F(TLoginTlsTest, RefusedCertificateEndsTheAttemptWithItsMessage) {
    Pin(FOther);
    FMain->BeginLogin();
    TfrmLogin* login = FMain->LoginDialog();
    login->AccountEdit()->setText(QStringLiteral("zhang"));
    login->PasswordEdit()->setText(QStringLiteral("pw"));
    login->DoLogin();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }));
    EXPECT_EQ(FBoxes[0].Title, QStringLiteral("提示"));
    EXPECT_EQ(FBoxes[0].Text, QStringLiteral("服务器证书验证失败，连接已断开。"));
    EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(FBoxParents[0], login) << "the box belongs to the waiting dialog";
    // The user may try again at once; the attempt does not count as a
    // wrong password and no timeout box follows.
    EXPECT_TRUE(login->LoginButton()->isEnabled());
    EXPECT_FALSE(login->TimeoutRunning());
    EXPECT_EQ(login->TryTimes(), 0);
    EXPECT_TRUE(FPeer.Frames().isEmpty()) << "the login never left";
    EXPECT_EQ(FBoxes.size(), 1);
}

TEST_F(TLoginTlsTest, RefusedCertificateOnEveryReconnectionShowsOneBox) {
    Pin(FServed);
    LogIn();
    // The boxes are real from here on: the program keeps the open one.
    TMessageBoxService::SetPresenter({});
    const auto openBoxes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() &&
                box->text() == QStringLiteral("服务器证书验证失败，连接已断开。"))
                ++n;
        return n;
    };
    // The server comes back with another certificate; all three automatic
    // attempts are refused for the same reason.
    FPeer.ServeTls(FOther.Certificate, FOther.Key);
    FMain->Reconnect().SetInterval(30);
    FPeer.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return !FMain->ReconnectButton()->isHidden(); }, 8000));
    EXPECT_EQ(openBoxes(), 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->close();
}
