#include "HtmlSanitizer.h"
#include "ImageRef.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

QString Img(const QString& id, const QString& src) {
    return QStringLiteral("src=\"") + ImageRef::Encode(id, src) + u'"';
}

struct TCase {
    const char* Name;
    QString Input;
    QString Expected;
};

class HtmlSanitizerTest : public testing::TestWithParam<TCase> {};

TEST_P(HtmlSanitizerTest, Sanitizes) {
    EXPECT_EQ(THtmlSanitizer::Sanitize(GetParam().Input), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlSanitizerTest,
    testing::Values(
        TCase{"BuilderMarkupKept",
              R"~(<DIV style="padding:10px;font-size:14px;color:#ff0000">a&nbsp;<span style="line-height:130%;">b</span></DIV>)~",
              R"~(<div style="margin:10px;font-size:14px;color:#ff0000">a <span style="line-height:130%">b</span></div>)~"},
        TCase{"LinkKept",
              R"~(<a href="http://a.com/?q=1&amp;b=2" target="_blank"><font color="#0000ff">x</font></a>)~",
              R"~(<a href="http://a.com/?q=1&amp;b=2" target="_blank"><font color="#0000ff">x</font></a>)~"},
        TCase{"ScriptDropped", "a<script>alert('<b>')</script>b", "ab"},
        TCase{"ScriptUpperCaseWithSpaces", "<SCRIPT src=x></SCRIPT >ok", "ok"},
        TCase{"ScriptNeverClosed", "a<script>alert(1)", "a"},
        TCase{"StyleDropped", "<style>body{background:url(http://evil/x)}</style>t", "t"},
        TCase{"IframeWithContentDropped", "<iframe src=\"http://x\"><b>in</b></iframe>after", "after"},
        TCase{"NestedSvgDropped", "<svg><svg></svg><script>x</script></svg>y", "y"},
        TCase{"ObjectDropped", "<object data=x><param name=a></object>z", "z"},
        TCase{"EventHandlersDropped", R"~(<b onclick="x()" OnMouseOver='y'>b</b>)~", "<b>b</b>"},
        TCase{"JavascriptLink", R"~(<a href="javascript:alert(1)">x</a>)~", "<a>x</a>"},
        TCase{"EncodedJavascriptLink", R"~(<a href="JaVaScRiPt&#58;alert(1)">x</a>)~", "<a>x</a>"},
        TCase{"TabInsideScheme", "<a href=\"java\tscript:x\">x</a>", "<a>x</a>"},
        TCase{"FileLink", R"~(<a href="file:///etc/passwd">x</a>)~", "<a>x</a>"},
        TCase{"RelativeLink", R"~(<a href="/x">x</a>)~", "<a>x</a>"},
        TCase{"ImageHandlerDropped", R"~(<img id="ab" border="0" src="x.gif" onerror="this.src='errorimg.gif'">)~",
              "<img " + Img("ab", "x.gif") + " border=\"0\">"},
        TCase{"ScriptImageSourceRefused", R"~(<img id="ab" src="javascript:x">)~", "<img " + Img("ab", "") + ">"},
        TCase{"DataImageSourceRefused", R"~(<img src="data:image/png;base64,AAAA">)~", "<img " + Img("", "") + ">"},
        TCase{"HugeImageSizeDropped", R"~(<img src="a.gif" width="99999" height="20">)~",
              "<img " + Img("", "a.gif") + " height=\"20\">"},
        TCase{"StyleUrlDropped", R"~(<div style="background-image:url(http://evil/x.png);color:red">d</div>)~",
              R"~(<div style="color:red">d</div>)~"},
        TCase{"HugeFontDropped", R"~(<span style="font-size:9999px">s</span>)~", "<span>s</span>"},
        TCase{"CommentDropped", "<!-- <script>x</script> -->x", "x"},
        TCase{"LoneLessThan", "a < b <3", "a &lt; b &lt;3"},
        TCase{"UnclosedClosedAtEnd", "<b><i>x", "<b><i>x</i></b>"},
        TCase{"StrayCloseDropped", "</b>x</div>", "x"},
        TCase{"MisnestedClosed", "<div><span>x</div>y", "<div><span>x</span></div>y"},
        TCase{"FormDroppedContentKept", R"~(<form action="http://x"><input type="submit">t</form>)~", "t"},
        TCase{"UnterminatedTagSwallowsRest", R"~(a<div title="x)~", "a"},
        TCase{"BlockPaddingBecomesMargin",
              R"~(<DIV style="padding-bottom:0px; padding-left:5px;PADDING:1px"><span style="padding:2px">x</span></DIV>)~",
              R"~(<div style="margin-bottom:0px;margin-left:5px;margin:1px"><span style="padding:2px">x</span></div>)~"},
        TCase{"LastNbspOfARunWraps", "a&nbsp;b&nbsp;&NBSP;&nbsp;c&nbsp;", "a b&nbsp;&nbsp; c "},
        TCase{"EntitiesStayWhole", "&lt;&amp;&#8203;&unknown", "&lt;&amp;&#8203;&unknown"},
        TCase{"AttributeQuoteEscaped", R"~(<font face='a"b'>x</font>)~", R"~(<font face="a&quot;b">x</font>)~"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A whole page of the service: the head's content shows, addresses are
// resolved against the page, and nothing else is let through that a
// fragment could not pass.
class HtmlSanitizerPageTest : public testing::TestWithParam<TCase> {};

TEST_P(HtmlSanitizerPageTest, SanitizesAPage) {
    EXPECT_EQ(THtmlSanitizer::SanitizePage(GetParam().Input,
                                           QUrl(QStringLiteral("Http://pic.example.cn:8080/expert/li.html"))),
              GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlSanitizerPageTest,
    testing::Values(
        // The page our CRM writes for an expert.
        TCase{"ExpertLinkPageShowsPhotoAndLink",
              "<html><head><a target=_blank href=http://www.example.cn/hudong.asp?pid=li><img "
              "alt=点击访问专家服务专区 border=0 src=12.jpg width=128 height=128/></a></head></html>",
              "<a target=\"_blank\" href=\"http://www.example.cn/hudong.asp?pid=li\"><img " +
                  Img("", "http://pic.example.cn:8080/expert/12.jpg") +
                  // "height=128/" is no number: the picture keeps its proportions
                  " alt=\"点击访问专家服务专区\" border=\"0\" width=\"128\"></a>"},
        TCase{"RelativeLinkAndRootPath",
              R"~(<a href="../hudong.asp?pid=li">a</a><img src="/photos/1.png">)~",
              R"~(<a href="http://pic.example.cn:8080/hudong.asp?pid=li">a</a><img )~" +
                  Img("", "http://pic.example.cn:8080/photos/1.png") + ">"},
        TCase{"ScriptAndTitleInHeadStillDropped",
              "<head><title>t</title><script>alert(1)</script><style>b{}</style>"
              "<meta http-equiv=refresh content=0><base href=http://evil/></head>x",
              "x"},
        TCase{"LocalPicturesRefused",
              R"~(<img src="file:///etc/passwd"><img src="javascript:x">)~",
              "<img " + Img("", "") + "><img " + Img("", "") + ">"},
        TCase{"ForeignHostKeptForThePaneToJudge",
              R"~(<img src="//other.example.cn/x.png">)~",
              "<img " + Img("", "http://other.example.cn/x.png") + ">"},
        TCase{"UnsafeLinkStillDropped", R"~(<a href="javascript:alert(1)">x</a>)~", "<a>x</a>"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Without a web address of its own a page resolves nothing.
TEST(HtmlSanitizerPageAddressTest, NoWebAddressNoRelativeAddresses) {
    for (const QUrl& page : {QUrl(), QUrl(QStringLiteral("file:///tmp/li.html"))})
        EXPECT_EQ(THtmlSanitizer::SanitizePage(
                      u"<head><a href=x.html>a</a><img src=1.png><img src=http://h/2.png></head>",
                      page),
                  "<a>a</a><img " + Img("", "") + "><img " + Img("", "http://h/2.png") + ">")
            << page.toString().toStdString();
}

TEST(HtmlSanitizerBoundsTest, DeepNestingIsCut) {
    QString deep;
    for (int i = 0; i < 50000; ++i)
        deep += QStringLiteral("<div><b>");
    deep += QStringLiteral("x");
    const QString out = THtmlSanitizer::Sanitize(deep);
    EXPECT_EQ(out.count(QStringLiteral("<div>")) + out.count(QStringLiteral("<b>")),
              THtmlSanitizer::MaxDepth);
    EXPECT_EQ(out.count(QStringLiteral("</div>")) + out.count(QStringLiteral("</b>")),
              THtmlSanitizer::MaxDepth);
    EXPECT_TRUE(out.contains(u'x'));
}

TEST(HtmlSanitizerBoundsTest, NestedTablesAreCut) {
    const QString out = THtmlSanitizer::Sanitize(QString("<table><tr><td>").repeated(10) + "x");
    EXPECT_EQ(out.count(QStringLiteral("<table>")), THtmlSanitizer::MaxTableDepth);
    EXPECT_EQ(out.count(QStringLiteral("</table>")), THtmlSanitizer::MaxTableDepth);
    // a closed table frees its level
    const QString flat = THtmlSanitizer::Sanitize(QString("<table><tr><td>a</td></tr></table>").repeated(5));
    EXPECT_EQ(flat.count(QStringLiteral("<table>")), 5);
}

TEST(HtmlSanitizerBoundsTest, LongWordsGetBreakOpportunities) {
    const int max = THtmlSanitizer::MaxUnbroken;
    const QString word(max * 3, u'w');
    EXPECT_EQ(THtmlSanitizer::Sanitize(word),
              QString(max, u'w') + "&#8203;" + QString(max, u'w') + "&#8203;" + QString(max, u'w'));
    // spaces, CJK text and new blocks are break opportunities already
    const QString words = (QString(max - 1, u'w') + " ").repeated(3);
    EXPECT_EQ(THtmlSanitizer::Sanitize(words), words);
    const QString chinese = QString(max * 2, QChar(0x6587));
    EXPECT_EQ(THtmlSanitizer::Sanitize(chinese), chinese);
    const QString blocks = ("<div>" + QString(max, u'w') + "</div>").repeated(2);
    EXPECT_EQ(THtmlSanitizer::Sanitize(blocks), blocks);
    // an entity is never split
    const QString entities = QString("&lt;").repeated(max + 1);
    EXPECT_EQ(THtmlSanitizer::Sanitize(entities), QString("&lt;").repeated(max) + "&#8203;&lt;");
}

TEST(HtmlSanitizerBoundsTest, ManyAmpersandsWithoutEntities) {
    // each "&" looks for its ";" only a few characters ahead
    const QString text = QString("&").repeated(200000);
    const QString out = THtmlSanitizer::Sanitize(text + "<a title=\"" + text + "\">x</a>");
    EXPECT_TRUE(out.startsWith(QString("&").repeated(THtmlSanitizer::MaxUnbroken) + "&#8203;&"));
    EXPECT_TRUE(out.contains("<a title=\"" + QString("&amp;").repeated(200000) + "\">"));
    EXPECT_TRUE(out.endsWith("x</a>"));
}

TEST(HtmlSanitizerBoundsTest, OversizedInputIsCut) {
    const QString big = QString("a ").repeated(THtmlSanitizer::MaxInput);
    EXPECT_EQ(THtmlSanitizer::Sanitize(big).size(), THtmlSanitizer::MaxInput);
}

TEST(ImageRefTest, RoundTripsAnyText) {
    for (const auto& [id, src] : {std::pair<QString, QString>{"", ""}, {"abc", "http://a/b.jpg"},
                                  {"a.b/c", "/p/图片 #1?.gif"}, {"\"<", "x\"y"}}) {
        QString i, s;
        ASSERT_TRUE(ImageRef::Decode(ImageRef::Encode(id, src), &i, &s));
        EXPECT_EQ(i, id);
        EXPECT_EQ(s, src);
    }
    for (const QString name : {"http://a/b.jpg", "lumora-img:zz.00", "lumora-img:abc", "lumora-imgx:61.61"})
        EXPECT_FALSE(ImageRef::Decode(name, nullptr, nullptr)) << name.toStdString();
}

TEST(SafeAddressTest, LinksAndPictureSources) {
    EXPECT_TRUE(THtmlSanitizer::IsSafeLink(u"http://a.com"));
    EXPECT_TRUE(THtmlSanitizer::IsSafeLink(u" HTTPS://a.com/x "));
    for (const QString bad : {"", "javascript:alert(1)", "file:///etc", "ftp://a", "http://", "//a.com",
                              "mailto:a@b", "http://a\n.com"})
        EXPECT_FALSE(THtmlSanitizer::IsSafeLink(bad)) << bad.toStdString();
    for (const QString ok : {"a.gif", "/p/images/a.gif", "http://h/a.gif", "https://h/a", "file:///p/a.gif"})
        EXPECT_TRUE(THtmlSanitizer::IsSafeImageSource(ok)) << ok.toStdString();
    for (const QString bad : {"", "javascript:x", "data:image/png;base64,AA", "vbscript:x", "qrc:/x"})
        EXPECT_FALSE(THtmlSanitizer::IsSafeImageSource(bad)) << bad.toStdString();
}

} // namespace
