/*
 * Exercises TWeibo's account list, settings, authorization and posting, mostly against a local
 * OAuth service process, and checks the WeiboTexts helpers as plain functions. Authorize and Post
 * turn callback-style calls into a std::optional<bool>, which is empty when the call was refused
 * or no outcome came in time and otherwise holds the reported result. The WeiboServiceTest fixture
 * supplies a running service and a TWeibo with matching keys and the official account at entry 0.
 * Tests that need a personal account at entry 1 must authorize first. Several posting tests check
 * both the callback's value and the service's own record.
 */
#include "Weibo.h"

#include "IniFile.h"
#include "OAuthService.h"
#include "TestSupport.h"
#include "WeiboTestKit.h"
#include "WeiboTexts.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int Patience = 30000; // a cap for a stuck test, not a speed goal

// Runs one authorisation and waits for its outcome.
std::optional<bool> Authorize(TWeibo& weibo, TBrowser& browser) {
    std::optional<bool> result;
    if (!weibo.Authorization(browser.Callable(), [&](bool ok) { result = ok; }))
        return std::nullopt;
    // The wait's own result is dropped because a time-out leaves the optional empty, and that
    // matches neither true nor false in the callers' comparisons.
    WaitUntil([&] { return result.has_value(); }, Patience);
    return result;
}

// Selects the sending call in Post: Official goes through SendToOfficial, Personal through
// SendToTeacher.
enum class TAccountKind { Official, Personal };

// Sends one post and waits for its outcome. An empty result with no delay means the call was
// refused; false means the post was started and then failed.
std::optional<bool> Post(TWeibo& weibo, TAccountKind kind, const QString& text,
                         const QString& picture) {
    std::optional<bool> result;
    auto done = [&](bool ok) { result = ok; };
    const bool started = kind == TAccountKind::Official ? weibo.SendToOfficial(text, picture, done)
                                                        : weibo.SendToTeacher(text, picture, done);
    // A refused call does not run done, so waiting here would only use up the whole of Patience.
    if (!started)
        return std::nullopt;
    WaitUntil([&] { return result.has_value(); }, Patience);
    return result;
}

// gtest builds a new fixture for each test, so accounts, settings and the service's record do not
// carry over from one test to the next. Members are destroyed in reverse order of declaration, so
// Weibo goes away before the service it talks to.
class WeiboServiceTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs against a service that
    // did not start. The keys and the official pair are the same constants that Start passes to
    // the service, which is what lets signed posts be accepted.
    void SetUp() override {
        ASSERT_TRUE(Service.Start());
        Weibo.SetAppKey(QString::fromLatin1(TOAuthService::AppKey));
        Weibo.SetAppSecret(QString::fromLatin1(TOAuthService::AppSecret));
        Weibo.SetSettings(SettingsFor(Service));
        Weibo.AddUser(QString::fromLatin1(TOAuthService::OfficialToken),
                      QString::fromLatin1(TOAuthService::OfficialSecret));
    }

    // The file name holds Chinese characters and a space on purpose: a later test expects the
    // service to record exactly this name.
    QString WritePicture() {
        const QString path = Dir.filePath(QStringLiteral("行情 chart.png"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(PictureBytes);
        return path;
    }

    // Eight signature bytes and 5000 filler bytes, 5008 in all. The length 8 is passed explicitly,
    // and the content need not decode as an image because the tests compare only its SHA-1.
    const QByteArray PictureBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\x7f');
    TOAuthService Service;
    TWeibo Weibo;
    TBrowser Browser;
    QTemporaryDir Dir;
};

} // namespace

// AddUser appends, while SetPersonal writes entry 1. After o and p are added, setting p2 must
// therefore give o=os and p2=ps2, not three entries.
TEST(WeiboAccounts, ListKeepsOfficialFirstAndReplacesPersonal) {
    TWeibo weibo;
    weibo.AddUser(QStringLiteral("o"), QStringLiteral("os"));
    weibo.AddUser(QStringLiteral("p"), QStringLiteral("ps"));
    weibo.SetPersonal(QStringLiteral("p2"), QStringLiteral("ps2"));
    EXPECT_EQ(weibo.UserList(), (QStringList{QStringLiteral("o=os"), QStringLiteral("p2=ps2")}));

    weibo.ClearUser();
    EXPECT_TRUE(weibo.UserList().isEmpty());
    weibo.SetPersonal(QStringLiteral("p"), QStringLiteral("ps"));
    // Entry 1 is the personal account even when no official one is known.
    ASSERT_EQ(weibo.UserList().size(), 2);
    EXPECT_EQ(weibo.UserList().at(1), QStringLiteral("p=ps"));
}

// A missing account is reported by the false return alone. The official post needs entry 0 and the
// teacher post needs entry 1, so with only o in the list the second call is still refused.
TEST(WeiboAccounts, PostWithoutTheEntryIsRefusedSilently) {
    TWeibo weibo;
    bool called = false;
    EXPECT_FALSE(
        weibo.SendToOfficial(QStringLiteral("x"), QString(), [&](bool) { called = true; }));
    weibo.AddUser(QStringLiteral("o"), QStringLiteral("os"));
    EXPECT_FALSE(weibo.SendToTeacher(QStringLiteral("x"), QString(), [&](bool) { called = true; }));
    // Gives a callback queued on the event loop its chance to run, otherwise the check below could
    // pass too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(WeiboSettings, ReadFromTheOptionFile) {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("LMOption.ini")));
    // Nothing configured: nothing to talk to.
    TWeiboSettings empty = TWeiboSettings::Load(ini);
    EXPECT_FALSE(empty.CanAuthorize());
    EXPECT_TRUE(empty.PostUrl.isEmpty());
    EXPECT_TRUE(empty.WebSiteRoot.isEmpty());

    // Three values are untidy on purpose. AuthorizeUrl has spaces around it and must come back
    // trimmed, WebSiteRoot ends in two slashes and must lose both, and the negative
    // AuthorizeTimeoutMs must give way to the default.
    ASSERT_TRUE(
        ini.WriteStrings(QStringLiteral("Weibo"),
                         {{QStringLiteral("RequestTokenUrl"), QStringLiteral("http://h/rt")},
                          {QStringLiteral("AuthorizeUrl"), QStringLiteral(" https://h/a ")},
                          {QStringLiteral("AccessTokenUrl"), QStringLiteral("http://h/at")},
                          {QStringLiteral("PostUrl"), QStringLiteral("http://h/p")},
                          {QStringLiteral("PostWithPictureUrl"), QStringLiteral("http://h/pp")},
                          {QStringLiteral("WebSiteRoot"), QStringLiteral("http://www.h.cn//")},
                          {QStringLiteral("RequestTimeoutMs"), QStringLiteral("1500")},
                          {QStringLiteral("AuthorizeTimeoutMs"), QStringLiteral("-4")}}));
    TWeiboSettings s = TWeiboSettings::Load(ini);
    EXPECT_TRUE(s.CanAuthorize());
    EXPECT_EQ(s.AuthorizeUrl, QStringLiteral("https://h/a"));
    EXPECT_EQ(s.PostWithPictureUrl, QStringLiteral("http://h/pp"));
    EXPECT_EQ(s.WebSiteRoot, QStringLiteral("http://www.h.cn"));
    EXPECT_EQ(s.RequestTimeoutMs, 1500);
    EXPECT_EQ(s.AuthorizeTimeoutMs, TWeiboSettings().AuthorizeTimeoutMs); // nonsense ignored
}

TEST(WeiboSettings, OnlyWebAddressesCount) {
    const struct {
        const char* text;
        bool web;
    } cases[] = {
        {"http://127.0.0.1:8080/x", true},
        {"https://example.invalid/a?b=c", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://host/x", false},
        {"http://", false},
        {"not a url", false},
    };
    // The text is streamed into the message so that a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(TWeiboSettings::IsWebUrl(QString::fromLatin1(c.text)), c.web) << c.text;
}

// Authorization returns true even though no address is set: the flow counts as started and its
// failure arrives through the callback. A refused start, by contrast, returns false.
TEST(WeiboAuthorizationTest, UnsetAddressesFailWithoutOpeningABrowser) {
    TWeibo weibo;
    bool browserOpened = false;
    std::optional<bool> result;
    ASSERT_TRUE(weibo.Authorization([&](const QUrl&) { browserOpened = true; },
                                    [&](bool ok) { result = ok; }));
    EXPECT_FALSE(result.has_value()); // reported from the event loop, not inside the call
    ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }, Patience));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(browserOpened);
}

TEST_F(WeiboServiceTest, AuthorizeDeliversTheTokenAndReauthorizingReplacesIt) {
    QStringList announced;
    // The pair is joined as token=secret, the form UserList uses, so an announcement can be
    // compared directly with entry 1.
    QObject::connect(&Weibo, &TWeibo::Authorized, [&](const QString& token, const QString& secret) {
        announced << token + u'=' + secret;
    });
    ASSERT_EQ(Authorize(Weibo, Browser), std::optional<bool>(true));
    ASSERT_EQ(Weibo.UserList().size(), 2);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(Weibo.UserList().at(1), announced.at(0));
    // Section 0 is the part before the first equals sign, which is the token.
    const QString firstToken = announced.at(0).section(u'=', 0, 0);

    ASSERT_EQ(Authorize(Weibo, Browser), std::optional<bool>(true));
    ASSERT_EQ(announced.size(), 2);
    EXPECT_NE(announced.at(1), announced.at(0));
    // The official secret contains an equals sign itself, so this entry can only be split
    // correctly at the first one. The size of two also shows that the second run replaced the
    // personal account instead of adding a third entry.
    EXPECT_EQ(Weibo.UserList(),
              (QStringList{QStringLiteral("official-token=official=secret"), announced.at(1)}));

    // The very next personal post goes out with the new token, and the
    // service (which checks its signature with the new secret) takes it.
    EXPECT_EQ(Post(Weibo, TAccountKind::Personal, QStringLiteral("hello"), QString()),
              std::optional<bool>(true));
    const QList<QJsonObject> posts = Service.Posts();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.at(0).value(QStringLiteral("token")).toString(),
              announced.at(1).section(u'=', 0, 0));
    EXPECT_NE(posts.at(0).value(QStringLiteral("token")).toString(), firstToken);
}

TEST_F(WeiboServiceTest, SecondAuthorizationWhileOneRunsIsRefused) {
    std::optional<bool> first;
    // This browser callback ignores the address it is given, so nobody approves the request and
    // the flow stays open until it is cancelled.
    ASSERT_TRUE(Weibo.Authorization([](const QUrl&) {}, [&](bool ok) { first = ok; }));
    EXPECT_FALSE(Weibo.Authorization(Browser.Callable(), [](bool) {}));
    // Cancelling reports false to the first callback. The Authorize call at the end then shows
    // that the same object can start a fresh flow.
    Weibo.CancelAuthorization();
    ASSERT_TRUE(WaitUntil([&] { return first.has_value(); }, Patience));
    EXPECT_FALSE(*first);
    EXPECT_EQ(Authorize(Weibo, Browser), std::optional<bool>(true));
}

// Whatever the cause, a failed authorization must report false, emit no Authorized signal and
// leave the account list as it was.
TEST(WeiboAuthorizationFailures, RefusedDownAndSilentServicesFail) {
    for (const char* mode : {"refuse", "down", "hang"}) {
        SCOPED_TRACE(mode);
        TOAuthService service;
        TWeiboSettings settings;
        if (QByteArray(mode) == "down") {
            // A port that was free a moment ago and has nobody listening.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
            // The port has to be read before the close, because serverPort returns 0 once the
            // server no longer listens.
            const QString base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
            probe.close();
            settings.RequestTokenUrl = base + QStringLiteral("/request_token");
            settings.AuthorizeUrl = base + QStringLiteral("/authorize");
            settings.AccessTokenUrl = base + QStringLiteral("/access_token");
        } else {
            // The mode doubles as the service's switch, so "hang" becomes "--hang". In the "down"
            // case the service is never started.
            ASSERT_TRUE(service.Start({QStringLiteral("--") + QString::fromLatin1(mode)}));
            settings = SettingsFor(service);
        }
        // Only the silent service may be caught by the time-out; the others
        // must be noticed as they happen.
        if (QByteArray(mode) == "hang")
            settings.AuthorizeTimeoutMs = 500;
        TWeibo weibo;
        weibo.SetAppKey(QString::fromLatin1(TOAuthService::AppKey));
        weibo.SetAppSecret(QString::fromLatin1(TOAuthService::AppSecret));
        weibo.SetSettings(settings);
        // With one known entry in place, the final comparison can show that the failed flow
        // neither removed nor added an account.
        weibo.AddUser(QStringLiteral("o"), QStringLiteral("os"));
        bool announced = false;
        QObject::connect(&weibo, &TWeibo::Authorized, [&] { announced = true; });

        TBrowser browser;
        std::optional<bool> result;
        ASSERT_TRUE(weibo.Authorization(browser.Callable(), [&](bool ok) { result = ok; }));
        // The caller's thread keeps serving events while the service is
        // asked: a timer posted now fires before the outcome arrives.
        bool eventServed = false;
        // The flag is set only while result is still empty, so a timer that fires after the
        // outcome does not count as an event served in the meantime.
        QTimer::singleShot(0, [&] { eventServed = eventServed || !result.has_value(); });
        ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }, Patience));
        EXPECT_TRUE(eventServed);
        EXPECT_FALSE(*result);
        EXPECT_FALSE(announced);
        EXPECT_EQ(weibo.UserList(), QStringList{QStringLiteral("o=os")});
    }
}

// The forged callback must end the flow with false rather than leave it waiting, and the list must
// keep just the official entry. Authorizing again with ForgeToken off shows that the failed flow
// does not block a new one.
TEST_F(WeiboServiceTest, CallbackForAnotherRequestTokenEndsTheFlow) {
    Browser.ForgeToken = true;
    EXPECT_EQ(Authorize(Weibo, Browser), std::optional<bool>(false));
    EXPECT_EQ(Weibo.UserList().size(), 1);
    Browser.ForgeToken = false;
    EXPECT_EQ(Authorize(Weibo, Browser), std::optional<bool>(true));
}

TEST_F(WeiboServiceTest, PostsReachBothAccountsWithAndWithoutPicture) {
    ASSERT_EQ(Authorize(Weibo, Browser), std::optional<bool>(true));
    const QString personalToken = Weibo.UserList().at(1).section(u'=', 0, 0);
    const QString picture = WritePicture();
    // The service's record holds a hash of the picture, so the expected value is computed from the
    // same bytes that WritePicture writes.
    const QString sha1 = QString::fromLatin1(
        QCryptographicHash::hash(PictureBytes, QCryptographicHash::Sha1).toHex());
    // Reserved characters and Chinese text must reach the service whole.
    const QString text = QStringLiteral("#专家观点#【朗川】a&b=c+d %41 ?#x");
    // pictureSent says which address must be used. A path with spaces around it still finds its
    // file, while an empty path, a missing file or a folder falls back to a plain text post that
    // must still succeed.
    const struct {
        TAccountKind kind;
        QString picture;
        bool pictureSent;
    } cases[] = {
        {TAccountKind::Official, QString(), false},
        {TAccountKind::Official, picture, true},
        {TAccountKind::Personal, QString(), false},
        {TAccountKind::Personal, QStringLiteral("  ") + picture + QStringLiteral(" "), true},
        {TAccountKind::Personal, Dir.filePath(QStringLiteral("missing.png")), false},
        {TAccountKind::Official, Dir.path(), false}, // a folder is no picture
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        ASSERT_EQ(Post(Weibo, c.kind, text, c.picture), std::optional<bool>(true));
        const QList<QJsonObject> posts = Service.Posts();
        ASSERT_EQ(posts.size(), n + 1);
        // The cases share one service, so its record grows by one post per pass. In the first pass
        // n is 0, the record must hold one post, entry 0 is checked, and n becomes 1 for the next
        // case. The size check above keeps the index in range.
        const QJsonObject post = posts.at(n++);
        EXPECT_EQ(post.value(QStringLiteral("token")).toString(),
                  c.kind == TAccountKind::Official ? QStringLiteral("official-token")
                                                   : personalToken);
        EXPECT_EQ(post.value(QStringLiteral("status")).toString(), text);
        EXPECT_EQ(post.value(QStringLiteral("path")).toString(),
                  c.pictureSent ? QStringLiteral("/post_picture") : QStringLiteral("/post"));
        if (c.pictureSent) {
            EXPECT_EQ(post.value(QStringLiteral("picture_sha1")).toString(), sha1);
            EXPECT_EQ(post.value(QStringLiteral("picture_name")).toString(),
                      QStringLiteral("行情 chart.png"));
        }
    }
}

// Each wrong credential is tried with and without a picture, because the two kinds of post go to
// different addresses and both must check the signature.
TEST_F(WeiboServiceTest, PostsTheServiceRefusesAreFailures) {
    const QString picture = WritePicture();
    for (const QString& image : {QString(), picture}) {
        SCOPED_TRACE(image.toStdString());
        // Separate objects carry the wrong credentials, so the fixture's Weibo keeps the right
        // ones for the last part of the test.
        TWeibo wrongSecret;
        wrongSecret.SetAppKey(QString::fromLatin1(TOAuthService::AppKey));
        wrongSecret.SetAppSecret(QStringLiteral("not-the-secret"));
        wrongSecret.SetSettings(Weibo.Settings());
        wrongSecret.AddUser(QString::fromLatin1(TOAuthService::OfficialToken),
                            QString::fromLatin1(TOAuthService::OfficialSecret));
        EXPECT_EQ(Post(wrongSecret, TAccountKind::Official, QStringLiteral("x"), image),
                  std::optional<bool>(false));

        // Only the token secret is wrong here. "official" is OfficialSecret cut off at its equals
        // sign, so the refusal shows that the part after that sign counts too.
        TWeibo wrongTokenSecret;
        wrongTokenSecret.SetAppKey(QString::fromLatin1(TOAuthService::AppKey));
        wrongTokenSecret.SetAppSecret(QString::fromLatin1(TOAuthService::AppSecret));
        wrongTokenSecret.SetSettings(Weibo.Settings());
        wrongTokenSecret.AddUser(QString::fromLatin1(TOAuthService::OfficialToken),
                                 QStringLiteral("official"));
        EXPECT_EQ(Post(wrongTokenSecret, TAccountKind::Official, QStringLiteral("x"), image),
                  std::optional<bool>(false));
    }
    // The record holds accepted posts only, so the four refusals above must leave it empty.
    EXPECT_TRUE(Service.Posts().isEmpty());

    // An address left unset fails the post instead of sending it elsewhere.
    TWeiboSettings noPictureAddress = Weibo.Settings();
    noPictureAddress.PostWithPictureUrl.clear();
    Weibo.SetSettings(noPictureAddress);
    // PostUrl is still set, so a fallback to the plain address would succeed and show up in the
    // record.
    EXPECT_EQ(Post(Weibo, TAccountKind::Official, QStringLiteral("x"), picture),
              std::optional<bool>(false));
    EXPECT_TRUE(Service.Posts().isEmpty());
}

// The first post is ended by a short time-out. The second runs with the default time-out, so that
// CancelPosts and not the clock is what ends it.
TEST(WeiboPostTimeout, SilentServiceFailsThePostAndCancelEndsIt) {
    TOAuthService service;
    ASSERT_TRUE(service.Start({QStringLiteral("--hang")}));
    TWeiboSettings settings = SettingsFor(service);
    settings.RequestTimeoutMs = 300;
    TWeibo weibo;
    weibo.SetSettings(settings);
    weibo.AddUser(QStringLiteral("o"), QStringLiteral("os"));
    EXPECT_EQ(Post(weibo, TAccountKind::Official, QStringLiteral("x"), QString()),
              std::optional<bool>(false));

    // The default is taken from a fresh TWeiboSettings, which keeps the number out of the test.
    settings.RequestTimeoutMs = TWeiboSettings().RequestTimeoutMs;
    weibo.SetSettings(settings);
    std::optional<bool> result;
    ASSERT_TRUE(
        weibo.SendToOfficial(QStringLiteral("x"), QString(), [&](bool ok) { result = ok; }));
    // One round of events lets an outcome that comes too early show itself before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(result.has_value());
    weibo.CancelPosts();
    // Checked without waiting: CancelPosts must deliver the false outcome before it returns.
    // Moving that callback to the event loop would break this line.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
}

namespace {

// Guards LogLines, because Qt calls the message handler on whichever thread logs.
QMutex LogMutex;
QStringList LogLines;
// The handler that was active before CaptureLog. It still receives each message, and it is put
// back when the capture ends.
QtMessageHandler PreviousHandler = nullptr;

// Stores category and text together, so a secret that shows up in either one is found. The inner
// scope releases the lock before the message is forwarded, so other logging threads need not wait
// for the previous handler.
void CaptureLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        QMutexLocker lock(&LogMutex);
        LogLines << QString::fromLatin1(context.category ? context.category : "") + u' ' + text;
    }
    if (PreviousHandler)
        PreviousHandler(type, context, text);
}

} // namespace

TEST_F(WeiboServiceTest, NoTokenSecretOrVerifierReachesTheLog) {
    // Every message category on, so nothing hides behind a disabled debug level.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    PreviousHandler = qInstallMessageHandler(CaptureLog);
    // These values are known before the run. The personal token, its secret and the verifier come
    // into being during authorization and are added after it.
    QStringList secrets{QString::fromLatin1(TOAuthService::AppSecret),
                        QString::fromLatin1(TOAuthService::OfficialToken),
                        QString::fromLatin1(TOAuthService::OfficialSecret)};
    // Outcomes are stored and not asserted while the capture is active. A failing ASSERT leaves
    // the test at once, which would keep CaptureLog and the debug rule in force for the tests that
    // follow.
    const std::optional<bool> authorized = Authorize(Weibo, Browser);
    const std::optional<bool> sent =
        Post(Weibo, TAccountKind::Personal, QStringLiteral("x"), WritePicture());
    const std::optional<bool> official =
        Post(Weibo, TAccountKind::Official, QStringLiteral("y"), {});
    // A refused post and a flow ended half-way log too, if anything does.
    TWeiboSettings broken = Weibo.Settings();
    // The service is expected to turn down this path, which gives the log a failed post to cover
    // as well.
    broken.PostUrl = Service.Url(QStringLiteral("/nowhere"));
    Weibo.SetSettings(broken);
    const std::optional<bool> refused =
        Post(Weibo, TAccountKind::Official, QStringLiteral("z"), {});
    // The handler and the filter rules apply to the whole process, so both are reset before the
    // first check that can end the test.
    qInstallMessageHandler(PreviousHandler);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_EQ(authorized, std::optional<bool>(true));
    EXPECT_EQ(sent, std::optional<bool>(true));
    EXPECT_EQ(official, std::optional<bool>(true));
    EXPECT_EQ(refused, std::optional<bool>(false));
    // Relies on the ASSERT above: without a successful authorization there would be no entry 1 to
    // read.
    const QString personal = Weibo.UserList().at(1);
    // section with only a start index runs to the end of the string, so a secret that contains an
    // equals sign is kept whole.
    secrets << personal.section(u'=', 0, 0) << personal.section(u'=', 1);
    // Every string contains the empty string, so an empty verifier would make each log line look
    // like a leak.
    ASSERT_FALSE(Browser.Verifier.isEmpty());
    secrets << Browser.Verifier;
    QMutexLocker lock(&LogMutex);
    for (const QString& line : LogLines)
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

// Body puts an address before the text for types 2 and 4, with pid= for 2 and id= for 4, and none
// for 1, 3 and 99. The personal text has the same signature in each case. The official text is
// signed with the name passed in for types 1, 2 and 4, and has no signature for 3 and 99.
TEST(WeiboTexts, BodyTagAndSignatureByUserType) {
    const QString root = QStringLiteral("http://www.lumora.example");
    const struct {
        int userType;
        QString category;
        QString personal;
        QString official;
    } cases[] = {
        {2, QStringLiteral("专家观点"),
         QStringLiteral("#专家观点#【朗川】http://www.lumora.example/hudong.asp?pid=u7 看多"),
         QStringLiteral("#专家观点#【小王】http://www.lumora.example/hudong.asp?pid=u7 看多")},
        {4, QString(), QStringLiteral("【朗川】http://www.lumora.example/hudong.asp?id=u7 看多"),
         QStringLiteral("【小王】http://www.lumora.example/hudong.asp?id=u7 看多")},
        {3, QStringLiteral("每日行情"), QStringLiteral("#每日行情#【朗川】看多"),
         QStringLiteral("#每日行情#看多")},
        {99, QString(), QStringLiteral("【朗川】看多"), QStringLiteral("看多")},
        {1, QStringLiteral("盘中寄语"), QStringLiteral("#盘中寄语#【朗川】看多"),
         QStringLiteral("#盘中寄语#【小王】看多")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userType);
        // The text goes in with a leading space and a trailing newline, and neither may appear in
        // the results. One body serves both the personal and the official text.
        const QString body =
            WeiboTexts::Body(c.userType, root, QStringLiteral("u7"), QStringLiteral(" 看多\n"));
        // An empty category must give an empty tag: the cases for types 4 and 99 expect no leading
        // pair of hash signs.
        const QString tag = WeiboTexts::Tag(c.category);
        EXPECT_EQ(WeiboTexts::PersonalText(tag, body), c.personal);
        EXPECT_EQ(WeiboTexts::OfficialText(c.userType, QStringLiteral("小王"), tag, body),
                  c.official);
    }
    // No web site configured: no half address in front of the text.
    EXPECT_EQ(WeiboTexts::Body(2, QString(), QStringLiteral("u7"), QStringLiteral("看多")),
              QStringLiteral("看多"));
    // The list starts with the empty category, the choice that gives a post without a tag.
    EXPECT_EQ(WeiboTexts::Categories().first(), QString());
    EXPECT_EQ(WeiboTexts::Categories().size(), 6);
}

// A character such as U+1F600 takes two UTF-16 units, so the two in the second check have a
// QString size of 4 but must count as 2. The limit of 140 is inclusive: 140 fits and 141 does not.
TEST(WeiboTexts, LengthCountsCharactersNotUnits) {
    EXPECT_EQ(WeiboTexts::Length(QStringLiteral("行情")), 2);
    EXPECT_EQ(WeiboTexts::Length(QString::fromUcs4(U"\U0001F600\U0001F600")), 2);
    EXPECT_TRUE(WeiboTexts::Fits(QString(140, u'字')));
    EXPECT_FALSE(WeiboTexts::Fits(QString(141, u'字')));
    // 140 of these characters fill 280 units and must still fit.
    EXPECT_TRUE(WeiboTexts::Fits(QString::fromUcs4(std::u32string(140, U'\U0001F600').c_str())));
}

TEST(WeiboTexts, FitToLimitCutsTheEndKeepsWholeCharacters) {
    const QString head = QStringLiteral("#盘中寄语#【王老师】");
    // Text within the limit comes back unchanged, without an ellipsis.
    EXPECT_EQ(WeiboTexts::FitToLimit(head + QStringLiteral("短")), head + QStringLiteral("短"));
    // The head has 11 characters, so 211 go in. The ellipsis counts towards the limit, which
    // leaves room for the head, 128 of the repeated character and the ellipsis: 11 + 128 + 1 =
    // 140.
    const QString cut = WeiboTexts::FitToLimit(head + QString(200, u'涨'));
    EXPECT_EQ(WeiboTexts::Length(cut), 140);
    EXPECT_TRUE(cut.startsWith(head));
    EXPECT_TRUE(cut.endsWith(u'…'));
    // A character outside the basic plane is never split in two.
    const QString wide =
        WeiboTexts::FitToLimit(QString::fromUcs4(std::u32string(200, U'\U0001F4C8').c_str()));
    EXPECT_EQ(WeiboTexts::Length(wide), 140);
    // 139 whole characters of two units each and a one-unit ellipsis make 279 units.
    EXPECT_EQ(wide.size(), 139 * 2 + 1);
}

// Each ApplyLogin starts the list over. The old entry is gone after the first call, and pt=ps is
// gone after the second, whose personal secret is only a space.
TEST(WeiboAccounts, LoginAnswerRebuildsTheList) {
    TWeibo weibo;
    weibo.AddUser(QStringLiteral("old"), QStringLiteral("old"));
    weibo.ApplyLogin(QStringLiteral("key"), QStringLiteral("sec"), QStringLiteral("ot"),
                     QStringLiteral("os"), QStringLiteral("pt"), QStringLiteral("ps"));
    EXPECT_EQ(weibo.AppKey(), QStringLiteral("key"));
    EXPECT_EQ(weibo.AppSecret(), QStringLiteral("sec"));
    EXPECT_EQ(weibo.UserList(), QStringList({QStringLiteral("ot=os"), QStringLiteral("pt=ps")}));
    // Half a personal pair is no account.
    weibo.ApplyLogin(QStringLiteral("key"), QStringLiteral("sec"), QStringLiteral("ot"),
                     QStringLiteral("os"), QStringLiteral("pt"), QStringLiteral(" "));
    EXPECT_EQ(weibo.UserList(), QStringList({QStringLiteral("ot=os")}));
}

TEST_F(WeiboServiceTest, TypedCodeCompletesTheAuthorization) {
    Browser.StopAtCode = true;
    std::optional<bool> result;
    ASSERT_TRUE(Weibo.Authorization(Browser.Callable(), [&](bool ok) { result = ok; }));
    // The test takes the verifier from the browser and passes it on itself, in place of a user
    // typing the code.
    ASSERT_TRUE(WaitUntil([&] { return !Browser.Verifier.isEmpty(); }, Patience));
    // A blank code is refused without ending the flow, since the real code on the next line must
    // still be accepted.
    EXPECT_FALSE(Weibo.ContinueAuthorization(QStringLiteral("   ")));
    ASSERT_TRUE(Weibo.ContinueAuthorization(Browser.Verifier));
    WaitUntil([&] { return result.has_value(); }, Patience);
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_EQ(Weibo.UserList().size(), 2);
    EXPECT_FALSE(Weibo.ContinueAuthorization(Browser.Verifier)); // nothing waits any more
}

// The entry exists but is empty, so the post is started and fails through its callback with false.
// With no entry at all the call would be refused and Post would return an empty optional.
TEST_F(WeiboServiceTest, EmptyAccountFailsWithoutReachingTheService) {
    Weibo.ClearUser();
    Weibo.AddUser(QString(), QString());
    EXPECT_EQ(Post(Weibo, TAccountKind::Official, QStringLiteral("x"), QString()),
              std::optional<bool>(false));
    EXPECT_TRUE(Service.Posts().isEmpty());
}
