#include "FontDescriptor.h"
#include "MessageHtml.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString PurpleBold = QStringLiteral(
    R"~({"name":"宋体","size":12,"color":8388736,"bold":true,"italic":false,"underline":false})~");
const QString PurpleBoldStyle =
    QStringLiteral(";font-family:宋体;color:#800080;font-size:12pt;font-weight:bold;text-decoration:");
const QString Link1 = QStringLiteral(
    R"~(<a href="http://a.com/x" target="_blank"><font color="#0000ff">http://a.com/x</font></a>)~");
const QString Link2 = QStringLiteral(
    R"~(<a href="http://b.cn" target="_blank"><font color="#0000ff">http://b.cn</font></a>)~");

struct TTextCase {
    const char* Name;
    QString Text;
    bool Link;
    QString Expected;
};

class TextToHtmlTest : public testing::TestWithParam<TTextCase> {};

TEST_P(TextToHtmlTest, BuildsTheFragment) {
    EXPECT_EQ(TextToHtml(GetParam().Text, GetParam().Link), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextToHtmlTest,
    testing::Values(
        TTextCase{"Empty", "", true, ""},
        TTextCase{"SpecialCharacters", "a<b>&c d", true, "a&lt;b&gt;&amp;c&nbsp;d"},
        // the ampersand goes first, so the entities made later stay intact
        TTextCase{"EntityTextIsEscapedOnce", "&lt; &amp;", true, "&amp;lt;&nbsp;&amp;amp;"},
        TTextCase{"CarriageReturnLineFeed", "a\r\nb", true, "a&nbsp;<br>\nb"},
        TTextCase{"LoneLineFeedIsABreakToo", "a\nb", true, "a&nbsp;<br>\nb"},
        TTextCase{"LoneCarriageReturnAddsNoLineFeed", "a\rb", true, "a&nbsp;<br>b"},
        TTextCase{"CarriageReturnsInARow", "a\r\rb\r", true, "a&nbsp;<br>&nbsp;<br>b&nbsp;<br>"},
        TTextCase{"CarriageReturnBeforeCrLf", "a\r\r\nb", true, "a&nbsp;<br>&nbsp;<br>\nb"},
        TTextCase{"LinkFollowedBySpace", "see http://a.com/x now", true,
                  "see&nbsp;" + Link1 + "&nbsp;now"},
        TTextCase{"LinkAtEnd", "http://a.com/x", true, Link1},
        TTextCase{"TwoLinksOnTwoLines", "http://a.com/x\r\nhttp://b.cn", true,
                  Link1 + "&nbsp;<br>\n" + Link2},
        TTextCase{"TwoLinksOnOneLine", "http://a.com/x http://b.cn", true,
                  Link1 + "&nbsp;" + Link2},
        TTextCase{"UpperCaseScheme", "HTTP://A.cn", true,
                  R"~(<a href="HTTP://A.cn" target="_blank"><font color="#0000ff">HTTP://A.cn</font></a>)~"},
        TTextCase{"HttpsIsNotLinked", "https://a.cn", true, "https://a.cn"},
        TTextCase{"AmpersandInsideAddress", "http://a.cn/?x=1&y=2", true,
                  R"~(<a href="http://a.cn/?x=1&amp;y=2" target="_blank"><font color="#0000ff">http://a.cn/?x=1&amp;y=2</font></a>)~"},
        TTextCase{"QuoteCannotLeaveTheAttribute", "http://a.cn/\"onmouseover=\"x", true,
                  R"~(<a href="http://a.cn/&quot;onmouseover=&quot;x" target="_blank"><font color="#0000ff">http://a.cn/"onmouseover="x</font></a>)~"},
        TTextCase{"NoLinkWhenNotAsked", "http://a.cn b", false, "http://a.cn&nbsp;b"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TMessageCase {
    const char* Name;
    int UserType;
    bool IBTeach;
    QString UserName;
    QString Header;
};

class MakeMessageHtmlTest : public testing::TestWithParam<TMessageCase> {};

TEST_P(MakeMessageHtmlTest, HeaderByUserTypeThenBody) {
    const auto& c = GetParam();
    const QString body = "<DIV style=\"line-height:100%;padding-left:10px; padding-bottom:0px;"
                         "padding-top:2px;" +
                         PurpleBoldStyle + "\"><span style=\"line-height:130%;\">hi&nbsp;<b>x</b></span></DIV>";
    EXPECT_EQ(MakeMessageHtml(c.UserType, c.IBTeach, c.UserName, "10:00:01", "hi&nbsp;<b>x</b>",
                              PurpleBold),
              c.Header + body);
}

const QString Head = "<DIV style=\"padding-bottom:0px; padding-left:5px; padding-top:6px;font-size:10pt;";

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeMessageHtmlTest,
    testing::Values(
        TMessageCase{"Expert", 2, false, "张三",
                     Head + "font-weight:bold;color:#0000ff\">【张三】专家&nbsp;&nbsp;10:00:01</DIV>"},
        TMessageCase{"TeachingAgent", 4, true, "张三",
                     Head + "font-weight:bold;color:#0000ff\">【张三】专家&nbsp;&nbsp;10:00:01</DIV>"},
        TMessageCase{"Agent", 4, false, "张三",
                     Head + "font-weight:bold;color:#ff0000\">【张三】&nbsp;&nbsp;10:00:01</DIV>"},
        TMessageCase{"Member", 1, true, "张三",
                     Head + "color:#000000\">张三&nbsp;&nbsp;10:00:01</DIV>"},
        TMessageCase{"NameWithMarkupIsText", 1, false, "<img src=x>&",
                     Head + "color:#000000\">&lt;img src=x&gt;&amp;&nbsp;&nbsp;10:00:01</DIV>"},
        TMessageCase{"ExpertNameWithMarkupIsText", 2, false, "<b>",
                     Head + "font-weight:bold;color:#0000ff\">【&lt;b&gt;】专家&nbsp;&nbsp;10:00:01</DIV>"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MakeHistoryHtmlTest, BlackHeaderAndBody) {
    EXPECT_EQ(MakeHistoryHtml("李四", "c", PurpleBold, "2026-01-02 03:04:05"),
              Head + "color:#000000\">李四&nbsp;&nbsp;2026-01-02 03:04:05</DIV>"
                     "<DIV style=\"line-height:100%;padding-left:10px; padding-bottom:0px;padding-top:2px;" +
                  PurpleBoldStyle + "\"><span style=\"line-height:130%;\">c</span></DIV>");
}

class BadFontTest : public testing::TestWithParam<QString> {};

TEST_P(BadFontTest, BuildersThrow) {
    EXPECT_THROW(JsonToFont(GetParam()), TFontError);
    EXPECT_THROW(MakeMessageHtml(2, false, "a", "t", "c", GetParam()), TFontError);
    EXPECT_THROW(MakeHistoryHtml("a", "c", GetParam(), "t"), TFontError);
    EXPECT_THROW(MakeRoomNoticeHtml("x", GetParam()), TFontError);
    EXPECT_THROW(MakeNoticeHtml("x", GetParam()), TFontError);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFontTest,
                         testing::Values(QString(), QString("  "), QString("{"), QString("[1,2]"),
                                         QString("宋体"), QString("12")));

TEST(FontDescriptorTest, WritesTheWireForm) {
    const TFontDescriptor font{"宋体", 12, 0x800080, true, false, false};
    EXPECT_EQ(FontToJson(font), PurpleBold);
    EXPECT_EQ(JsonToFont(PurpleBold), font);
}

TEST(FontDescriptorTest, ReadsEveryKeyAndClearsMissingStyles) {
    const TFontDescriptor all = JsonToFont(
        R"~({"name":"Arial \"Bold\"","size":9,"color":255,"bold":false,"italic":true,"underline":true})~");
    EXPECT_EQ(all, (TFontDescriptor{"Arial \"Bold\"", 9, 255, false, true, true}));
    EXPECT_EQ(JsonToFont(FontToJson(all)), all);
    const TFontDescriptor sparse = JsonToFont(R"~({"name":"Arial","size":10})~");
    EXPECT_EQ(sparse, (TFontDescriptor{"Arial", 10, 0, false, false, false}));
}

struct TStyleCase {
    TFontDescriptor Font;
    QString Expected;
};

class FontStyleTest : public testing::TestWithParam<TStyleCase> {};

TEST_P(FontStyleTest, Declaration) {
    EXPECT_EQ(FontStyle(GetParam().Font), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontStyleTest,
    testing::Values(
        // bold without underline: nothing after text-decoration
        TStyleCase{{"宋体", 12, 0x800080, true, false, false}, PurpleBoldStyle},
        TStyleCase{{"Arial", 9, 0x0000FF, false, true, true},
                   ";font-family:Arial;color:#FF0000;font-size:9pt;font-style:italic;text-decoration: underline "},
        TStyleCase{{"A", 20, 0, true, true, true},
                   ";font-family:A;color:#000000;font-size:20pt;font-weight:bold;font-style:italic;text-decoration: underline "},
        TStyleCase{{"x\"><script>", 9, 0, false, false, false},
                   ";font-family:x&quot;&gt;&lt;script&gt;;color:#000000;font-size:9pt;text-decoration:"}));

TEST(ColorToHtmlTest, RedGreenBlueFromTheLowByteUp) {
    const std::pair<int, QString> cases[] = {{0x000000, "#000000"}, {0x0000FF, "#FF0000"},
                                             {0x00FF00, "#00FF00"}, {0xFF0000, "#0000FF"},
                                             {0x800080, "#800080"}, {0x123456, "#563412"},
                                             {0xABCDEF, "#EFCDAB"}};
    for (const auto& [color, html] : cases)
        EXPECT_EQ(ColorToHtml(color), html) << color;
}

TEST(MakeSystemMessageHtmlTest, TitleReplacesEveryPlaceholder) {
    EXPECT_EQ(MakeSystemMessageHtml("【系统消息】", "王五 进入"),
              "<DIV style=\"padding:10px;font-size:14px;color:#ff0000\">【系统消息】&nbsp;&nbsp;王五 进入</DIV>");
    EXPECT_EQ(MakeSystemMessageHtml("T", "a(*#?$*)b"),
              "<DIV style=\"padding:10px;font-size:14px;color:#ff0000\">T&nbsp;&nbsp;aTb</DIV>");
}

TEST(SmallFragmentsTest, LiteralFragments) {
    const std::pair<QString, QString> cases[] = {
        {MakeHintHtml("注意 <b>"),
         "<DIV style=\"padding-bottom:2px; padding-top:2px;font-size:11pt;color:#ff0000\">注意 <b></DIV>"},
        {MakeRoomNoticeHtml("a b", TFontDescriptor{"宋体", 12, 0x0000FF, false, false, true}),
         "<DIV style=\"line-height:20px;padding:5px 5px 5px 5px;;font-family:宋体;color:#FF0000;"
         "font-size:12pt;text-decoration: underline \">a&nbsp;b </DIV>"},
        {MakeNoticeHtml("x<y", TFontDescriptor{"Arial", 9, 0, false, true, false}),
         "<DIV style=\"line-height:150%;padding:5px 0px 5px 5px;;font-family:Arial;color:#000000;"
         "font-size:9pt;font-style:italic;text-decoration:\">x&lt;y </DIV>"},
        {MakeNoticeHtml("http://a.com/x", PurpleBold),
         "<DIV style=\"line-height:150%;padding:5px 0px 5px 5px;" + PurpleBoldStyle + "\">" + Link1 + " </DIV>"},
        {MakeImageHtml("abc", "/p/WaitImg.gif"),
         "<img id=\"abc\" border=\"0\" src=\"/p/WaitImg.gif\" onerror=\"this.src='errorimg.gif'\">"},
        {MakeImageHtml("a\"b", "x\" onload=\"y"),
         "<img id=\"a&quot;b\" border=\"0\" src=\"x&quot; onload=&quot;y\" onerror=\"this.src='errorimg.gif'\">"},
        {FaceTag("01.Gif"), "[face:01.gif]"},
        {ImgTag("ABCDEF0123"), "[img:abcdef0123]"},
        {FaceName(1), "01.Gif"},
        {FaceName(100), "100.Gif"},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got, expected);
}

struct TFaceCase {
    const char* Name;
    QString Text;
    QString Expected;
};

class ReplaceFaceTagsTest : public testing::TestWithParam<TFaceCase> {};

TEST_P(ReplaceFaceTagsTest, Replaces) {
    EXPECT_EQ(ReplaceFaceTags(GetParam().Text, "/f/"), GetParam().Expected);
}

QString Face(const char* name) {
    return QStringLiteral("<img border=\"0\" src=\"/f/") + name +
           QStringLiteral("\" width=\"24\" height=\"24\">");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFaceTagsTest,
    testing::Values(TFaceCase{"None", "plain [face:]", "plain [face:]"},
                    TFaceCase{"LowerCase", "a[face:01.gif]b", "a" + Face("01.Gif") + "b"},
                    TFaceCase{"UpperCase", "[FACE:07.GIF]", Face("07.Gif")},
                    TFaceCase{"Hundred", "[face:100.gif]", Face("100.Gif")},
                    TFaceCase{"Last", "[Face:120.Gif][face:120.gif]", Face("120.Gif") + Face("120.Gif")},
                    TFaceCase{"OutOfRange", "[face:121.gif][face:00.gif]", "[face:121.gif][face:00.gif]"},
                    TFaceCase{"NotZeroPadded", "[face:1.gif]", "[face:1.gif]"},
                    TFaceCase{"ExtraDigits", "[face:011.gif][face:0100.gif][face:099.gif]",
                              "[face:011.gif][face:0100.gif][face:099.gif]"},
                    TFaceCase{"BrokenThenGood", "[face:[face:12.gif][face:12.gi]",
                              "[face:" + Face("12.Gif") + "[face:12.gi]"},
                    TFaceCase{"AdjacentAndRepeated", "[face:10.gif][face:10.gif]x[face:99.gif]",
                              Face("10.Gif") + Face("10.Gif") + "x" + Face("99.Gif")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ReplaceFaceTagsAllTest, EveryEmoticonInBothCases) {
    for (int n = 1; n <= 120; ++n) {
        const QString name = FaceName(n);
        const QString tag = FaceTag(name);
        EXPECT_EQ(ReplaceFaceTags("x" + tag.toUpper() + tag, "/f/"),
                  "x" + Face(name.toLatin1().constData()) + Face(name.toLatin1().constData()))
            << n;
    }
}

TEST(PrepareMessageContentTest, WaitingPictureForThePaneWebRootForHistory) {
    const QString content = "a[img:ABC]b[face:02.gif][IMG:abc]";
    const QString imgData = R"~({"imagelist":[{"filename":"ABC.jpg"},{"filename":""},{"filename":"zz.png"}]})~";
    const TMessageContent c =
        PrepareMessageContent(content, imgData, "/i/WaitImg.gif", "http://img.x/up/", "/f/");
    const QString wait = R"~(<img id="ABC" border="0" src="/i/WaitImg.gif" onerror="this.src='errorimg.gif'">)~";
    const QString web = R"~(<img id="ABC" border="0" src="http://img.x/up/ABC.jpg" onerror="this.src='errorimg.gif'">)~";
    EXPECT_EQ(c.Display, "a" + wait + "b" + Face("02.Gif") + wait);
    EXPECT_EQ(c.History, "a" + web + "b" + Face("02.Gif") + web);
}

TEST(PrepareMessageContentTest, BlankOrBrokenPictureListReplacesOnlyEmoticons) {
    for (const QString imgData : {QString(), QString(R"~({"imagelist":[]})~"), QString("{oops"),
                                  QString(R"~({"imagelist":5})~")}) {
        const TMessageContent c = PrepareMessageContent("[img:abc][face:03.gif]", imgData, "/w", "http://r/", "/f/");
        EXPECT_EQ(c.Display, "[img:abc]" + Face("03.Gif")) << imgData.toStdString();
        EXPECT_EQ(c.History, c.Display);
    }
}

TEST(PictureIdTest, NameWithoutExtension) {
    EXPECT_EQ(PictureId("abc.jpg"), "abc");
    EXPECT_EQ(PictureId("a.b.png"), "a.b");
    EXPECT_EQ(PictureId("abc"), "abc");
}

} // namespace
