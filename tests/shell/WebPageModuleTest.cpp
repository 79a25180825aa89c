#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
#include <SignInValues.h>
#include <TestSupport.h>
#include <WebPageModule.h>
#include <gtest/gtest.h>
#include <memory>

// The web pages come from the module next to the program, loaded on the
// first page; unknown captions give nothing.
TEST(WebPageModule, LoadsOnTheFirstPageAndMakesPagesByCaption) {
    const QString module = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           WebPageModule::BaseName() + QStringLiteral(".so");
    if (!QFileInfo::exists(module))
        GTEST_SKIP() << "the web page module is not part of this build";
    // Run alone (as ctest runs it) nothing has loaded the module yet; in a
    // run of the whole program an earlier test may have opened a page.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1)
        EXPECT_FALSE(WebPageModule::Loaded());
    std::unique_ptr<QWidget> guide(WebPageModule::CreatePage(QStringLiteral("交易指南"), nullptr));
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(WebPageModule::Loaded());
    EXPECT_TRUE(guide->inherits("TfrmWebPage"));
    std::unique_ptr<QWidget> unknown(
        WebPageModule::CreatePage(QStringLiteral("没有这个页面"), nullptr));
    EXPECT_EQ(unknown, nullptr);
}

// The module binds to the program's sign-in values (the program exports its
// symbols): a page made through it sees the host set here, not a copy of its
// own that would still be empty.
TEST(WebPageModule, PagesSeeTheProgramsSignInValues) {
    const QString module = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           WebPageModule::BaseName() + QStringLiteral(".so");
    if (!QFileInfo::exists(module))
        GTEST_SKIP() << "the web page module is not part of this build";
    const QString saved = SignIn().ServerHost;
    SignIn().ServerHost = QStringLiteral("quotes.example.test");
    std::unique_ptr<QWidget> page(WebPageModule::CreatePage(QStringLiteral("我的资讯"), nullptr));
    SignIn().ServerHost = saved;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("pHref").toString(),
              QStringLiteral("http://quotes.example.test:82/Default.aspx?typeId=1"));
}
