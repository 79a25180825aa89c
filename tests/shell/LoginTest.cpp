#include "ShellFixture.h"

#include <LMOption.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TLoginTest : public TShellFixture {
protected:
    // A new main window like the fixture's: ends recorded, plain panes for
    // the web pages (the browser engine is not under test here).
    void NewMainWindow() {
        FMain = std::make_unique<TfrmMain>();
        FMain->SetEndProgram([this](int code) { FEnded.append(code); });
        FMain->SetPageFactory([](const QString& caption, QWidget* parent) {
            auto* w = new QWidget(parent);
            w->setObjectName(caption);
            return w;
        });
    }
};

TEST_F(TLoginTest, BlankInputsAreRefusedWithoutSending) {
    FMain->BeginLogin();
    TfrmLogin* login = FMain->LoginDialog();
    struct Case {
        const char* account;
        const char* password;
        const char* message;
    } cases[] = {
        {"", "pw", "帐号不能为空！"},
        {"   ", "pw", "帐号不能为空！"},
        {"zhang", "  ", "密码不能为空！"},
    };
    for (const Case& c : cases) {
        FBoxes.clear();
        login->AccountEdit()->setText(QString::fromUtf8(c.account));
        login->PasswordEdit()->setText(QString::fromUtf8(c.password));
        QTest::mouseClick(login->LoginButton(), Qt::LeftButton);
        ASSERT_EQ(FBoxes.size(), 1) << c.account;
        EXPECT_EQ(FBoxes[0].Text, QString::fromUtf8(c.message));
        EXPECT_EQ(FBoxes[0].Title, QStringLiteral("提示"));
        EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Information);
        EXPECT_TRUE(login->LoginButton()->isEnabled());
    }
    QTest::qWait(50);
    EXPECT_FALSE(FPeer.HasClient());
}

TEST_F(TLoginTest, EnterInThePasswordBoxSendsTheTrimmedAccount) {
    FMain->BeginLogin();
    TfrmLogin* login = FMain->LoginDialog();
    login->AccountEdit()->setText(QStringLiteral("  zhang "));
    login->PasswordEdit()->setText(QStringLiteral(" pw "));
    QTest::keyClick(login->PasswordEdit(), Qt::Key_Return);
    ASSERT_TRUE(WaitForSent(10018));
    TJsonDocument doc(Sent().first().Data);
    EXPECT_EQ(doc.Root().S("userid"), QStringLiteral("zhang"));
    EXPECT_EQ(doc.Root().S("userpwd"), QStringLiteral("pw"));
    EXPECT_FALSE(login->AccountEdit()->isEnabled());
    EXPECT_FALSE(login->PasswordEdit()->isEnabled());
    EXPECT_FALSE(login->RememberBox()->isEnabled());
    EXPECT_TRUE(login->TimeoutRunning());
}

TEST_F(TLoginTest, FailedResultsShowTheirMessageAndTheFourthEndsTheProgram) {
    struct Case {
        int errorId;
        const char* message; // empty: no box
    } cases[] = {
        {5, "用户名或密码错误！"},
        {7, ""},
        {1, "该帐号已经登录！"},
        {6, "该账号已被限制登录，请联系您的客户经理！"},
    };
    int round = 0;
    for (const Case& c : cases) {
        ++round;
        FBoxes.clear();
        PressLogin();
        AnswerLogin(c.errorId);
        TfrmLogin* login = FMain->LoginDialog();
        if (round < 4) {
            ASSERT_TRUE(WaitUntil([&] { return login->TryTimes() == round; })) << c.errorId;
            EXPECT_TRUE(login->LoginButton()->isEnabled());
            EXPECT_FALSE(login->TimeoutRunning());
            if (*c.message) {
                ASSERT_EQ(FBoxes.size(), 1);
                EXPECT_EQ(FBoxes[0].Text, QString::fromUtf8(c.message));
                EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Critical);
                EXPECT_EQ(FBoxes[0].Title, QStringLiteral("提示"));
            } else {
                EXPECT_TRUE(FBoxes.isEmpty());
            }
            EXPECT_TRUE(FEnded.isEmpty());
        } else {
            ASSERT_TRUE(WaitUntil([&] { return !FEnded.isEmpty(); }));
            ASSERT_EQ(FBoxes.size(), 2);
            EXPECT_EQ(FBoxes[0].Text, QString::fromUtf8(c.message));
            EXPECT_EQ(FBoxes[1].Text,
                      QStringLiteral("你密码错误的次数超过了三次，系统将自动退出！"));
            EXPECT_EQ(FBoxes[1].Icon, QMessageBox::Critical);
        }
    }
    EXPECT_FALSE(FMain->IsLoggedIn());
}

TEST_F(TLoginTest, ClientTooOldStartsTheUpdaterWithForceupdate) {
    WriteIni(
        QStringLiteral("[Client]\r\nHomePage=http://home.example\r\nUpdaterProgram=MyUpdate\r\n"));
    PressLogin();
    AnswerLogin(4);
    ASSERT_TRUE(WaitUntil([&] { return !FStarted.isEmpty(); }));
    EXPECT_EQ(FStarted, QStringList{QStringLiteral("MyUpdate Forceupdate")});
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_TRUE(FBoxes[0].Text.contains(QStringLiteral(" http://home.example ")));
    EXPECT_EQ(FMain->LoginDialog()->TryTimes(), 1);
}

TEST_F(TLoginTest, NoAnswerTimesOutWithoutCountingAnAttempt) {
    FMain->BeginLogin();
    FMain->LoginDialog()->SetTimeoutTickMs(5);
    PressLogin();
    TfrmLogin* login = FMain->LoginDialog();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }));
    EXPECT_EQ(FBoxes[0].Text, QStringLiteral("登录超时，请重试！"));
    EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(login->LoginButton()->isEnabled());
    EXPECT_FALSE(login->TimeoutRunning());
    EXPECT_EQ(login->TryTimes(), 0);
    EXPECT_TRUE(WaitUntil([&] { return !FPeer.HasClient(); }));
}

TEST_F(TLoginTest, ClosingOrCancellingWithoutLoginEndsTheProgram) {
    for (bool viaCancel : {true, false}) {
        FEnded.clear();
        NewMainWindow();
        FMain->BeginLogin();
        if (viaCancel)
            QTest::mouseClick(FMain->LoginDialog()->CancelButton(), Qt::LeftButton);
        else
            FMain->LoginDialog()->close();
        EXPECT_EQ(FEnded, QList<int>{0}) << viaCancel;
        EXPECT_FALSE(FMain->isVisible());
    }
}

TEST_F(TLoginTest, RememberedAccountIsWrittenOnlyWhenChecked) {
    {
        TLMOption option;
        option.SetUser(QStringLiteral("earlier"));
    }
    FMain->BeginLogin();
    EXPECT_EQ(FMain->LoginDialog()->AccountEdit()->text(), QStringLiteral("earlier"));
    FMain->LoginDialog()->RememberBox()->setChecked(false);
    LogIn();
    EXPECT_EQ(TLMOption().User(), QStringLiteral("earlier"));

    NewMainWindow();
    FMain->BeginLogin();
    PressLogin(QStringLiteral(" zhang "));
    AnswerLogin(0);
    ASSERT_TRUE(WaitUntil([&] { return FMain->IsLoggedIn(); }));
    EXPECT_EQ(TLMOption().User(), QStringLiteral("zhang"));
    EXPECT_EQ(FMain->LoginDialog(), nullptr);
}

// The dialog's parts as a user sees them: the title near the banner, the
// buttons clear of the bottom edge and close to the inputs, no empty band.
TEST_F(TLoginTest, LayoutKeepsTheButtonsOffTheBottomEdgeAndNearTheInputs) {
    FMain->BeginLogin();
    TfrmLogin* login = FMain->LoginDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login));
    EXPECT_EQ(login->size(), QSize(400, 313));
    auto rectIn = [login](QWidget* w) { return QRect(w->mapTo(login, QPoint(0, 0)), w->size()); };
    const QRect password = rectIn(login->PasswordEdit());
    const QRect account = rectIn(login->AccountEdit());
    for (QPushButton* button : {login->LoginButton(), login->CancelButton()}) {
        const QRect b = rectIn(button);
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(login->height() - b.bottom(), 16);
        EXPECT_LE(login->height() - b.bottom(), 40);
        EXPECT_GT(b.top(), password.bottom());
        EXPECT_LE(b.top() - password.bottom(), 40);
    }
    EXPECT_GT(account.top(), 104); // below the banner
    EXPECT_LT(account.bottom(), password.top());
}

TEST_F(TLoginTest, PasswordShowsAsterisks) {
    FMain->BeginLogin();
    QLineEdit* password = FMain->LoginDialog()->PasswordEdit();
    password->setText(QStringLiteral("密码ab1"));
    EXPECT_EQ(password->displayText(), QStringLiteral("*****"));
    EXPECT_EQ(password->text(), QStringLiteral("密码ab1"));
}

// After a refused or timed-out login the password box has the keyboard
// focus with its text selected, so typing replaces it and Enter logs in.
TEST_F(TLoginTest, FocusReturnsToThePasswordWithItsTextSelected) {
    struct Case {
        const char* name;
        int errorId; // -1: no answer, the timeout
    } cases[] = {{"wrong password", 5}, {"no message", 7}, {"timeout", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMainWindow();
        FMain->BeginLogin();
        TfrmLogin* login = FMain->LoginDialog();
        login->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(login));
        if (c.errorId < 0)
            login->SetTimeoutTickMs(5);
        PressLogin(QStringLiteral("zhang"), QStringLiteral("secret"));
        if (c.errorId >= 0)
            AnswerLogin(c.errorId);
        ASSERT_TRUE(WaitUntil([&] { return login->LoginButton()->isEnabled(); }));
        EXPECT_EQ(login->TryTimes(), c.errorId >= 0 ? 1 : 0);
        EXPECT_EQ(QApplication::focusWidget(), login->PasswordEdit());
        EXPECT_EQ(login->PasswordEdit()->selectedText(), QStringLiteral("secret"));
        // Typing replaces the password; Enter sends the login again.
        FPeer.Clear();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("again"));
        EXPECT_EQ(login->PasswordEdit()->text(), QStringLiteral("again"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(WaitForSent(10018));
        EXPECT_EQ(TJsonDocument(Sent().last().Data).Root().S("userpwd"), QStringLiteral("again"));
    }
}

TEST_F(TLoginTest, EnterInTheAccountBoxGoesOnToThePassword) {
    FMain->BeginLogin();
    TfrmLogin* login = FMain->LoginDialog();
    login->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(login));
    login->AccountEdit()->setFocus();
    login->AccountEdit()->setText(QStringLiteral("zhang"));
    login->PasswordEdit()->setText(QStringLiteral("old"));
    QTest::keyClick(login->AccountEdit(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), login->PasswordEdit());
    EXPECT_EQ(login->PasswordEdit()->selectedText(), QStringLiteral("old"));
    QTest::qWait(30);
    EXPECT_FALSE(FPeer.HasClient()); // nothing sent yet
}
