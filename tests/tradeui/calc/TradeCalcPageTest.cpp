// The calculator page in a real browser engine (offscreen) against a
// loopback HTTP server.
#include "HttpPeer.h"
#include "TestSupport.h"

#include <AppSettings.h>
#include <IniFile.h>
#include <PathInfo.h>
#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWebEngineView>
#include <SignInValues.h>
#include <frmTradeCalc.h>
#include <gtest/gtest.h>

namespace {

class TradeCalcPageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetProgramDir(FDir.path());
        PathInfo().SetDataDir(FDir.path());
    }
    void TearDown() override {
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
        SignIn().ServerHost.clear();
    }
    void SetAddress(const QString& url) {
        TIniFile ini(PathInfo().LMOptionFile());
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Client"), QStringLiteral("TradeCalcUrl"), url));
    }
    QTemporaryDir FDir;
};

TEST_F(TradeCalcPageTest, DefaultsToTheCalculatorPathOnTheServiceHost) {
    SignIn().ServerHost = QStringLiteral("10.1.2.3");
    TfrmTradeCalc page;
    EXPECT_EQ(page.Caption(), QStringLiteral("计算工具"));
    EXPECT_EQ(page.HomeAction()->text(), QStringLiteral(" 工具"));
    EXPECT_EQ(page.StartUrl().toString(),
              QStringLiteral("http://10.1.2.3:%1/toolcase_futures/index.html#Menu=14_2")
                  .arg(TAppSettings().InfoWebPort()));
}

TEST_F(TradeCalcPageTest, OnlyAWebAddressIsOpened) {
    SetAddress(QStringLiteral("javascript:alert(1)"));
    TfrmTradeCalc page;
    EXPECT_TRUE(page.StartUrl().isEmpty());
}

TEST_F(TradeCalcPageTest, OpensTheConfiguredAddressWhenShown) {
    THttpPeer peer(QStringLiteral(WEB_TEST_PAGES));
    ASSERT_TRUE(peer.Listen());
    SetAddress(peer.Url(QStringLiteral("/index.html")).toString());
    TfrmTradeCalc page;
    page.resize(800, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(WaitUntil([&] { return peer.Requests(QStringLiteral("/index.html")) > 0; }, 30000));
    ASSERT_NE(page.View(), nullptr);
    EXPECT_TRUE(WaitUntil(
        [&] { return page.View()->url().path() == QStringLiteral("/index.html"); }, 30000));
}

} // namespace
