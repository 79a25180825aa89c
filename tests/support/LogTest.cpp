/*
 * Captures what WriteLog sends through Qt's logging and checks its type, category, escaping and
 * length limit. The fixture swaps in its own message handler for each test and puts the old one
 * back afterwards; the handler appends every message to gCaught, which the tests then inspect.
 */
#include "Log.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct TCaught {
    QtMsgType Type;
    QString Category;
    QString Text;
};
// Global because a Qt message handler is a plain function and cannot carry a fixture pointer.
QList<TCaught> gCaught;

void Catch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    gCaught.append({type, QString::fromLatin1(context.category), text});
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCaught.clear();
        FPrevious = qInstallMessageHandler(Catch);
    }
    // Without this, messages from later tests would still end up in gCaught instead of the usual
    // output.
    void TearDown() override { qInstallMessageHandler(FPrevious); }
    QtMessageHandler FPrevious = nullptr;
};
} // namespace

TEST_F(LogTest, WriteLogEmitsOneInfoLineInItsCategory) {
    WriteLog(QStringLiteral("发送"), QStringLiteral("queue full"));
    ASSERT_EQ(gCaught.size(), 1);
    EXPECT_EQ(gCaught[0].Type, QtInfoMsg);
    EXPECT_EQ(gCaught[0].Category, "lumora.log");
    EXPECT_EQ(gCaught[0].Text, QStringLiteral("发送: queue full"));
}

// Line breaks and control characters become visible escapes in both title and text, so one call
// stays one line: "a\nb" is logged with a backslash and an n.
TEST_F(LogTest, ReceivedTextCannotForgeLogLines) {
    WriteLog(QStringLiteral("t\r\n"), QStringLiteral("a\nb\x01"));
    ASSERT_EQ(gCaught.size(), 1);
    EXPECT_EQ(gCaught[0].Text, QStringLiteral("t\\r\\n: a\\nb\\x01"));
}

// The limit applies to the text alone, not to the "t: " in front. The suffix gives the full length
// before cutting, MaxLogText + 500.
TEST_F(LogTest, LongTextIsCut) {
    WriteLog(QStringLiteral("t"), QString(MaxLogText + 500, QLatin1Char('x')));
    ASSERT_EQ(gCaught.size(), 1);
    EXPECT_EQ(gCaught[0].Text, QStringLiteral("t: ") + QString(MaxLogText, QLatin1Char('x')) +
                                   QStringLiteral("...(%1 characters)").arg(MaxLogText + 500));
}

TEST_F(LogTest, NothingIsStored) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // A log file opened by a relative name would land in this empty folder. The old folder is
    // restored before dir is deleted, so later tests do not run in a removed directory.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    WriteLog(QStringLiteral("t"), QStringLiteral("x"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QDir::setCurrent(previous);
}

// QT_LOGGING_RULES can switch categories on or off, so the defaults can only be checked when it is
// unset.
TEST_F(LogTest, DebugLinesAreOffUnlessAskedFor) {
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "logging rules set from outside";
    EXPECT_TRUE(lcLumora().isInfoEnabled());
    EXPECT_FALSE(lcLumora().isDebugEnabled());
}
