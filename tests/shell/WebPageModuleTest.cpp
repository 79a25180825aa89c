#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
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
    EXPECT_FALSE(WebPageModule::Loaded());
    std::unique_ptr<QWidget> guide(WebPageModule::CreatePage(QStringLiteral("交易指南"), nullptr));
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(WebPageModule::Loaded());
    EXPECT_TRUE(guide->inherits("TfrmWebPage"));
    std::unique_ptr<QWidget> unknown(
        WebPageModule::CreatePage(QStringLiteral("没有这个页面"), nullptr));
    EXPECT_EQ(unknown, nullptr);
}
