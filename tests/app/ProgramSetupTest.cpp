#include "ProgramSetup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(ProgramSetup, EngineLogsOnlyFatalErrorsUnlessTheUserAsks) {
    struct Case {
        const char* user;
        const char* expected;
    } cases[] = {
        {"", "--log-level=3"},
        {"--disable-gpu", "--disable-gpu --log-level=3"},
        {"  --no-sandbox ", "--no-sandbox --log-level=3"},
        {"--log-level=0", "--log-level=0"},
        {"--enable-logging --v=1", "--enable-logging --v=1"},
        {"--vmodule=gpu*=2", "--vmodule=gpu*=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramSetup::QuietChromiumFlags(c.user), QByteArray(c.expected)) << c.user;
}

TEST(ProgramSetup, PagesDrawInSoftwareUnlessTheUserChoseAScenegraph) {
    EXPECT_EQ(ProgramSetup::QuickBackend(""), QByteArray("software"));
    EXPECT_EQ(ProgramSetup::QuickBackend("  "), QByteArray("software"));
    EXPECT_EQ(ProgramSetup::QuickBackend("rhi"), QByteArray("rhi"));
}

TEST(ProgramSetup, QtInformationStaysOffTheTerminalWarningsStayOn) {
    ProgramSetup::QuietDiagnostics();
    EXPECT_FALSE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty());
    struct Case {
        const char* category;
        bool info;
        bool warning;
    } cases[] = {
        {"qt.webenginecontext", false, true},
        {"qt.qpa.xcb", false, true},
        {"default", false, true},
        {"lumora.log", true, true},
    };
    for (const Case& c : cases) {
        QLoggingCategory category(c.category);
        EXPECT_EQ(category.isInfoEnabled(), c.info) << c.category;
        EXPECT_EQ(category.isWarningEnabled(), c.warning) << c.category;
    }
    QLoggingCategory::setFilterRules(QString());
}

// Qt's standard buttons speak Chinese like the rest of the program, and no
// application display name is set, which Qt would append to every title.
TEST(ProgramSetup, StandardButtonsAreChineseAndTitlesStayTheProgramsOwn) {
    ASSERT_TRUE(ProgramSetup::SetUpApplication(*qApp))
        << "qtbase_zh_CN.qm missing (Debian: qt6-translations-l10n)";
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QMessageBox box(QMessageBox::Question, QStringLiteral("询问"),
                    QStringLiteral("您确定要退出系统吗？"), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No |
                             QDialogButtonBox::Close);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
              QStringLiteral("是(Y)"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("关闭"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("询问"));
}

} // namespace
