#include "MessagePane.h"

#include "Desktop.h"
#include "HttpPeer.h"
#include "ImageRef.h"
#include "MessageHtml.h"
#include "PathInfo.h"
#include "RemoteImageCache.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <gtest/gtest.h>

namespace {

QByteArray Png(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Catches what the pane hands to the desktop: QDesktopServices' own hook,
// so no browser is started by the tests.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    TUrlCatcher() {
        for (const char* scheme : {"http", "https", "file", "javascript", "ftp"})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~TUrlCatcher() override {
        for (const char* scheme : {"http", "https", "file", "javascript", "ftp"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened.append(url); }
};

class MessagePaneTest : public testing::Test {
protected:
    void SetUp() override {
        PathInfo().SetProgramDir(FProgram.path());
        PathInfo().SetDataDir(FData.path());
        const QString images = PathInfo().ImagesPath();
        for (const char* name : {"errorimg.gif", "WaitImg.gif"})
            ASSERT_TRUE(QFile::copy(SourceDir() + "/data/images/" + name, images + name));
        WriteImage(images + "green.png", 40, 30);
        TRemoteImageCache::Instance().Clear();
        TMessagePane::SetImageWebRoot(FWeb.Root() + "up/");
        FWeb.Set("/up/ok.png", THttpPeer::Response(200, "image/png", Png(50, 20)));
        FWeb.Set("/up/garbage.png", THttpPeer::Response(200, "image/png", "this is no picture"));
        FWeb.Set("/up/moved.png",
                 THttpPeer::Response(302, "text/plain", "",
                                     "Location: " + FOther.Root().toUtf8() + "x.png\r\n"));
        FOther.Set("/x.png", THttpPeer::Response(200, "image/png", Png(60, 60)));
        FPane.resize(400, 200);
    }
    void TearDown() override {
        TMessagePane::SetImageWebRoot({});
        PathInfo().SetProgramDir({});
        PathInfo().SetDataDir({});
    }

    static void WriteImage(const QString& path, int w, int h) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Png(w, h));
    }

    // Every picture of the document: its document name.
    static QStringList ImageNames(const TMessagePane& pane) {
        QStringList names;
        for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isImageFormat())
                    names.append(it.fragment().charFormat().toImageFormat().name());
            }
        }
        return names;
    }
    // The size of the picture the pane shows under a document name.
    static QSize Shown(TMessagePane& pane, const QString& name) {
        const QVariant v = pane.document()->resource(QTextDocument::ImageResource, QUrl(name));
        return v.value<QImage>().size();
    }
    QSize ShownById(const QString& id) {
        for (const QString& name : ImageNames(FPane)) {
            QString i;
            if (ImageRef::Decode(name, &i, nullptr) && i == id)
                return Shown(FPane, name);
        }
        return {};
    }

    const QSize ErrorSize{16, 16};
    const QSize WaitSize{32, 16};
    QTemporaryDir FProgram;
    QTemporaryDir FData;
    THttpPeer FWeb;
    THttpPeer FOther;
    TMessagePane FPane;
};

TEST_F(MessagePaneTest, EachFragmentIsANewBlockAndClearEmpties) {
    FPane.AppendHtml(MakeHintHtml("first"));
    FPane.AppendHtml(MakeSystemMessageHtml("【系统消息】", "second"));
    EXPECT_EQ(FPane.toPlainText(), "first\n【系统消息】  second");
    FPane.ClearPane();
    EXPECT_EQ(FPane.toPlainText(), "");
    EXPECT_EQ(FPane.document()->blockCount(), 1);
    FPane.AppendHtmlBurst({MakeHintHtml("a"), "  ", MakeHintHtml("b")});
    EXPECT_EQ(FPane.toPlainText(), "a\nb");
}

TEST_F(MessagePaneTest, WriteHtmlToBrowserIgnoresBlankAndScrollsToEnd) {
    FPane.show();
    WriteHtmlToBrowser(&FPane, " \r\n ", true);
    EXPECT_EQ(FPane.toPlainText(), "");
    for (int i = 0; i < 60; ++i)
        WriteHtmlToBrowser(&FPane, MakeHintHtml(QString::number(i)), false);
    EXPECT_EQ(FPane.verticalScrollBar()->value(), 0);
    WriteHtmlToBrowser(&FPane, MakeHintHtml("last"), true);
    EXPECT_GT(FPane.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(FPane.verticalScrollBar()->value(), FPane.verticalScrollBar()->maximum());
}

TEST_F(MessagePaneTest, LoadCustomImageSwapsTheWaitingPictureById) {
    const QString wait = PathInfo().WaitImgFile();
    const QString green = PathInfo().ImagesPath() + "green.png";
    FPane.AppendHtml("x" + MakeImageHtml("abc", wait) + MakeImageHtml("other", wait));
    EXPECT_EQ(FPane.ImageSourceOf("abc"), wait);
    EXPECT_EQ(ShownById("abc"), WaitSize);
    EXPECT_FALSE(FPane.LoadCustomImage("nope", green));

    // more text after the picture, and the same picture in a later message
    FPane.AppendHtml(MakeHintHtml("later"));
    FPane.AppendHtml(MakeImageHtml("abc", wait));
    ASSERT_TRUE(FPane.LoadCustomImage("abc", green));
    EXPECT_EQ(FPane.ImageCountWithId("abc"), 2);
    EXPECT_EQ(ShownById("abc"), QSize(40, 30));
    EXPECT_EQ(FPane.ImageSourceOf("other"), wait);

    FPane.ClearPane();
    EXPECT_FALSE(FPane.LoadCustomImage("abc", green));
    FPane.AppendHtml(MakeHintHtml("again"));
    FPane.AppendHtml(MakeImageHtml("abc", wait));
    EXPECT_TRUE(FPane.LoadCustomImage("abc", green));
    EXPECT_EQ(FPane.ImageSourceOf("abc"), green);
    EXPECT_EQ(ShownById("abc"), QSize(40, 30));
}

TEST_F(MessagePaneTest, RemotePictureArrivesFromTheWebRootAndIsShared) {
    QSignalSpy resolved(&FPane, &TMessagePane::ImageResolved);
    FPane.AppendHtml(MakeImageHtml("p", PathInfo().WaitImgFile()));
    const QString url = FWeb.Root() + "up/ok.png";
    ASSERT_TRUE(FPane.LoadCustomImage("p", url));
    EXPECT_EQ(ShownById("p"), WaitSize); // until it arrives
    ASSERT_TRUE(WaitUntil([&] { return resolved.count() == 1; }));
    EXPECT_TRUE(resolved.at(0).at(1).toBool());
    EXPECT_EQ(ShownById("p"), QSize(50, 20));

    TMessagePane second;
    second.AppendHtml(MakeImageHtml("q", url));
    EXPECT_EQ(Shown(second, ImageNames(second).value(0)), QSize(50, 20));
    EXPECT_EQ(FWeb.Requests(), QList<QByteArray>{"/up/ok.png"});
}

struct TFailCase {
    const char* Name;
    const char* Path;
};
// ctest lists the case by its name, not by its bytes.
void PrintTo(const TFailCase& c, std::ostream* os) {
    *os << c.Name;
}

class FailedPictureTest : public MessagePaneTest, public testing::WithParamInterface<TFailCase> {};

TEST_P(FailedPictureTest, FallsBackToTheErrorPicture) {
    QSignalSpy resolved(&FPane, &TMessagePane::ImageResolved);
    FPane.AppendHtml(MakeImageHtml("p", FWeb.Root() + GetParam().Path));
    EXPECT_EQ(ShownById("p"), WaitSize);
    ASSERT_TRUE(WaitUntil([&] { return resolved.count() == 1; }));
    EXPECT_FALSE(resolved.at(0).at(1).toBool());
    EXPECT_EQ(ShownById("p"), ErrorSize);
    EXPECT_EQ(FOther.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedPictureTest,
                         testing::Values(TFailCase{"NotFound", "up/none.png"},
                                         TFailCase{"Garbage", "up/garbage.png"},
                                         TFailCase{"RedirectElsewhere", "up/moved.png"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MessagePaneTest, LocalPicturesOnlyFromTheProgramFolders) {
    QTemporaryDir outside;
    WriteImage(outside.filePath("secret.png"), 70, 70);
    WriteImage(FData.filePath("capture.png"), 30, 30);
    FPane.AppendHtml(MakeImageHtml("a", outside.filePath("secret.png")) +
                     MakeImageHtml("b", "file://" + outside.filePath("secret.png")) +
                     MakeImageHtml("c", PathInfo().ImagesPath() + "../../" +
                                            QDir(outside.path()).dirName() + "/secret.png") +
                     MakeImageHtml("d", FData.filePath("capture.png")) +
                     MakeImageHtml("e", "green.png") +
                     MakeImageHtml("f", PathInfo().ImagesPath() + "gone.png"));
    EXPECT_EQ(ShownById("a"), ErrorSize);
    EXPECT_EQ(ShownById("b"), ErrorSize);
    EXPECT_EQ(ShownById("c"), ErrorSize);
    EXPECT_EQ(ShownById("d"), QSize(30, 30));
    EXPECT_EQ(ShownById("e"), QSize(40, 30));
    EXPECT_EQ(ShownById("f"), ErrorSize);
}

// A screen capture wider than the pane shows scaled to its width, whether it
// is a local file or arrives from the picture server; small ones stay as
// they are.
TEST_F(MessagePaneTest, WidePicturesAreScaledToThePane) {
    WriteImage(FData.filePath("wide.png"), 1200, 300);
    FWeb.Set("/up/wide.png", THttpPeer::Response(200, "image/png", Png(1000, 500)));
    QSignalSpy resolved(&FPane, &TMessagePane::ImageResolved);
    FPane.AppendHtml(MakeImageHtml("local", FData.filePath("wide.png")) +
                     MakeImageHtml("remote", FWeb.Root() + "up/wide.png") +
                     MakeImageHtml("small", "green.png"));
    EXPECT_EQ(ShownById("remote"), WaitSize); // asks for it
    ASSERT_TRUE(WaitUntil([&] { return resolved.count() == 1; }));
    const int room = FPane.viewport()->width();
    for (const char* id : {"local", "remote"}) {
        const QSize shown = ShownById(id);
        EXPECT_LE(shown.width(), room) << id;
        EXPECT_GT(shown.width(), room / 2) << id;
    }
    EXPECT_NEAR(ShownById("local").height() * 4, ShownById("local").width(), 4);
    EXPECT_NEAR(ShownById("remote").height() * 2, ShownById("remote").width(), 2);
    EXPECT_EQ(ShownById("small"), QSize(40, 30));
}

TEST_F(MessagePaneTest, LinksOpenOnlyForHttpAndHttps) {
    TUrlCatcher catcher;
    QSignalSpy refused(&FPane, &TMessagePane::LinkRefused);
    for (const char* url : {"http://a.cn/x", "https://b.cn", "javascript:alert(1)",
                            "file:///etc/passwd", "ftp://c.cn", "x.html"})
        emit FPane.anchorClicked(QUrl(url));
    EXPECT_EQ(catcher.Opened, (QList<QUrl>{QUrl("http://a.cn/x"), QUrl("https://b.cn")}));
    EXPECT_EQ(refused.count(), 4);

    catcher.Opened.clear();
    EXPECT_TRUE(OpenInBrowser("http://a.cn/banner"));
    EXPECT_FALSE(OpenInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(OpenInBrowser("javascript:alert(1)"));
    EXPECT_EQ(catcher.Opened, QList<QUrl>{QUrl("http://a.cn/banner")});
}

TEST_F(MessagePaneTest, PaneStyling) {
    EXPECT_EQ(FPane.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(FPane.isUndoRedoEnabled());
    FPane.SetInstructionPane(true);
    EXPECT_EQ(FPane.document()->rootFrame()->frameFormat().background().color(), QColor("#E7EDF3"));
    FPane.AppendHtml(MakeHintHtml("x"));
    FPane.ClearPane();
    EXPECT_EQ(FPane.document()->rootFrame()->frameFormat().background().color(), QColor("#E7EDF3"));
    FPane.SetInstructionPane(false);
    EXPECT_EQ(FPane.document()->rootFrame()->frameFormat().background().style(), Qt::NoBrush);
}

TEST_F(MessagePaneTest, ShowHtmlFileDecodesTheCodePage) {
    const QString file = FData.filePath("notice.html");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "公告" in GBK, then a script that must not survive
    f.write("<html><body><DIV>\xB9\xAB\xB8\xE6 ok</DIV><script>alert(1)</script></body></html>");
    f.close();
    FPane.AppendHtml(MakeHintHtml("old"));
    ASSERT_TRUE(FPane.ShowHtmlFile(file));
    EXPECT_EQ(FPane.toPlainText(), "公告 ok");
    EXPECT_FALSE(FPane.ShowHtmlFile(FData.filePath("missing.html")));
}

// A page shows its head, takes relative pictures from its own address and
// pictures only from its own server; cleared, the pane is a message pane
// again.
TEST_F(MessagePaneTest, PageTakesPicturesFromItsOwnServerOnly) {
    FOther.Set("/expert/12.png", THttpPeer::Response(200, "image/png", Png(64, 64)));
    QSignalSpy resolved(&FPane, &TMessagePane::ImageResolved);
    const QUrl page(FOther.Root() + "expert/li.html");
    FPane.AppendHtml(MakeHintHtml("old"));
    FPane.ShowPage("<html><head><a href=../hudong.asp?pid=li><img id=photo src=12.png></a>"
                   "<img id=web src=" + FWeb.Root() + "up/ok.png>"
                   "<img id=disk src=" + PathInfo().ImagesPath() + "green.png></head>"
                   "<body>简介</body></html>",
                   page);
    EXPECT_EQ(FPane.PageAddress(), page);
    EXPECT_EQ(FPane.toPlainText().right(2), "简介");
    EXPECT_EQ(FPane.ImageSourceOf("photo"), FOther.Root() + "expert/12.png");
    EXPECT_EQ(ShownById("web"), ErrorSize); // the picture web root is not the page's server
    EXPECT_EQ(ShownById("photo"), WaitSize);
    EXPECT_EQ(ShownById("disk"), WaitSize);
    ASSERT_TRUE(WaitUntil([&] { return resolved.count() == 2; }));
    EXPECT_EQ(ShownById("photo"), QSize(64, 64));
    EXPECT_EQ(ShownById("disk"), ErrorSize); // a path on the page's server, which has none
    EXPECT_TRUE(FWeb.Requests().isEmpty());
    QTextCursor cursor(FPane.document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().anchorHref(), FOther.Root() + "hudong.asp?pid=li");

    FPane.ClearPane();
    EXPECT_TRUE(FPane.PageAddress().isEmpty());
    FPane.AppendHtml(MakeImageHtml("web", FWeb.Root() + "up/ok.png"));
    EXPECT_EQ(ShownById("web"), WaitSize);
    ASSERT_TRUE(WaitUntil([&] { return resolved.count() == 3; }));
    EXPECT_EQ(ShownById("web"), QSize(50, 20));
}

TEST_F(MessagePaneTest, NicknameIsShownAsText) {
    const QString name = "<b>M&amp;</b><img src=x onerror=alert(1)>";
    FPane.AppendHtml(MakeMessageHtml(1, false, name, "10:00", "hi", R"({"name":"A","size":9})"));
    FPane.AppendHtml(MakeMessageHtml(2, false, name, "10:01", "hi", R"({"name":"A","size":9})"));
    EXPECT_EQ(FPane.toPlainText(), name + "  10:00\nhi\n【" + name + "】专家  10:01\nhi");
    EXPECT_TRUE(ImageNames(FPane).isEmpty());
}

// Hostile content as it could arrive in a message, a nickname or a notice.
struct THostileCase {
    const char* Name;
    QString Html;
};
void PrintTo(const THostileCase& c, std::ostream* os) {
    *os << c.Name;
}

class HostileContentTest : public MessagePaneTest,
                           public testing::WithParamInterface<THostileCase> {};

TEST_P(HostileContentTest, NoScriptNoForeignFetchNoUnsafeLink) {
    TUrlCatcher catcher;
    QString html = GetParam().Html;
    html.replace("$OTHER", FOther.Root());
    html.replace("$WEB", FWeb.Root());
    FPane.show();
    FPane.AppendHtml(
        MakeMessageHtml(1, false, "Mallory", "10:00", html, R"({"name":"A","size":9})"));
    FPane.AppendHtml(MakeHintHtml("after"));
    // lay out and paint, so every picture is asked for
    FPane.document()->adjustSize();
    FPane.repaint();
    for (const QString& name : ImageNames(FPane))
        Shown(FPane, name);
    QTest::qWait(100);

    const QString stored = FPane.document()->toHtml();
    for (const char* word :
         {"<script", "onerror", "onclick", "onload", "javascript:", "<iframe", "<style>"})
        EXPECT_FALSE(stored.contains(word, Qt::CaseInsensitive)) << word;
    EXPECT_FALSE(FPane.toPlainText().contains("alert"));
    EXPECT_TRUE(FPane.toPlainText().endsWith("after"));
    EXPECT_EQ(FOther.Connections(), 0);
    for (QTextBlock b = FPane.document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor() && !f.anchorHref().isEmpty()) {
                const QUrl href(f.anchorHref());
                EXPECT_TRUE(href.scheme() == "http" || href.scheme() == "https")
                    << f.anchorHref().toStdString();
                emit FPane.anchorClicked(href);
            }
        }
    }
    for (const QUrl& opened : catcher.Opened)
        EXPECT_TRUE(opened.scheme() == "http" || opened.scheme() == "https");
}

QString Nested(const QString& open, const QString& close, int depth) {
    return open.repeated(depth) + "deep" + close.repeated(depth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileContentTest,
    testing::Values(
        THostileCase{"ScriptTag", "<script>alert(1)</script>hi"},
        THostileCase{"ScriptInName", "<SCRIPT>alert('x')</SCRIPT>"},
        THostileCase{
            "EventHandlers",
            R"~(<img src="x" onerror="alert(1)"><b onclick="alert(2)">b</b><body onload="alert(3)">)~"},
        THostileCase{
            "JavascriptLink",
            R"~(<a href="javascript:alert(1)">click</a><a href="JAVASCRIPT&colon;alert(1)">c2</a>)~"},
        THostileCase{"FileLink",
                     R"~(<a href="file:///etc/passwd">p</a><a href=" file:/etc">q</a>)~"},
        THostileCase{
            "ForeignPicture",
            R"~(<img src="$OTHERx.png"><img src="$WEBx.png"><img src="$WEBup/../x.png">)~"},
        THostileCase{
            "ForeignCssPicture",
            R"~(<div style="background-image:url($OTHERx.png)">d</div><table background="$OTHERx.png"><tr><td background="$OTHERx.png">t</td></tr></table>)~"},
        THostileCase{
            "IframeAndObject",
            R"~(<iframe src="$OTHERx"></iframe><object data="$OTHERx"></object><embed src="$OTHERx">)~"},
        THostileCase{
            "StyleSheetImport",
            R"~(<style>@import url($OTHERx.css);</style><link rel="stylesheet" href="$OTHERx.css">)~"},
        THostileCase{"HugePicture", R"~(<img src="green.png" width="100000" height="100000">)~"},
        THostileCase{"HugeNestedDivs", Nested("<div>", "</div>", 20000)},
        THostileCase{"HugeNestedTables", Nested("<table><tr><td>", "</td></tr></table>", 5000)},
        THostileCase{"HugeWord", QString(300000, u'w')},
        THostileCase{"HugeNbspWord", QString("w&nbsp;").repeated(100000)},
        THostileCase{"UnclosedNesting", QString("<font><span><b>").repeated(20000) + "x"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace

#include "MessagePaneTest.moc"
