/*
 * Drives the web pages in a real browser engine against a loopback server and checks what a user
 * would see: addresses, titles, tool bar actions, panels and menus. The shared server answers at
 * once or, for "/slow" paths, holds a load until Release(). A page gets its address before show(),
 * which creates the browser view and starts loading. From then on the work is asynchronous, so the
 * tests wait for a title, a state or a server count, and use a fixed pause where something must
 * not happen.
 */
#include "GuardedWebPage.h"
#include "HttpPeer.h"
#include "LoadErrorPanel.h"
#include "LoadErrorText.h"
#include "LoadingPanel.h"
#include "SignInValues.h"
#include "TestSupport.h"
#include "WebPageFactory.h"
#include "frmActivities.h"
#include "frmExpertWeb.h"
#include "frmIntro.h"
#include "frmKnowledge.h"
#include "frmNavi.h"
#include "frmQuotation.h"
#include "frmResearch.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// The engine's helper processes start once per test program and are slow to
// do so under sanitizers; every wait allows for that.
constexpr int kLoadMs = 30000;

// Holds one page at a time in FPage, so View(), Surface() and the wait helpers need no page
// argument but must not be used before FPage is set. The server lives for the whole suite, hence
// its request counts grow across tests.
class WebPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FPeer = new THttpPeer(QStringLiteral(WEB_TEST_PAGES));
        ASSERT_TRUE(FPeer->Listen());
    }
    static void TearDownTestSuite() {
        delete FPeer;
        FPeer = nullptr;
    }
    void TearDown() override {
        // The page is destroyed before the sign-in values are reset, and the reset keeps one
        // test's addresses out of the next.
        FPage.reset();
        SignIn() = TSignInValues{};
    }

    // Shows the page (which opens its start address) and waits for the page
    // titled `title`.
    template <class T> T* Show(T* page, const QString& title) {
        FPage.reset(page);
        page->resize(800, 600);
        page->show();
        EXPECT_TRUE(page->View() != nullptr);
        EXPECT_TRUE(WaitForTitle(title)) << "title " << page->View()->title().toStdString();
        return page;
    }
    bool WaitForTitle(const QString& title) {
        auto* view = static_cast<TfrmWebPage*>(FPage.get())->View();
        // While a new load runs, the view may still carry an old title, and a new title may arrive
        // before the load ends; both conditions together mean the page is there.
        return WaitUntil([&] { return view->title() == title && !view->page()->isLoading(); },
                         kLoadMs);
    }
    // The static_cast is unchecked: FPage must hold a TfrmWebPage, and the result is null until
    // that page is shown.
    QWebEngineView* View() const { return static_cast<TfrmWebPage*>(FPage.get())->View(); }
    // The widget that receives the browser's mouse input.
    QWidget* Surface() const {
        WaitUntil([this] { return View()->focusProxy() != nullptr; }, kLoadMs);
        return View()->focusProxy();
    }

    // Clicks until the page shows the click's effect: the renderer drops
    // input that arrives before its first frame is on screen, and nothing
    // tells the widget side when that is.
    bool ClickUntil(Qt::MouseButton button, QPoint at, const std::function<bool()>& effect) {
        // 20 attempts of one second each bound the waiting for the effect at about 20 seconds. The
        // effect must stay true once reached, because another click follows whenever it is not
        // seen in time.
        for (int attempt = 0; attempt < 20; ++attempt) {
            QTest::mouseClick(Surface(), button, {}, at);
            if (WaitUntil(effect, 1000))
                return true;
        }
        return false;
    }
    bool ClickUntilTitle(Qt::MouseButton button, QPoint at, const QString& title) {
        // The effect is the title alone, so that a click is not repeated while the new page is
        // still loading; WaitForTitle() then waits for the end of the load.
        return ClickUntil(button, at, [&] { return View()->title() == title; }) &&
               WaitForTitle(title);
    }

    static THttpPeer* FPeer;
    std::unique_ptr<QWidget> FPage;
};

THttpPeer* WebPageTest::FPeer = nullptr;

int VisibleWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

QMenu* OpenMenu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

// Links on index.html, each an 300x80 block: where to click and which page
// it leads to.
struct TLinkCase {
    const char* Name;
    QPoint At;
    const char* Title;
    const char* Path;
    bool NewWindow;
};

// Found by googletest through argument-dependent lookup; without it a failing case is printed as
// raw bytes.
void PrintTo(const TLinkCase& c, std::ostream* os) {
    *os << c.Name;
}

class WebPageLinkTest : public WebPageTest, public ::testing::WithParamInterface<TLinkCase> {};

TEST_P(WebPageLinkTest, LinkOpensInTheSamePageAndBackReturns) {
    const TLinkCase& c = GetParam();
    auto* page = new TfrmQuotation;
    page->pHref = FPeer->Url(QStringLiteral("/index.html")).toString();
    Show(page, QStringLiteral("index"));
    // The view and its page exist only after Show(). The signal is named by text, so a misspelt
    // name shows up at run time, not at compile time.
    QSignalSpy redirected(View()->page(), SIGNAL(NewWindowRedirected(QUrl)));

    ASSERT_TRUE(ClickUntilTitle(Qt::LeftButton, c.At, QString::fromUtf8(c.Title)));
    // A link that asks for a new window is turned back into this page, once; a plain link raises
    // nothing.
    EXPECT_EQ(redirected.count(), c.NewWindow ? 1 : 0);
    EXPECT_EQ(View()->url(), FPeer->Url(QString::fromUtf8(c.Path)));
    EXPECT_EQ(VisibleWindows(), 1) << "no second browser window";

    ASSERT_TRUE(WaitUntil([&] { return page->BackAction()->isEnabled(); }, kLoadMs));
    page->BackAction()->trigger();
    EXPECT_TRUE(WaitForTitle(QStringLiteral("index")));
    EXPECT_EQ(View()->url(), FPeer->Url(QStringLiteral("/index.html")));
}

// The points are 100 pixels apart downwards, each inside its link's block. The first two links
// lead to the same page, one by asking for a new window and one not, so just the redirect count
// tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Links, WebPageLinkTest,
    ::testing::Values(TLinkCase{"NewWindowTarget", {40, 40}, "second", "/second.html", true},
                      TLinkCase{"SamePage", {40, 140}, "second", "/second.html", false},
                      TLinkCase{"ScriptPopup", {40, 240}, "third", "/third.html", true}),
    [](const ::testing::TestParamInfo<TLinkCase>& info) { return std::string(info.param.Name); });

TEST_F(WebPageTest, BackAndForwardFollowTheHistory) {
    auto* page = new TfrmResearch;
    page->pHref = FPeer->Url(QStringLiteral("/index.html")).toString();
    EXPECT_FALSE(page->BackAction()->isEnabled());
    EXPECT_FALSE(page->ForwardAction()->isEnabled());
    Show(page, QStringLiteral("index"));
    EXPECT_FALSE(page->BackAction()->isEnabled());
    EXPECT_FALSE(page->ForwardAction()->isEnabled());

    View()->setUrl(FPeer->Url(QStringLiteral("/second.html")));
    ASSERT_TRUE(WaitForTitle(QStringLiteral("second")));
    EXPECT_TRUE(WaitUntil([&] { return page->BackAction()->isEnabled(); }, kLoadMs));
    EXPECT_FALSE(page->ForwardAction()->isEnabled());

    page->BackAction()->trigger();
    ASSERT_TRUE(WaitForTitle(QStringLiteral("index")));
    // Now at index with second ahead: forward is enabled and back is not.
    EXPECT_TRUE(WaitUntil([&] { return page->ForwardAction()->isEnabled(); }, kLoadMs));
    EXPECT_FALSE(page->BackAction()->isEnabled());

    page->ForwardAction()->trigger();
    ASSERT_TRUE(WaitForTitle(QStringLiteral("second")));
    EXPECT_TRUE(WaitUntil([&] { return page->BackAction()->isEnabled(); }, kLoadMs));
    EXPECT_FALSE(page->ForwardAction()->isEnabled());

    // A new page after going back drops the forward entries.
    page->BackAction()->trigger();
    ASSERT_TRUE(WaitForTitle(QStringLiteral("index")));
    // The history becomes index, third; second is dropped, so forward turns off and back stays on.
    View()->setUrl(FPeer->Url(QStringLiteral("/third.html")));
    ASSERT_TRUE(WaitForTitle(QStringLiteral("third")));
    EXPECT_TRUE(WaitUntil([&] { return !page->ForwardAction()->isEnabled(); }, kLoadMs));
    EXPECT_TRUE(page->BackAction()->isEnabled());
}

// Each tool bar page's home button goes back to its own start address after
// the user browsed away.
struct THomeCase {
    const char* Name;
    // Creates a page, not yet shown, with `start` placed where its class takes the address from: a
    // sign-in value, pHref or SetStartUrl().
    std::function<TfrmWebToolPage*(const QUrl& start)> Make;
    const char* HomeCaption;
};

void PrintTo(const THomeCase& c, std::ostream* os) {
    *os << c.Name;
}

class WebPageHomeTest : public WebPageTest, public ::testing::WithParamInterface<THomeCase> {};

TEST_P(WebPageHomeTest, HomeReturnsToTheStartAddress) {
    const QUrl start = FPeer->Url(QStringLiteral("/index.html"));
    TfrmWebToolPage* page = GetParam().Make(start);
    EXPECT_EQ(page->HomeAction()->text(), QString::fromUtf8(GetParam().HomeCaption));
    Show(page, QStringLiteral("index"));

    // Leaves the start page twice, by a link and by setUrl(), so home is not just one step back.
    ASSERT_TRUE(ClickUntilTitle(Qt::LeftButton, QPoint(40, 140), QStringLiteral("second")));
    View()->setUrl(FPeer->Url(QStringLiteral("/third.html")));
    ASSERT_TRUE(WaitForTitle(QStringLiteral("third")));

    page->HomeAction()->trigger();
    ASSERT_TRUE(WaitForTitle(QStringLiteral("index")));
    EXPECT_EQ(View()->url(), start);
    // Home is a new visit, so back leads to where the user was.
    ASSERT_TRUE(WaitUntil([&] { return page->BackAction()->isEnabled(); }, kLoadMs));
    // The history is index, second, third, index, so one step back is third rather than second.
    page->BackAction()->trigger();
    EXPECT_TRUE(WaitForTitle(QStringLiteral("third")));
}

INSTANTIATE_TEST_SUITE_P(Pages, WebPageHomeTest,
                         ::testing::Values(THomeCase{"Knowledge",
                                                     [](const QUrl& start) -> TfrmWebToolPage* {
                                                         // The sign-in value is set before the page is
                                                         // constructed, so it is in place whether the
                                                         // constructor or show() reads it; TearDown() clears
                                                         // it.
                                                         SignIn().KnowledgeUrl = start.toString();
                                                         return new TfrmKnowledge;
                                                     },
                                                     " 百科"},
                                           THomeCase{"Activities",
                                                     [](const QUrl& start) -> TfrmWebToolPage* {
                                                         SignIn().ActivitiesUrl = start.toString();
                                                         return new TfrmActivities;
                                                     },
                                                     " 活动"},
                                           THomeCase{"Quotation",
                                                     [](const QUrl& start) -> TfrmWebToolPage* {
                                                         auto* page = new TfrmQuotation;
                                                         page->pHref = start.toString();
                                                         return page;
                                                     },
                                                     " 资讯"},
                                           THomeCase{"Research",
                                                     [](const QUrl& start) -> TfrmWebToolPage* {
                                                         auto* page = new TfrmResearch;
                                                         page->pHref = start.toString();
                                                         return page;
                                                     },
                                                     " 研究"},
                                           THomeCase{"Intro",
                                                     [](const QUrl& start) -> TfrmWebToolPage* {
                                                         auto* page = new TfrmIntro;
                                                         page->SetStartUrl(start);
                                                         return page;
                                                     },
                                                     " 指南"}),
                         [](const ::testing::TestParamInfo<THomeCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(WebPageTest, ToolBarCaptionsStartWithASpace) {
    TfrmKnowledge page;
    QStringList captions;
    for (QAction* action : page.ToolBar()->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral(" 百科"), QStringLiteral(" 返回"),
                                     QStringLiteral(" 前进"), QStringLiteral(" 刷新"),
                                     QStringLiteral(" 停止")}));
    for (QAction* action : page.ToolBar()->actions())
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
}

TEST_F(WebPageTest, PageScriptCannotCloseThePage) {
    auto* page = new TfrmQuotation;
    page->pHref = FPeer->Url(QStringLiteral("/close.html")).toString();
    // Show() is not used here: the spy must be in place before the title arrives, or an early
    // close request would go uncounted.
    FPage.reset(page);
    page->show();
    QSignalSpy closeAsked(View()->page(), &QWebEnginePage::windowCloseRequested);
    ASSERT_TRUE(WaitForTitle(QStringLiteral("close asked")));
    // The engine did pass the request on; nothing acted on it.
    ASSERT_TRUE(WaitUntil([&] { return closeAsked.count() > 0; }, kLoadMs));
    QTest::qWait(200);
    EXPECT_TRUE(page->isVisible());
    ASSERT_NE(page->View(), nullptr);
    EXPECT_TRUE(page->View()->isVisible());
    EXPECT_EQ(page->View()->url(), FPeer->Url(QStringLiteral("/close.html")));
    // Still a working page.
    page->RefreshAction()->trigger();
    EXPECT_TRUE(WaitForTitle(QStringLiteral("close asked")));
}

TEST_F(WebPageTest, LoadingPanelCoversTheBrowserWhileLoading) {
    auto* page = new TfrmResearch;
    page->pHref = FPeer->Url(QStringLiteral("/slow.html")).toString();
    // Show() would wait for a title that comes only after Release(), so the page is shown by hand.
    FPage.reset(page);
    EXPECT_FALSE(page->LoadingPanel()->isVisible());
    page->resize(800, 600);
    page->show();
    QSignalSpy progress(View(), &QWebEngineView::loadProgress);
    // Held() says that the request has reached the server; a Release() before that would find
    // nothing to answer, and the load would then hang.
    ASSERT_TRUE(WaitUntil([&] { return FPeer->Held() == 1; }, kLoadMs));
    ASSERT_TRUE(WaitUntil([&] { return page->LoadingPanel()->isVisible(); }, kLoadMs));
    // It covers the browser: the centre of the browser area is the panel's.
    QTest::qWait(100);
    // Equal geometry shows just that the panel lies in the right place. childAt() then shows that
    // it is above the browser, since it returns the topmost child at a point, here the panel or
    // one of its own children.
    EXPECT_EQ(page->LoadingPanel()->geometry(), View()->geometry());
    QWidget* atCentre = page->childAt(View()->geometry().center());
    ASSERT_NE(atCentre, nullptr);
    EXPECT_TRUE(atCentre == page->LoadingPanel() || page->LoadingPanel()->isAncestorOf(atCentre))
        << atCentre->metaObject()->className();

    FPeer->Release();
    ASSERT_TRUE(WaitForTitle(QStringLiteral("slow")));
    EXPECT_TRUE(WaitUntil([&] { return !page->LoadingPanel()->isVisible(); }, kLoadMs));
    for (const QList<QVariant>& report : progress) {
        EXPECT_GE(report.at(0).toInt(), 0);
        EXPECT_LE(report.at(0).toInt(), 100);
    }
    // Late progress reports after the end leave it hidden.
    QTest::qWait(200);
    EXPECT_FALSE(page->LoadingPanel()->isVisible());
}

TEST_F(WebPageTest, StopEndsASlowLoad) {
    auto* page = new TfrmResearch;
    page->pHref = FPeer->Url(QStringLiteral("/slow.html?stop")).toString();
    FPage.reset(page);
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return FPeer->Held() == 1 && page->LoadingPanel()->isVisible(); },
                          kLoadMs));
    page->StopAction()->trigger();
    EXPECT_TRUE(WaitUntil(
        [&] { return !View()->page()->isLoading() && !page->LoadingPanel()->isVisible(); },
        kLoadMs));
    // Stopped by the user is no failure.
    QTest::qWait(100);
    EXPECT_FALSE(page->ErrorPanel()->isVisible());
    // Empties the server's list of held requests, which later tests expect to start at none when
    // they wait for Held() == 1. A socket that the stop has already destroyed is skipped there.
    FPeer->Release();
}

// A page that cannot be reached shows the program's own Chinese page over the
// browser, never the engine's English one; "重试" loads the address again and
// a load that works hides it.
TEST_F(WebPageTest, FailedLoadShowsTheChineseErrorPage) {
    quint16 closedPort = 0;
    {
        // Port 0 gives a free port, different from the running server's; leaving the block closes
        // it, so connections to it are refused.
        QTcpServer probe; // a port that nobody listens on once it closes
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/Default.aspx?typeId=1").arg(closedPort));
    auto* page = new TfrmQuotation;
    page->pHref = refused.toString();
    FPage.reset(page);
    page->resize(800, 600);
    page->show();
    TLoadErrorPanel* panel = page->ErrorPanel();
    ASSERT_TRUE(WaitUntil([&] { return panel->isVisible(); }, kLoadMs));
    EXPECT_EQ(panel->FailedUrl(), refused);
    EXPECT_EQ(panel->Reason(), LoadErrorReason(TLoadErrorKind::Network, -102));
    QTest::qWait(100);
    QWidget* atCentre = page->childAt(View()->geometry().center());
    ASSERT_NE(atCentre, nullptr);
    EXPECT_TRUE(atCentre == panel || panel->isAncestorOf(atCentre));
    EXPECT_FALSE(page->LoadingPanel()->isVisible());
    QString text;
    // toPlainText() answers later through the callback. The added "." keeps `text` from being
    // empty even for a blank page, so the wait below can tell an answer from no answer yet. `text`
    // is captured by reference, so the callback must have run before the test ends.
    View()->page()->toPlainText([&](const QString& t) { text = t + QLatin1Char('.'); });
    ASSERT_TRUE(WaitUntil([&] { return !text.isEmpty(); }, kLoadMs));
    EXPECT_FALSE(text.contains(QStringLiteral("reached"))) << text.toStdString();

    // Retry: a new attempt, failing again the same way.
    QSignalSpy started(View(), &QWebEngineView::loadStarted);
    QTest::mouseClick(panel->RetryButton(), Qt::LeftButton);
    // The panel is still visible from the first failure, so without waiting for the start the next
    // wait could pass before the retry has begun.
    ASSERT_TRUE(WaitUntil([&] { return started.count() >= 1; }, kLoadMs));
    ASSERT_TRUE(
        WaitUntil([&] { return panel->isVisible() && !View()->page()->isLoading(); }, kLoadMs));
    EXPECT_EQ(panel->FailedUrl(), refused);

    View()->setUrl(FPeer->Url(QStringLiteral("/index.html")));
    ASSERT_TRUE(WaitForTitle(QStringLiteral("index")));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(WebPageTest, RefreshLoadsThePageAgain) {
    auto* page = new TfrmQuotation;
    // The query gives this test a request count of its own; the server ignores it when choosing
    // the file.
    page->pHref = FPeer->Url(QStringLiteral("/second.html?refresh")).toString();
    Show(page, QStringLiteral("second"));
    const int before = FPeer->Requests(QStringLiteral("/second.html?refresh"));
    ASSERT_GE(before, 1);
    page->RefreshAction()->trigger();
    // Exactly one more request: a page taken from a cache would leave the count at `before`.
    EXPECT_TRUE(WaitUntil(
        [&] { return FPeer->Requests(QStringLiteral("/second.html?refresh")) == before + 1; },
        kLoadMs));
    EXPECT_TRUE(WaitForTitle(QStringLiteral("second")));
}

// Right clicks: the guide, expert and navigation pages open no context menu;
// the others keep the browser's menu.
struct TContextCase {
    const char* Name;
    std::function<TfrmWebPage*()> Make;
    bool Menu;
};

void PrintTo(const TContextCase& c, std::ostream* os) {
    *os << c.Name;
}

class WebPageContextTest : public WebPageTest,
                           public ::testing::WithParamInterface<TContextCase> {};

TEST_P(WebPageContextTest, RightClick) {
    TfrmWebPage* page = GetParam().Make();
    page->SetStartUrl(FPeer->Url(QStringLiteral("/context.html")));
    Show(page, QStringLiteral("context"));

    // The click reached the page...
    ASSERT_TRUE(
        ClickUntilTitle(Qt::RightButton, QPoint(200, 200), QStringLiteral("right click 1")));
    // ...and the menu follows it, or never comes.
    if (GetParam().Menu) {
        EXPECT_TRUE(WaitUntil([] { return OpenMenu() != nullptr; }, kLoadMs));
        // Looked up again, since the menu may have closed after the wait; it is closed so that it
        // does not stay open over the tests that follow.
        if (QMenu* menu = OpenMenu())
            menu->close();
    } else {
        // A missing menu cannot be waited for, so it gets 300 ms to appear.
        QTest::qWait(300);
        EXPECT_EQ(OpenMenu(), nullptr);
    }
}

// Three pages without a menu and one, Knowledge, with it; the latter shows that the check can find
// a menu at all.
INSTANTIATE_TEST_SUITE_P(
    Pages, WebPageContextTest,
    ::testing::Values(
        TContextCase{"Intro", [] { return static_cast<TfrmWebPage*>(new TfrmIntro); }, false},
        TContextCase{"ExpertWeb", [] { return static_cast<TfrmWebPage*>(new TfrmExpertWeb); },
                     false},
        TContextCase{"Navi", [] { return static_cast<TfrmWebPage*>(new TfrmNavi); }, false},
        TContextCase{"Knowledge", [] { return static_cast<TfrmWebPage*>(new TfrmKnowledge); },
                     true}),
    [](const ::testing::TestParamInfo<TContextCase>& info) {
        return std::string(info.param.Name);
    });

TEST_F(WebPageTest, OnlyWebAddressesAreOpened) {
    auto* page = new TfrmNavi;
    page->SetStartUrl(FPeer->Url(QStringLiteral("/index.html")));
    Show(page, QStringLiteral("index"));
    // The file exists among the test pages and both addresses would give the title "second", so an
    // unchanged title proves that neither was loaded.
    const QUrl local = QUrl::fromLocalFile(QStringLiteral(WEB_TEST_PAGES "/second.html"));
    for (const QUrl& url : {local, QUrl(QStringLiteral("data:text/html,<title>second</title>"))}) {
        View()->setUrl(url);
        QTest::qWait(500);
        EXPECT_EQ(View()->url(), FPeer->Url(QStringLiteral("/index.html")))
            << url.toString().toStdString();
        EXPECT_EQ(View()->title(), QStringLiteral("index"));
    }
}

TEST_F(WebPageTest, PageWithoutAUsableAddressStaysBlank) {
    // A file address in the sign-in values gives no start address, so the page has nothing to
    // open.
    SignIn().KnowledgeUrl = QStringLiteral("file:///etc/passwd");
    auto* page = new TfrmKnowledge;
    FPage.reset(page);
    page->show();
    EXPECT_TRUE(
        WaitUntil([&] { return View()->url() == QUrl(QStringLiteral("about:blank")); }, kLoadMs));
    EXPECT_TRUE(WaitUntil([&] { return !View()->page()->isLoading(); }, kLoadMs));
}

TEST_F(WebPageTest, FactoryMakesEachPageWithoutStartingTheBrowser) {
    struct TRow {
        const char* Caption;
        const char* Class;
    };
    const TRow rows[] = {
        {"交易指南", "TfrmIntro"},      {"我的资讯", "TfrmQuotation"},
        {"我的研究", "TfrmResearch"},   {"我的百科", "TfrmKnowledge"},
        {"我的活动", "TfrmActivities"}, {"我的专家", "TfrmExpertWeb"},
        {"导航管理", "TfrmNavi"},
    };
    for (const TRow& row : rows) {
        std::unique_ptr<QWidget> widget(CreateWebPage(QString::fromUtf8(row.Caption)));
        ASSERT_NE(widget, nullptr) << row.Caption;
        EXPECT_STREQ(widget->metaObject()->className(), row.Class);
        auto* page = qobject_cast<TfrmWebPage*>(widget.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Caption(), QString::fromUtf8(row.Caption));
        EXPECT_EQ(page->View(), nullptr) << "browser created before the page is shown";
    }
    for (const char* caption : {"交易互动", "", "我的资讯 "})
        EXPECT_EQ(CreateWebPage(QString::fromUtf8(caption)), nullptr) << caption;
}

// Helper processes of the browser engine started by this test program.
int EngineProcesses() {
    int n = 0;
    const QString self = QString::number(::getpid());
    // Each process has a directory named by its ID; entries whose stat cannot be opened, for
    // example because the process has just ended, are skipped.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QString line = QString::fromLocal8Bit(stat.readAll());
        // The name in parentheses may itself hold spaces or parentheses, so fields are counted
        // from the last ")". In "4711 (QtWebEngineProc) S 4700 ..." skipping two characters leaves
        // "S 4700 ...", so rest[0] is the state and rest[1] the parent's ID.
        const int close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        // Linux cuts the name to 15 characters, so QtWebEngineProcess reads as QtWebEngineProc.
        // Direct children of this program count, not processes started by those.
        if (line.contains(QLatin1String("(QtWebEngineProc")) && rest.size() > 1 &&
            rest.at(1) == self)
            ++n;
    }
    return n;
}

TEST_F(WebPageTest, EngineStartsWhenAPageIsFirstShown) {
    // Earlier tests may already have shown a page in this process; the zero expected below means
    // something only if none has.
    if (EngineProcesses() > 0)
        GTEST_SKIP() << "the engine was started by an earlier test of this process";
    std::vector<std::unique_ptr<QWidget>> pages;
    for (const char* caption : {"交易指南", "我的资讯", "我的研究", "我的专家", "导航管理"})
        pages.emplace_back(CreateWebPage(QString::fromUtf8(caption)));
    // Gives the helpers of a wrongly early start time to appear in /proc.
    QTest::qWait(500);
    EXPECT_EQ(EngineProcesses(), 0);

    // Index 1 is "我的资讯" in the list above, which makes the unchecked cast right; the two have to
    // be changed together.
    auto* page = static_cast<TfrmQuotation*>(pages.at(1).get());
    // pHref is replaced before show(), so the page opens the test server instead of the address
    // the factory gave it.
    page->pHref = FPeer->Url(QStringLiteral("/index.html")).toString();
    page->show();
    EXPECT_TRUE(
        WaitUntil([&] { return page->View()->title() == QStringLiteral("index"); }, kLoadMs));
    EXPECT_GT(EngineProcesses(), 0);
}

TEST(LoadingPanelTest, ProgressReports) {
    struct TRow {
        int Progress;
        int Maximum;
        bool Visible;
        int Percent;
    };
    // The percentage is rounded down and kept within 0 to 100: 3 of 7 is 42.86 and gives 42, 250
    // of 100 gives 100, -5 gives 0. Reaching the maximum leaves the panel visible; a maximum of 0
    // hides it, with Percent() still at 100. The rows share one panel, so each starts from the
    // state the row before has left.
    const TRow rows[] = {
        {0, 100, true, 0},     {42, 100, true, 42}, {50, 200, true, 25},   {3, 7, true, 42},
        {250, 100, true, 100}, {-5, 100, true, 0},  {100, 100, true, 100}, {60, 0, false, 100},
    };
    QWidget host;
    host.resize(400, 300);
    // The host owns the panel and deletes it. The host is shown before the checks because
    // isVisible() is false for a child of a hidden window.
    auto* panel = new TLoadingPanel(&host);
    host.show();
    EXPECT_FALSE(panel->isVisible());
    for (const TRow& row : rows) {
        panel->Report(row.Progress, row.Maximum);
        EXPECT_EQ(panel->isVisible(), row.Visible) << row.Progress << "/" << row.Maximum;
        EXPECT_EQ(panel->Percent(), row.Percent) << row.Progress << "/" << row.Maximum;
    }
}

TEST_F(WebPageTest, FactoryPagesUseTheSignInValues) {
    SignIn().ServerHost = QStringLiteral("10.1.2.3");
    SignIn().CurDeptID = QStringLiteral("D07");
    std::unique_ptr<QWidget> quotation(CreateWebPage(QStringLiteral("我的资讯")));
    EXPECT_EQ(static_cast<TfrmQuotation*>(quotation.get())->pHref,
              QStringLiteral("http://10.1.2.3:82/Default.aspx?typeId=1"));
    std::unique_ptr<QWidget> experts(CreateWebPage(QStringLiteral("我的专家")));
    EXPECT_EQ(static_cast<TfrmWebPage*>(experts.get())->StartUrl(),
              QUrl(QStringLiteral("http://10.1.2.3:81/ExpList.aspx?DeptId='D07'")));
}

} // namespace
