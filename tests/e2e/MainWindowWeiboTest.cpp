// The microblog through the real main window against a real lumora-server
// and the OAuth test service: "授权微博" stores the user's own token on the
// server, and "发送微博" posts to both accounts with a picture.

#include "MainWindowServerFixture.h"
#include "OAuthService.h"
#include "WeiboTestKit.h"

#include <LimitedTextEdit.h>
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <ZelAppClient.h>
#include <ZelClient.h>
#include <frmSendWeibo.h>

namespace {

// Where QDesktopServices sends http addresses during the test: the test's
// browser instead of the desktop's.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    TBrowser Browser;
public slots:
    void Open(const QUrl& url) { Browser.Open(url); }
};

class MainWindowWeiboTest : public TMainWindowServerFixture {
protected:
    void SetUp() override {
        TMainWindowServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The service knows the demo database's application and official account.
        QFile users(QString::fromLocal8Bit(qgetenv("LUMORA_SOURCE_DIR")) +
                    QStringLiteral("/server/demo-users.json"));
        ASSERT_TRUE(users.open(QIODevice::ReadOnly));
        const QJsonObject service = QJsonDocument::fromJson(users.readAll())
                                        .object()
                                        .value(QStringLiteral("service"))
                                        .toObject();
        const auto value = [&](const char* key) {
            return service.value(QLatin1String(key)).toString();
        };
        ASSERT_FALSE(value("systemappkey").isEmpty());
        ASSERT_TRUE(FService.Start({QStringLiteral("--key"), value("systemappkey"),
                                    QStringLiteral("--secret"), value("systemappsecret"),
                                    QStringLiteral("--official-token"), value("systemoauth_token"),
                                    QStringLiteral("--official-secret"),
                                    value("systemoauth_token_secret")}));
        QFile ini(PathInfo().ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        const TWeiboSettings s = SettingsFor(FService);
        ini.write(QStringLiteral("[Weibo]\r\nRequestTokenUrl=%1\r\nAuthorizeUrl=%2\r\n"
                                 "AccessTokenUrl=%3\r\nPostUrl=%4\r\nPostWithPictureUrl=%5\r\n"
                                 "WebSiteRoot=http://www.lumora.example/\r\n")
                      .arg(s.RequestTokenUrl, s.AuthorizeUrl, s.AccessTokenUrl, s.PostUrl,
                           s.PostWithPictureUrl)
                      .toUtf8());
        ini.close();
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &FCatcher, "Open");
    }
    void ReleasePeers() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmSendWeibo*>(w))
                delete w;
    }
    static TfrmSendWeibo* PostDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmSendWeibo*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    bool HasBox(const QString& text) const {
        for (const TMessageBoxRequest& r : FBoxes)
            if (r.Text == text)
                return true;
        return false;
    }

    TOAuthService FService;
    TUrlCatcher FCatcher;
};

TEST_F(MainWindowWeiboTest, AuthorizeThenPostToBothAccountsWithAPicture) {
    LogInWindow(QStringLiteral("expert01"));
    QAction* authorize = FMain->MenuAction(QStringLiteral("授权微博"));
    QAction* post = FMain->MenuAction(QStringLiteral("发送微博"));
    ASSERT_TRUE(authorize && post);
    ASSERT_TRUE(authorize->isEnabled());
    ASSERT_TRUE(post->isEnabled());

    authorize->trigger();
    ASSERT_TRUE(WaitUntil([&] { return HasBox(QStringLiteral("恭喜你，授权成功！")); }, LongWait));
    const QString token = FMain->Client().MeInfo.oauth_token;
    ASSERT_FALSE(token.isEmpty());

    post->trigger();
    QPointer<TfrmSendWeibo> dialog = PostDialog();
    ASSERT_TRUE(dialog);
    const QString picture = FDir.filePath(QStringLiteral("k.png"));
    QFile png(picture);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'k'));
    png.close();
    dialog->ContentEdit()->setPlainText(QStringLiteral("沪铜回调到位"));
    dialog->PictureEdit()->setText(picture);
    dialog->PersonalBox()->setChecked(true);
    dialog->OfficialBox()->setChecked(true);
    dialog->SendButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return FService.Posts().size() == 2 && !dialog; }, LongWait));
    const QList<QJsonObject> posts = FService.Posts();
    EXPECT_EQ(posts[0].value(QStringLiteral("token")).toString(), token);
    EXPECT_EQ(
        posts[0].value(QStringLiteral("status")).toString(),
        QStringLiteral("【朗川】http://www.lumora.example/hudong.asp?pid=expert01 沪铜回调到位"));
    EXPECT_EQ(posts[1].value(QStringLiteral("path")).toString(), QStringLiteral("/post_picture"));
    EXPECT_TRUE(HasBox(QStringLiteral("发送微博到个人微博成功！")));
    EXPECT_TRUE(HasBox(QStringLiteral("发送微博到官方微博成功！")));

    // Signing in again at once: frames still queued are dropped with the
    // link, so the token may not have reached the server yet; the program
    // sends it again after the new login answer.
    const auto logins = [&] { return FServer->Log().count(QStringLiteral("expert01) logged in")); };
    const qsizetype before = logins();
    FMain->Client().MeInfo.oauth_token.clear(); // only the new login answer can bring it
    FMain->MenuAction(QStringLiteral("重新登录"))->trigger();
    ASSERT_TRUE(WaitUntil([&] { return logins() > before && FMain->IsLoggedIn(); }, LongWait));
    ASSERT_TRUE(WaitUntil([&] { return FMain->Client().MeInfo.oauth_token == token; }, LongWait));

    // The server keeps it: the next sign-in brings it back by itself.
    ASSERT_TRUE(
        WaitUntil([&] { return FMain->Client().Transport()->PendingSendCount() == 0; }, LongWait));
    FMain->Client().MeInfo.oauth_token.clear();
    FMain->MenuAction(QStringLiteral("重新登录"))->trigger();
    EXPECT_TRUE(WaitUntil([&] { return FMain->Client().MeInfo.oauth_token == token; }, LongWait));
}

} // namespace

#include "MainWindowWeiboTest.moc"
