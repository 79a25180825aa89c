/*
 * Checks how a page kind, the sign-in values and the option file combine into the start address,
 * and how tab titles map to page kinds and load failures to Chinese texts. No page or browser is
 * created. WebPageStartUrl() gets a TAppSettings built on a file path in a temporary directory;
 * the tests that need settings write and close that file first, while the table of start addresses
 * leaves it absent and so sees the defaults. Wherever no acceptable web address can be formed, an
 * empty URL is expected.
 */
#include "WebPageAddress.h"

#include "AppSettings.h"
#include "LoadErrorText.h"
#include "SignInValues.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

struct TAddressCase {
    const char* Name;
    TWebPageKind Kind;
    const char* ServerHost;
    const char* DeptId;
    const char* ServiceUrl; // KnowledgeUrl and ActivitiesUrl
    const char* Expected;   // fully encoded; "" for no address
};

class WebPageAddressTest : public ::testing::TestWithParam<TAddressCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FOptionFile = FDir.filePath(QStringLiteral("LMOption.ini"));
    }
    QTemporaryDir FDir;
    QString FOptionFile;
};

TEST_P(WebPageAddressTest, StartAddress) {
    const TAddressCase& c = GetParam();
    TSignInValues values;
    values.ServerHost = QString::fromUtf8(c.ServerHost);
    values.CurDeptID = QString::fromUtf8(c.DeptId);
    // Both service addresses get the same text, since Kind picks the one that counts.
    values.KnowledgeUrl = QString::fromUtf8(c.ServiceUrl);
    values.ActivitiesUrl = QString::fromUtf8(c.ServiceUrl);
    const QUrl url = WebPageStartUrl(c.Kind, values, TAppSettings(FOptionFile));
    // toString() of an empty URL is an empty string, so the rows without an address pass through
    // the same comparison.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.Expected));
    // Whatever the input, the result is either nothing or a web address; no row may yield another
    // scheme.
    EXPECT_TRUE(url.isEmpty() || IsWebUrl(url));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WebPageAddressTest,
    ::testing::Values(
        TAddressCase{"Quotation", TWebPageKind::Quotation, "10.1.2.3", "D01", "",
                     "http://10.1.2.3:82/Default.aspx?typeId=1"},
        TAddressCase{"Research", TWebPageKind::Research, "trade.example.com", "D01", "",
                     "http://trade.example.com:82/Default.aspx?typeId=2"},
        TAddressCase{"HostTrimmed", TWebPageKind::Research, "  trade.example.com ", "", "",
                     "http://trade.example.com:82/Default.aspx?typeId=2"},
        TAddressCase{"ExpertsQuoted", TWebPageKind::ExpertWeb, "10.1.2.3", "D01", "",
                     "http://10.1.2.3:81/ExpList.aspx?DeptId='D01'"},
        TAddressCase{"ExpertsNoDepartment", TWebPageKind::ExpertWeb, "10.1.2.3", "", "",
                     "http://10.1.2.3:81/ExpList.aspx?DeptId=''"},
        TAddressCase{"ExpertsChineseDepartment", TWebPageKind::ExpertWeb, "10.1.2.3", "营业部", "",
                     "http://10.1.2.3:81/ExpList.aspx?DeptId='%E8%90%A5%E4%B8%9A%E9%83%A8'"},
        TAddressCase{"ExpertsDelimitersEncoded", TWebPageKind::ExpertWeb, "10.1.2.3", "a'&b=1#x+y",
                     "", "http://10.1.2.3:81/ExpList.aspx?DeptId='a%27%26b%3D1%23x%2By'"},
        TAddressCase{"Navi", TWebPageKind::Navi, "10.1.2.3", "D01", "",
                     "http://10.1.2.3:82/Signin.aspx"},
        TAddressCase{"NoHost", TWebPageKind::Quotation, "", "D01", "", ""},
        TAddressCase{"HostWithPath", TWebPageKind::Navi, "evil.example/x?", "D01", "", ""},
        TAddressCase{"HostWithUserInfo", TWebPageKind::Navi, "user@evil.example", "D01", "", ""},
        TAddressCase{"Knowledge", TWebPageKind::Knowledge, "10.1.2.3", "",
                     "http://kb.example.com/wiki?id=7", "http://kb.example.com/wiki?id=7"},
        TAddressCase{"ActivitiesHttps", TWebPageKind::Activities, "", "",
                     " https://act.example.com/ ", "https://act.example.com/"},
        TAddressCase{"ServiceWithoutScheme", TWebPageKind::Knowledge, "", "", "kb.example.com/wiki",
                     "http://kb.example.com/wiki"},
        TAddressCase{"ServiceUnset", TWebPageKind::Activities, "10.1.2.3", "", "", ""},
        TAddressCase{"ServiceScript", TWebPageKind::Knowledge, "", "", "javascript:alert(1)", ""},
        TAddressCase{"ServiceLocalFile", TWebPageKind::Activities, "", "", "file:///etc/passwd",
                     ""},
        TAddressCase{"ServicePath", TWebPageKind::Knowledge, "", "", "/etc/passwd", ""},
        TAddressCase{"ServiceFtp", TWebPageKind::Knowledge, "", "", "ftp://files.example.com/", ""},
        TAddressCase{"GuideDefault", TWebPageKind::Intro, "10.1.2.3", "", "",
                     "http://127.0.0.1:8822/lumora/guide.htm"}),
    [](const ::testing::TestParamInfo<TAddressCase>& info) {
        // googletest needs names that are unique and made of letters, digits and underscores,
        // which holds for each Name here.
        return std::string(info.param.Name);
    });

// Started by TEST_F, so GetParam() must not be called here; just the directory and file path of
// the fixture are used.
TEST_F(WebPageAddressTest, GuideFollowsTheSetting) {
    QFile ini(FOptionFile);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The setting ends in a slash, yet the expected address has just one before "lumora".
    ini.write("[Client]\r\nGuideServer=https://guide.example.com:8443/\r\n");
    // Closing flushes the text to disk before TAppSettings reads the file.
    ini.close();
    EXPECT_EQ(WebPageStartUrl(TWebPageKind::Intro, TSignInValues{}, TAppSettings(FOptionFile)),
              QUrl(QStringLiteral("https://guide.example.com:8443/lumora/guide.htm")));
}

TEST_F(WebPageAddressTest, GuideSettingOfAnotherSchemeGivesNoPage) {
    QFile ini(FOptionFile);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // A setting with the file scheme is not replaced by the default guide address; the result is
    // empty.
    ini.write("[Client]\r\nGuideServer=file:///tmp\r\n");
    ini.close();
    EXPECT_TRUE(
        WebPageStartUrl(TWebPageKind::Intro, TSignInValues{}, TAppSettings(FOptionFile)).isEmpty());
}

// The web applications' ports are settings: a demo or a test serves the
// pages from its own web server; a value that is no port keeps the default.
TEST_F(WebPageAddressTest, ServicePortsFollowTheSettings) {
    // A row gives the ini lines and the addresses expected from them. " 80 " is read as 80. Of 0,
    // 65536, -5 and "eighty" none is a port from 1 to 65535, so 81 and 82 stay. Each setting works
    // alone: the third row changes just the expert port.
    struct TRow {
        const char* Ini;
        const char* Quotation;
        const char* Experts;
        const char* Navi;
    } rows[] = {
        {"", "http://h.example:82/Default.aspx?typeId=1",
         "http://h.example:81/ExpList.aspx?DeptId='D1'", "http://h.example:82/Signin.aspx"},
        {"ExpertWebPort=8823\r\nInfoWebPort=8824\r\n",
         "http://h.example:8824/Default.aspx?typeId=1",
         "http://h.example:8823/ExpList.aspx?DeptId='D1'", "http://h.example:8824/Signin.aspx"},
        {"ExpertWebPort= 80 \r\n", "http://h.example:82/Default.aspx?typeId=1",
         "http://h.example:80/ExpList.aspx?DeptId='D1'", "http://h.example:82/Signin.aspx"},
        {"ExpertWebPort=0\r\nInfoWebPort=65536\r\n", "http://h.example:82/Default.aspx?typeId=1",
         "http://h.example:81/ExpList.aspx?DeptId='D1'", "http://h.example:82/Signin.aspx"},
        {"ExpertWebPort=-5\r\nInfoWebPort=eighty\r\n", "http://h.example:82/Default.aspx?typeId=1",
         "http://h.example:81/ExpList.aspx?DeptId='D1'", "http://h.example:82/Signin.aspx"},
    };
    TSignInValues values;
    values.ServerHost = QStringLiteral("h.example");
    values.CurDeptID = QStringLiteral("D1");
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Ini);
        QFile ini(FOptionFile);
        // Each row rewrites the file from the start, so no port of the row before is left in it.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[Client]\r\n") + row.Ini);
        ini.close();
        // Built anew for each row, after the file is closed, so it reads this row's text.
        const TAppSettings settings(FOptionFile);
        auto text = [&](TWebPageKind kind) {
            return WebPageStartUrl(kind, values, settings).toString(QUrl::FullyEncoded);
        };
        EXPECT_EQ(text(TWebPageKind::Quotation), QString::fromUtf8(row.Quotation));
        // Research shares the port with Quotation and differs just in typeId, so its expected text
        // is derived from that column.
        EXPECT_EQ(text(TWebPageKind::Research),
                  QString::fromUtf8(row.Quotation)
                      .replace(QStringLiteral("typeId=1"), QStringLiteral("typeId=2")));
        EXPECT_EQ(text(TWebPageKind::ExpertWeb), QString::fromUtf8(row.Experts));
        EXPECT_EQ(text(TWebPageKind::Navi), QString::fromUtf8(row.Navi));
    }
}

TEST(WebPageAddressCaptionTest, EveryTabTitleNamesItsPage) {
    struct TRow {
        const char* Caption;
        TWebPageKind Kind;
        const char* Home;
    };
    const TRow rows[] = {
        {"交易指南", TWebPageKind::Intro, " 指南"},
        {"我的资讯", TWebPageKind::Quotation, " 资讯"},
        {"我的研究", TWebPageKind::Research, " 研究"},
        {"我的百科", TWebPageKind::Knowledge, " 百科"},
        {"我的活动", TWebPageKind::Activities, " 活动"},
        {"我的专家", TWebPageKind::ExpertWeb, ""},
        {"导航管理", TWebPageKind::Navi, ""},
    };
    for (const TRow& row : rows) {
        const QString caption = QString::fromUtf8(row.Caption);
        SCOPED_TRACE(row.Caption);
        // An empty optional compares unequal to a kind, so an unknown caption ends the test here.
        ASSERT_EQ(WebPageKindByCaption(caption), row.Kind);
        EXPECT_EQ(WebPageCaption(row.Kind), caption);
        EXPECT_EQ(WebPageHomeCaption(row.Kind), QString::fromUtf8(row.Home));
    }
}

// Titles match exactly: a space before or after "我的资讯" is enough to miss. Tabs of other page
// types, such as "交易快讯", have no kind either.
TEST(WebPageAddressCaptionTest, OtherTitlesNameNoPage) {
    for (const char* caption :
         {"", "交易互动", "计算工具", "交易快讯", " 我的资讯", "我的资讯 ", "快讯管理"})
        EXPECT_FALSE(WebPageKindByCaption(QString::fromUtf8(caption)).has_value()) << caption;
}

TEST(WebPageAddressCaptionTest, OnlyWebSchemesAreWebUrls) {
    struct TRow {
        const char* Url;
        bool Web;
    };
    const TRow rows[] = {
        {"http://a.example/", true},   {"https://a.example/x", true},
        {"HTTP://a.example/", true},   {"http:///nohost", false},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"data:text/html,x", false},   {"about:blank", false},
        {"ftp://a.example/", false},   {"", false},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(IsWebUrl(QUrl(QString::fromUtf8(row.Url))), row.Web) << row.Url;
}

} // namespace

namespace {

// The error page's reason: known network failures in words, HTTP answers
// with their status, never the engine's English text.
TEST(LoadErrorTextTest, ReasonsAreChineseAndSpecific) {
    // A code without a text of its own still appears in the reason: -999 and 502 are put into
    // general sentences, while 404 has a specific one.
    struct TRow {
        TLoadErrorKind Kind;
        int Code;
        const char* Reason;
    } rows[] = {
        {TLoadErrorKind::Network, -102, "服务器拒绝了连接，该网站可能暂时无法访问。"},
        {TLoadErrorKind::Network, -105, "找不到该网站的服务器地址。"},
        {TLoadErrorKind::Network, -118, "连接服务器超时。"},
        {TLoadErrorKind::Network, -999, "页面加载失败（错误代码 -999）。"},
        {TLoadErrorKind::HttpStatus, 404, "服务器上没有这个页面（HTTP 404）。"},
        {TLoadErrorKind::HttpStatus, 502, "服务器返回了错误（HTTP 502）。"},
        {TLoadErrorKind::Certificate, -202, "该网站的安全证书无效，页面未打开。"},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(LoadErrorReason(row.Kind, row.Code), QString::fromUtf8(row.Reason)) << row.Code;
    EXPECT_EQ(LoadErrorTitle(), QStringLiteral("无法打开此页面"));
}

} // namespace
