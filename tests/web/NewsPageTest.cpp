// The trading news pages: the reader "交易快讯" and the writers' sign-in
// "快讯管理", in a real browser engine against a loopback HTTP server.
#include "AppSettings.h"
#include "HttpPeer.h"
#include "LoadingPanel.h"
#include "SignInValues.h"
#include "TestSupport.h"
#include "WebPageFactory.h"
#include "frmTWriter.h"
#include "frmWriterInfo.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kLoadMs = 30000;

// One server serves the whole suite, so request counts carry over from test to test; each test
// gets its own page and leaves default sign-in values behind.
class NewsPageTest : public ::testing::Test {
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
        FPage.reset();
        // SignIn() is shared by the whole program, so values set by one test would otherwise reach
        // the next.
        SignIn() = TSignInValues{};
    }
    // A reader whose clock says `now`, opening `path` of the test server.
    TfrmWriterInfo* Reader(const QString& path, const QTime& now = QTime(10, 0)) {
        auto* page = new TfrmWriterInfo;
        // FPage owns the page; the returned pointer is valid until the next Reader() call or
        // TearDown().
        FPage.reset(page);
        // The clock and the address are set before show(), which fixes the reload period and
        // starts the load.
        page->SetClock([now] { return QDateTime(QDate(2026, 6, 1), now); });
        page->SetStartUrl(FPeer->Url(path));
        page->resize(800, 600);
        return page;
    }
    bool Loaded(TfrmWebPage* page, const QString& title) {
        return WaitUntil(
            [&] {
                // View() is null until the page is shown. The title alone is not enough: it can be
                // set while the rest of the page is still arriving, as with the two halves of a
                // held page.
                return page->View() && page->View()->title() == title &&
                       !page->View()->page()->isLoading();
            },
            kLoadMs);
    }

    static THttpPeer* FPeer;
    std::unique_ptr<TfrmWebPage> FPage;
};

THttpPeer* NewsPageTest::FPeer = nullptr;

TEST(NewsPageAddressTest, TheReaderAsksForTheDepartmentBetweenQuotes) {
    TSignInValues signIn;
    signIn.ServerHost = QStringLiteral("10.1.2.3");
    signIn.CurDeptID = QStringLiteral("D07");
    const TAppSettings settings;
    // A default-constructed TAppSettings gives port 81 for both addresses; of the two, just the
    // reader's carries the department.
    EXPECT_EQ(TfrmWriterInfo::AddressFor(signIn, settings),
              QUrl(QStringLiteral("http://10.1.2.3:81/Default.aspx?deptId='D07'")));
    EXPECT_EQ(TfrmTWriter::AddressFor(signIn, settings),
              QUrl(QStringLiteral("http://10.1.2.3:81/Signin.aspx")));

    // A department ID cannot add query keys or leave the quotes.
    signIn.CurDeptID = QStringLiteral("1'&x=2#y");
    const QUrl hostile = TfrmWriterInfo::AddressFor(signIn, settings);
    // Inside the outer quotes ' becomes %27, & becomes %26, = becomes %3D and # becomes %23, so
    // the whole ID stays one value.
    EXPECT_EQ(hostile.query(QUrl::FullyEncoded), QStringLiteral("deptId='1%27%26x%3D2%23y'"));
    EXPECT_TRUE(hostile.fragment().isEmpty());
    EXPECT_EQ(hostile.path(), QStringLiteral("/Default.aspx"));

    // No usable host: no address at all (the page stays blank).
    for (const char* host : {"", "evil.example/path?", "a b"}) {
        // An empty host, one with a path and one with a space are each refused by both pages.
        signIn.ServerHost = QString::fromUtf8(host);
        EXPECT_TRUE(TfrmWriterInfo::AddressFor(signIn, settings).isEmpty()) << host;
        EXPECT_TRUE(TfrmTWriter::AddressFor(signIn, settings).isEmpty()) << host;
    }
}

TEST(NewsPageReloadTest, TradingHoursReloadEveryFiveMinutesOtherwiseEveryTen) {
    struct TCase {
        QTime Shown;
        int Period;
    };
    // The five-minute span includes 9:00:00 and excludes 17:00:00: 8:59:59 still gives 600000 ms,
    // 16:59:59 still 300000 ms.
    const TCase cases[] = {
        {QTime(0, 0), 600000},   {QTime(8, 59, 59), 600000}, {QTime(9, 0), 300000},
        {QTime(12, 30), 300000}, {QTime(16, 59), 300000},    {QTime(16, 59, 59), 300000},
        {QTime(17, 0), 600000},  {QTime(23, 59), 600000},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TfrmWriterInfo::ReloadPeriodFor(c.Shown), c.Period)
            << c.Shown.toString().toStdString();
}

TEST_F(NewsPageTest, ThePeriodIsFixedByTheClockWhenThePageIsShown) {
    for (const auto& [shown, period] :
         {std::pair{QTime(16, 59), 300000}, std::pair{QTime(17, 0), 600000}}) {
        TfrmWriterInfo* page = Reader(QStringLiteral("/index.html"), shown);
        EXPECT_EQ(page->ReloadPeriod(), 0);
        page->show();
        EXPECT_EQ(page->ReloadPeriod(), period) << shown.toString().toStdString();
        // Hidden and shown again later (another tab in between): unchanged.
        page->SetClock([] { return QDateTime(QDate(2026, 6, 1), QTime(3, 0)); });
        // At 3:00 a fresh choice would be 600000, so the 16:59 round fails if showing the page
        // again picks a new period.
        page->hide();
        page->show();
        EXPECT_EQ(page->ReloadPeriod(), period);
        ASSERT_TRUE(Loaded(page, QStringLiteral("index")));
    }
}

TEST_F(NewsPageTest, OnlyTheFirstLoadShowsTheSloganPanel) {
    TfrmWriterInfo* page = Reader(QStringLiteral("/slow.html?news"));
    EXPECT_TRUE(page->LoadingPanel()->Text().contains(QStringLiteral("朗川，智慧投资")));
    EXPECT_TRUE(page->LoadingPanel()->Text().contains(QStringLiteral("—— 为您的交易护航 ")));
    EXPECT_FALSE(page->Footer()->isVisible());
    page->show();
    // The request is held, so the load cannot finish and the panel has time to appear.
    ASSERT_TRUE(WaitUntil([&] { return FPeer->Held() == 1; }, kLoadMs));
    ASSERT_TRUE(WaitUntil([&] { return page->LoadingPanel()->isVisible(); }, kLoadMs));
    EXPECT_FALSE(page->IsLoad());
    EXPECT_FALSE(page->Footer()->isVisible());

    FPeer->Release();
    ASSERT_TRUE(Loaded(page, QStringLiteral("slow")));
    ASSERT_TRUE(WaitUntil([&] { return page->IsLoad(); }, kLoadMs));
    EXPECT_FALSE(page->LoadingPanel()->isVisible());
    EXPECT_TRUE(page->Footer()->isVisible());
    EXPECT_EQ(page->Footer()->text(), QStringLiteral("以上观点仅供参考  "));
    EXPECT_TRUE(page->Footer()->alignment() & Qt::AlignRight);

    // The periodic reload: the page is fetched again, held, and no panel
    // covers the news meanwhile.
    const int before = FPeer->Requests(QStringLiteral("/slow.html?news"));
    // timeout is a private signal of QTimer, so it is raised by name; waiting for it would take
    // five minutes at 10:00.
    ASSERT_TRUE(QMetaObject::invokeMethod(page->ReloadTimer(), "timeout"));
    ASSERT_TRUE(WaitUntil([&] { return FPeer->Held() == 1; }, kLoadMs));
    EXPECT_EQ(FPeer->Requests(QStringLiteral("/slow.html?news")), before + 1);
    // Nothing signals that a panel did not appear, so the test leaves it 200 ms to show up
    // wrongly.
    QTest::qWait(200);
    EXPECT_FALSE(page->LoadingPanel()->isVisible());
    EXPECT_TRUE(page->Footer()->isVisible());
    FPeer->Release();
    // The title has been "slow" since the first load, so here it is the isLoading() check in
    // Loaded() that waits for the second.
    ASSERT_TRUE(Loaded(page, QStringLiteral("slow")));
    EXPECT_FALSE(page->LoadingPanel()->isVisible());
}

QMenu* OpenMenu() {
    // An open context menu is a top-level widget of its own, so it is found without knowing its
    // parent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

// Right clicks reach the page's script but open no browser menu.
TEST_F(NewsPageTest, RightClicksOpenNoMenu) {
    for (int which = 0; which < 2; ++which) {
        // The two classes have no common pointer type on their own, so both operands are cast to
        // the base.
        TfrmWebPage* page = which == 0 ? static_cast<TfrmWebPage*>(new TfrmWriterInfo)
                                       : static_cast<TfrmWebPage*>(new TfrmTWriter);
        FPage.reset(page);
        page->SetStartUrl(FPeer->Url(QStringLiteral("/context.html")));
        page->resize(800, 600);
        page->show();
        ASSERT_TRUE(Loaded(page, QStringLiteral("context")));
        // The view's focus proxy is the widget that takes mouse input; it may come into being
        // later than the view.
        ASSERT_TRUE(WaitUntil([&] { return page->View()->focusProxy() != nullptr; }, kLoadMs));
        bool clicked = false;
        // The renderer drops input that arrives before its first frame.
        for (int attempt = 0; attempt < 20 && !clicked; ++attempt) {
            // Each of up to 20 clicks gets one second to change the title; the first that does
            // ends the loop.
            QTest::mouseClick(page->View()->focusProxy(), Qt::RightButton, {}, QPoint(200, 200));
            clicked = WaitUntil(
                [&] { return page->View()->title() == QStringLiteral("right click 1"); }, 1000);
        }
        ASSERT_TRUE(clicked) << page->Caption().toStdString();
        // The title has changed, but a menu could still follow the click a moment later.
        QTest::qWait(300);
        EXPECT_EQ(OpenMenu(), nullptr) << page->Caption().toStdString();
    }
}

TEST_F(NewsPageTest, TheFactoryMakesBothPagesFromTheSignInValues) {
    SignIn().ServerHost = QStringLiteral("10.1.2.3");
    SignIn().CurDeptID = QStringLiteral("D07");
    // The sign-in values are set before CreateWebPage(), since the address is expected in the page
    // as soon as it returns.
    std::unique_ptr<QWidget> reader(CreateWebPage(QStringLiteral("交易快讯")));
    auto* news = qobject_cast<TfrmWriterInfo*>(reader.get());
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->StartUrl(),
              QUrl(QStringLiteral("http://10.1.2.3:81/Default.aspx?deptId='D07'")));
    EXPECT_EQ(news->View(), nullptr) << "browser created before the page is shown";
    std::unique_ptr<QWidget> writer(CreateWebPage(QStringLiteral("快讯管理")));
    auto* manage = qobject_cast<TfrmTWriter*>(writer.get());
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->Caption(), QStringLiteral("快讯管理"));
    EXPECT_EQ(manage->StartUrl(), QUrl(QStringLiteral("http://10.1.2.3:81/Signin.aspx")));
}

} // namespace
