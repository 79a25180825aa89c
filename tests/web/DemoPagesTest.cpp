// The demo's web server answers every address the program builds for the
// demo: the news reader "交易快讯" of each department (in the real reader)
// and the service pages that microblog posts and the experts' profile pages
// link to, with the settings the demo writes into the client's option file.
#include "AppSettings.h"
#include "IniFile.h"
#include "SignInValues.h"
#include "TestSupport.h"
#include "WeiboSettings.h"
#include "WeiboTexts.h"
#include "frmWriterInfo.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kWaitMs = 30000; // a cap for a stuck test, not a speed goal

class DemoPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FServer = new QProcess;
        FServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FServer->start(QStringLiteral("/usr/bin/python3"),
                       {SourceDir() + QStringLiteral("/scripts/demo-web-server.py"),
                        QStringLiteral("serve"), SourceDir() + QStringLiteral("/data/demo"),
                        QStringLiteral("0")});
        WaitUntil([] { return FServer->canReadLine() || FServer->state() == QProcess::NotRunning; },
                  kWaitMs);
        const QByteArray line = FServer->readLine().trimmed();
        if (line.startsWith("PORT "))
            FPort = line.mid(5).toInt();
    }
    static void TearDownTestSuite() {
        FServer->kill();
        FServer->waitForFinished();
        delete FServer;
        FServer = nullptr;
    }

    void SetUp() override {
        ASSERT_GT(FPort, 0) << "the demo web server did not start";
        // What scripts/run-demo.sh writes for the pages.
        FIni = FDir.filePath(QStringLiteral("LMOption.ini"));
        QFile ini(FIni);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Client]\r\nExpertWebPort=%1\r\nInfoWebPort=%1\r\n"
                                 "ExpertPageServer=http://127.0.0.1:%1\r\n\r\n"
                                 "[Weibo]\r\nWebSiteRoot=http://127.0.0.1:%1\r\n")
                      .arg(FPort)
                      .toUtf8());
    }
    void TearDown() override { SignIn() = TSignInValues{}; }

    struct TAnswer {
        int Status = 0;
        QString Text;
    };
    TAnswer Get(const QUrl& url) {
        QNetworkReply* reply = FNetwork.get(QNetworkRequest(url));
        WaitUntil([&] { return reply->isFinished(); }, kWaitMs);
        TAnswer answer;
        answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        const bool gbk = reply->header(QNetworkRequest::ContentTypeHeader)
                             .toString()
                             .contains(QStringLiteral("gbk"), Qt::CaseInsensitive);
        answer.Text = gbk ? QStringDecoder("GBK").decode(body) : QString::fromUtf8(body);
        reply->deleteLater();
        return answer;
    }
    static QString Title(const QString& html) {
        static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
        return title.match(html).captured(1);
    }

    static QProcess* FServer;
    static int FPort;
    QTemporaryDir FDir;
    QString FIni;
    QNetworkAccessManager FNetwork;
};

QProcess* DemoPagesTest::FServer = nullptr;
int DemoPagesTest::FPort = 0;

// The reader asks for its department between single quotes; every demo
// department (the super administrator has none) gets its own news.
TEST_F(DemoPagesTest, NewsReaderShowsTheDepartmentsNews) {
    const struct {
        const char* Dept;
        const char* Title;
    } rows[] = {{"0001", "交易快讯 · 上海营业部"},
                {"0002", "交易快讯 · 北京营业部"},
                {"", "交易快讯 · 总部"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Dept);
        SignIn().ServerHost = QStringLiteral("127.0.0.1");
        SignIn().CurDeptID = QString::fromUtf8(row.Dept);
        const QUrl address = TfrmWriterInfo::AddressFor(SignIn(), TAppSettings(FIni));
        EXPECT_EQ(Get(address).Status, 200) << address.toString().toStdString();

        TfrmWriterInfo reader;
        reader.SetStartUrl(address);
        reader.resize(800, 600);
        reader.show();
        const QString title = QString::fromUtf8(row.Title);
        EXPECT_TRUE(WaitUntil(
            [&] {
                return reader.View() && reader.View()->title() == title &&
                       !reader.View()->page()->isLoading();
            },
            kWaitMs))
            << (reader.View() ? reader.View()->title().toStdString() : std::string("no view"));
    }
}

// A post of an expert or a CTA-IB agent starts with the link to his
// service page; the demo serves one for each of them.
TEST_F(DemoPagesTest, MicroblogLinksLeadToTheServicePages) {
    const TWeiboSettings weibo = TWeiboSettings::Load(TIniFile(FIni));
    const struct {
        int UserType;
        const char* UserId;
        const char* Title;
    } rows[] = {{2, "expert01", "王老师 · 专家服务专区"},
                {2, "expert03", "陈老师 · 专家服务专区"},
                {4, "ib01", "钱顾问 · 顾问服务专区"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.UserId);
        const QString body = WeiboTexts::Body(
            row.UserType, weibo.WebSiteRoot, QString::fromUtf8(row.UserId), QStringLiteral("看多"));
        const QUrl link(body.section(u' ', 0, 0));
        ASSERT_TRUE(link.isValid()) << body.toStdString();
        const TAnswer answer = Get(link);
        EXPECT_EQ(answer.Status, 200) << link.toString().toStdString();
        EXPECT_EQ(Title(answer.Text), QString::fromUtf8(row.Title));
    }
    // Somebody the demo does not know: no page.
    EXPECT_EQ(Get(QUrl(weibo.WebSiteRoot + QStringLiteral("/hudong.asp?pid=nobody"))).Status, 404);
}

// The link an expert's profile page keeps in its head ("专家资料" in a room)
// leads to the same service page.
TEST_F(DemoPagesTest, ProfilePageLinkLeadsToTheServicePage) {
    const QString server = TAppSettings(FIni).ExpertPageServer();
    const TAnswer profile = Get(QUrl(server + QStringLiteral("/expert/expert02.html")));
    ASSERT_EQ(profile.Status, 200);
    static const QRegularExpression href(QStringLiteral("href=\"?([^\" >]+)"));
    const QUrl link(href.match(profile.Text).captured(1));
    ASSERT_TRUE(link.isValid()) << profile.Text.toStdString();
    const TAnswer page = Get(link);
    EXPECT_EQ(page.Status, 200) << link.toString().toStdString();
    EXPECT_EQ(Title(page.Text), QStringLiteral("李老师 · 专家服务专区"));
}

} // namespace
