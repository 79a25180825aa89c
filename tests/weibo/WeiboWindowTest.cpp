#include "BrowserOpener.h"
#include "LimitedTextEdit.h"
#include "MessageBoxService.h"
#include "OAuthService.h"
#include "TestSupport.h"
#include "Weibo.h"
#include "WeiboCommands.h"
#include "WeiboTestKit.h"
#include "ZelAppClient.h"
#include "frmSendWeibo.h"
#include "frmWeiboAuthorize.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int Patience = 30000; // a cap for a stuck test, not a speed goal

struct TBox {
    QString Text;
    QMessageBox::Icon Icon;
};

// An expert signed in to a running test service, with the boxes recorded
// instead of shown.
class WeiboWindowTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpWith({}); }

    void SetUpWith(const QStringList& serviceArgs) {
        ASSERT_TRUE(Service.Start(serviceArgs));
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            Boxes.push_back({r.Text, r.Icon});
            return r.Buttons.testFlag(QMessageBox::Yes) ? Answer : QMessageBox::Ok;
        });
        Weibo.SetSettings(SettingsFor(Service));
        Client.MeInfo.UserId = QStringLiteral("expert01");
        Client.MeInfo.UserType = 2;
        Client.MeInfo.NickName = QStringLiteral("王老师");
        Client.systemappkey = QString::fromLatin1(TOAuthService::AppKey);
        Client.systemappsecret = QString::fromLatin1(TOAuthService::AppSecret);
        Client.systemoauth_token = QString::fromLatin1(TOAuthService::OfficialToken);
        Client.systemoauth_token_secret = QString::fromLatin1(TOAuthService::OfficialSecret);
        Commands.SetOpenUrl([this](const QUrl& url) {
            Browser.Open(url);
            return true;
        });
        Commands.ApplyLogin();
    }
    void TearDown() override { TMessageBoxService::SetPresenter({}); }

    QStringList BoxTexts() const {
        QStringList texts;
        for (const TBox& b : Boxes)
            texts << b.Text;
        return texts;
    }

    std::optional<bool> Authorize() {
        std::optional<bool> result;
        Commands.Authorize([&](bool ok) { result = ok; });
        WaitUntil([&] { return result.has_value(); }, Patience);
        return result;
    }

    QPointer<TfrmSendWeibo> OpenDialog() {
        auto* dialog =
            new TfrmSendWeibo(Commands, Client, QStringLiteral("http://www.lumora.example"), &Main);
        dialog->show();
        return dialog;
    }

    // Presses "发送" and waits until the button comes back or the dialog went.
    void SendAndWait(QPointer<TfrmSendWeibo>& dialog) {
        dialog->SendButton()->click();
        WaitUntil([&] { return !dialog || dialog->SendButton()->isEnabled(); }, Patience);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString WritePicture() {
        const QString path = Dir.filePath(QStringLiteral("走势.png"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'p'));
        return path;
    }

    TOAuthService Service;
    TWeibo Weibo;
    TZelAppClient Client;
    QWidget Main;
    TWeiboCommands Commands{Weibo, Client, &Main};
    TBrowser Browser;
    QTemporaryDir Dir;
    std::vector<TBox> Boxes;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
};

TEST_F(WeiboWindowTest, MenuAuthorizationStoresTheTokenAndSaysSo) {
    Commands.AuthorizeFromMenu();
    ASSERT_TRUE(WaitUntil([&] { return !Boxes.empty(); }, Patience));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("恭喜你，授权成功！")});
    EXPECT_EQ(Boxes.front().Icon, QMessageBox::Information);
    EXPECT_FALSE(Client.MeInfo.oauth_token.isEmpty());
    EXPECT_FALSE(Client.MeInfo.oauth_token_secret.isEmpty());
    EXPECT_EQ(Weibo.UserList().value(1),
              Client.MeInfo.oauth_token + u'=' + Client.MeInfo.oauth_token_secret);
    EXPECT_FALSE(Commands.AuthorizeWindow());
}

TEST_F(WeiboWindowTest, TypedCodeWhenNoBrowserOpens) {
    Browser.StopAtCode = true;
    Commands.SetOpenUrl([this](const QUrl& url) {
        Browser.Open(url); // the user copies the address into a browser himself
        return false;
    });
    std::optional<bool> result;
    Commands.Authorize([&](bool ok) { result = ok; });
    ASSERT_TRUE(WaitUntil([&] { return !Browser.Verifier.isEmpty(); }, Patience));
    TfrmWeiboAuthorize* window = Commands.AuthorizeWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(
        window->AuthorizeUrl().toString().startsWith(Service.Url(QStringLiteral("/authorize"))));
    window->CodeEdit()->setText(Browser.Verifier);
    window->CodeButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }, Patience));
    EXPECT_TRUE(*result);
    EXPECT_FALSE(Client.MeInfo.oauth_token.isEmpty());
}

// The desktop hands the page to xdg-open, which may find no browser: the
// window says whether a browser took the page, and where none did the
// address is offered to copy. Copied into a browser, it still authorises.
TEST_F(WeiboWindowTest, WindowSaysWhetherTheBrowserTookThePage) {
    ASSERT_TRUE(Dir.isValid());
    const auto script = [&](const char* name, const char* body) {
        const QString path = Dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray("#!/bin/sh\n") + body + '\n');
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const QString failed = QStringLiteral("无法打开浏览器，请复制下面的授权地址，在浏览器中打开，"
                                          "登录微博并同意授权。");
    const QString opened = QStringLiteral("已在浏览器中打开微博授权页面，请登录微博并同意授权，"
                                          "完成后会自动回到客户端。");
    const struct {
        QString Program;
        QString Hint;
    } rows[] = {
        {script("no-browser", "echo 'xdg-open: no method available' >&2; exit 3"), failed},
        {Dir.filePath(QStringLiteral("missing")), failed},
        {script("browser", "exit 0"), opened},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Program.toStdString());
        Browser.Verifier.clear();
        Commands.SetOpenUrl([&](const QUrl& url, std::function<void(bool)> done) {
            BrowserOpener::Open(url, row.Program, &Main, std::move(done));
        });
        std::optional<bool> result;
        Commands.Authorize([&](bool ok) { result = ok; });
        TfrmWeiboAuthorize* window = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] {
                window = Commands.AuthorizeWindow();
                return window && window->HintText() == row.Hint;
            },
            Patience))
            << (window ? window->HintText().toStdString() : std::string("no window"));
        ASSERT_TRUE(window->AuthorizeUrl().isValid());
        EXPECT_TRUE(window->isVisible());

        // The user copies the address into a browser of his own.
        QGuiApplication::clipboard()->clear();
        window->CopyButton()->click();
        const QUrl copied(QGuiApplication::clipboard()->text());
        EXPECT_EQ(copied, window->AuthorizeUrl());
        Browser.Open(copied);
        ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }, Patience));
        EXPECT_TRUE(*result);
    }
}

TEST_F(WeiboWindowTest, CancelInTheWindowEndsQuietly) {
    Commands.SetOpenUrl([](const QUrl&) { return true; }); // the user never comes back
    std::optional<bool> result;
    Commands.Authorize([&](bool ok) { result = ok; });
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Commands.AuthorizeWindow() &&
                   Commands.AuthorizeWindow()->AuthorizeUrl().isValid();
        },
        Patience));
    Commands.AuthorizeWindow()->CancelButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }, Patience));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Client.MeInfo.oauth_token.isEmpty());
}

TEST_F(WeiboWindowTest, AuthorizationOfAnotherUsersSessionIsDropped) {
    Commands.SetOpenUrl([this](const QUrl& url) {
        // The user signs in as somebody else while the browser is open.
        Client.MeInfo.UserId = QStringLiteral("expert02");
        Commands.ApplyLogin();
        Browser.Open(url);
        return true;
    });
    EXPECT_EQ(Authorize(), std::optional<bool>(false));
    EXPECT_TRUE(Client.MeInfo.oauth_token.isEmpty());
    EXPECT_EQ(Weibo.UserList().size(), 1);
}

class WeiboRefusingServiceTest : public WeiboWindowTest {
protected:
    void SetUp() override { SetUpWith({QStringLiteral("--refuse")}); }
};

TEST_F(WeiboRefusingServiceTest, RefusalShowsTheFailureBox) {
    EXPECT_EQ(Authorize(), std::optional<bool>(false));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("很遗憾，授权不成功！")});
    EXPECT_EQ(Boxes.front().Icon, QMessageBox::Critical);
    EXPECT_TRUE(Client.MeInfo.oauth_token.isEmpty());
}

class WeiboSilentServiceTest : public WeiboWindowTest {
protected:
    void SetUp() override { SetUpWith({QStringLiteral("--hang")}); }
};

TEST_F(WeiboSilentServiceTest, TimeOutFailsWhileTheWindowStaysAlive) {
    TWeiboSettings settings = Weibo.Settings();
    settings.AuthorizeTimeoutMs = 1500;
    Weibo.SetSettings(settings);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    std::optional<bool> result;
    Commands.Authorize([&](bool ok) { result = ok; });
    ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }, Patience));
    EXPECT_FALSE(*result);
    EXPECT_GT(ticks, 5); // the event loop ran all along
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("很遗憾，授权不成功！")});
}

TEST(WeiboServiceDown, AuthorizationFailsWithTheBox) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    std::vector<QString> boxes;
    TMessageBoxService::SetPresenter([&](QWidget*, const TMessageBoxRequest& r) {
        boxes.push_back(r.Text);
        return QMessageBox::Ok;
    });
    TWeibo weibo;
    TWeiboSettings s;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    s.RequestTokenUrl = base + QStringLiteral("/request_token");
    s.AuthorizeUrl = base + QStringLiteral("/authorize");
    s.AccessTokenUrl = base + QStringLiteral("/access_token");
    weibo.SetSettings(s);
    TZelAppClient client;
    QWidget main;
    TWeiboCommands commands(weibo, client, &main);
    std::optional<bool> result;
    commands.Authorize([&](bool ok) { result = ok; });
    ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }, Patience));
    EXPECT_FALSE(*result);
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("很遗憾，授权不成功！")});
    TMessageBoxService::SetPresenter({});
}

TEST_F(WeiboWindowTest, DialogLayoutAndTheAgentWithoutTeachingRights) {
    QPointer<TfrmSendWeibo> dialog = OpenDialog();
    EXPECT_EQ(dialog->size(), QSize(377, 268));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("发送微博"));
    EXPECT_FALSE(dialog->CategoryBox()->isEditable());
    EXPECT_EQ(dialog->CategoryBox()->count(), 6);
    EXPECT_EQ(dialog->ContentEdit()->MaxLength(), 140);
    EXPECT_FALSE(dialog->OfficialBox()->isChecked());
    EXPECT_FALSE(dialog->PersonalBox()->isChecked());
    EXPECT_TRUE(dialog->OfficialBox()->isVisible());
    delete dialog;

    const struct {
        bool ibTeach;
        bool officialShown;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        Client.MeInfo.UserType = 4;
        Client.MeInfo.IBTeach = c.ibTeach;
        QPointer<TfrmSendWeibo> agent = OpenDialog();
        EXPECT_EQ(agent->OfficialBox()->isVisible(), c.officialShown) << c.ibTeach;
        delete agent;
    }
}

TEST_F(WeiboWindowTest, RefusesEmptyTextNoAccountAndTooLongTexts) {
    QPointer<TfrmSendWeibo> dialog = OpenDialog();
    dialog->PersonalBox()->setChecked(true);
    dialog->ContentEdit()->setPlainText(QStringLiteral("  \n "));
    dialog->SendButton()->click();
    dialog->ContentEdit()->setPlainText(QStringLiteral("看多"));
    dialog->PersonalBox()->setChecked(false);
    dialog->SendButton()->click();
    // 140 characters of text fit the box, but not with the tag and the link.
    dialog->OfficialBox()->setChecked(true);
    dialog->CategoryBox()->setCurrentIndex(4);
    dialog->ContentEdit()->setPlainText(QString(130, u'涨'));
    dialog->SendButton()->click();
    ASSERT_EQ(Boxes.size(), 3u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("微博内容不能为空！"));
    EXPECT_EQ(Boxes[1].Text, QStringLiteral("请选择需要发送的微博！"));
    EXPECT_TRUE(Boxes[2].Text.contains(QStringLiteral("140")));
    for (const TBox& b : Boxes)
        EXPECT_EQ(b.Icon, QMessageBox::Critical);
    EXPECT_TRUE(Service.Posts().isEmpty());
    EXPECT_TRUE(dialog && dialog->isVisible());
}

TEST_F(WeiboWindowTest, BothAccountsWithAPictureThenTheDialogCloses) {
    ASSERT_EQ(Authorize(), std::optional<bool>(true));
    Boxes.clear();
    QPointer<TfrmSendWeibo> dialog = OpenDialog();
    dialog->CategoryBox()->setCurrentText(QStringLiteral("专家观点"));
    dialog->ContentEdit()->setPlainText(QStringLiteral(" 螺纹钢看多 "));
    dialog->PictureEdit()->setText(QStringLiteral(" ") + WritePicture());
    dialog->PersonalBox()->setChecked(true);
    dialog->OfficialBox()->setChecked(true);
    SendAndWait(dialog);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(BoxTexts(), QStringList({QStringLiteral("发送微博到个人微博成功！"),
                                       QStringLiteral("发送微博到官方微博成功！")}));
    const QList<QJsonObject> posts = Service.Posts();
    ASSERT_EQ(posts.size(), 2);
    const QString link =
        QStringLiteral("http://www.lumora.example/hudong.asp?pid=expert01 螺纹钢看多");
    EXPECT_EQ(posts[0].value(QStringLiteral("token")).toString(), Client.MeInfo.oauth_token);
    EXPECT_EQ(posts[0].value(QStringLiteral("status")).toString(),
              QStringLiteral("#专家观点#【朗川】") + link);
    EXPECT_EQ(posts[1].value(QStringLiteral("token")).toString(),
              QString::fromLatin1(TOAuthService::OfficialToken));
    EXPECT_EQ(posts[1].value(QStringLiteral("status")).toString(),
              QStringLiteral("#专家观点#【王老师】") + link);
    for (const QJsonObject& p : posts)
        EXPECT_EQ(p.value(QStringLiteral("path")).toString(), QStringLiteral("/post_picture"));
}

TEST_F(WeiboWindowTest, OfficialFailureKeepsTheDialogForARetryOfThatAccountOnly) {
    ASSERT_EQ(Authorize(), std::optional<bool>(true));
    Boxes.clear();
    Client.systemoauth_token = QStringLiteral("revoked"); // the service no longer knows it
    Commands.ApplyLogin();
    QPointer<TfrmSendWeibo> dialog = OpenDialog();
    dialog->ContentEdit()->setPlainText(QStringLiteral("止损"));
    dialog->PictureEdit()->setText(Dir.filePath(QStringLiteral("gone.png"))); // dropped
    dialog->PersonalBox()->setChecked(true);
    dialog->OfficialBox()->setChecked(true);
    SendAndWait(dialog);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(BoxTexts(), QStringList({QStringLiteral("发送微博到个人微博成功！"),
                                       QStringLiteral("发送微博到官方微博失败！")}));
    EXPECT_EQ(Boxes[1].Icon, QMessageBox::Critical);
    EXPECT_FALSE(dialog->PersonalBox()->isChecked());
    EXPECT_TRUE(dialog->OfficialBox()->isChecked());
    ASSERT_EQ(Service.Posts().size(), 1);
    EXPECT_EQ(Service.Posts()[0].value(QStringLiteral("path")).toString(), QStringLiteral("/post"));

    // The official account works again: "发送" posts there only, then closes.
    Client.systemoauth_token = QString::fromLatin1(TOAuthService::OfficialToken);
    Commands.ApplyLogin();
    SendAndWait(dialog);
    EXPECT_FALSE(dialog);
    ASSERT_EQ(Service.Posts().size(), 2);
    EXPECT_EQ(Service.Posts()[1].value(QStringLiteral("token")).toString(),
              QString::fromLatin1(TOAuthService::OfficialToken));
}

TEST_F(WeiboWindowTest, NoPersonalAccountAsksAndNoStillPostsOfficially) {
    Answer = QMessageBox::No;
    Client.MeInfo.UserType = 3;
    QPointer<TfrmSendWeibo> dialog = OpenDialog();
    dialog->CategoryBox()->setCurrentIndex(0);
    dialog->ContentEdit()->setPlainText(QStringLiteral("明日休市"));
    dialog->PersonalBox()->setChecked(true);
    dialog->OfficialBox()->setChecked(true);
    SendAndWait(dialog);
    ASSERT_GE(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Text,
              QStringLiteral("请先登录你的微博进行授权，才可以发送微博！现在就要去授权吗？"));
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(Boxes[1].Text, QStringLiteral("发送微博到官方微博成功！"));
    ASSERT_EQ(Service.Posts().size(), 1);
    // An administrator posts as the service, and without a category no tag.
    EXPECT_EQ(Service.Posts()[0].value(QStringLiteral("status")).toString(),
              QStringLiteral("明日休市"));
    EXPECT_FALSE(dialog);
}

TEST_F(WeiboWindowTest, YesAuthorizesAndThenPostsPersonally) {
    Answer = QMessageBox::Yes;
    QPointer<TfrmSendWeibo> dialog = OpenDialog();
    dialog->ContentEdit()->setPlainText(QStringLiteral("加仓"));
    dialog->PersonalBox()->setChecked(true);
    SendAndWait(dialog);
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(Client.MeInfo.oauth_token.isEmpty());
    ASSERT_EQ(Service.Posts().size(), 1);
    EXPECT_EQ(Service.Posts()[0].value(QStringLiteral("token")).toString(),
              Client.MeInfo.oauth_token);
    EXPECT_EQ(BoxTexts().last(), QStringLiteral("发送微博到个人微博成功！"));
}

TEST_F(WeiboWindowTest, HalfAPersonalPairFailsSilentlyAndTheDialogStays) {
    // Only the token came with the login: no personal entry to post with.
    Client.MeInfo.oauth_token = QStringLiteral("half");
    Commands.ApplyLogin();
    QPointer<TfrmSendWeibo> dialog = OpenDialog();
    dialog->ContentEdit()->setPlainText(QStringLiteral("观望"));
    dialog->PersonalBox()->setChecked(true);
    SendAndWait(dialog);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Service.Posts().isEmpty());
}

} // namespace
