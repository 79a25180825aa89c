// The program on a machine set up in plain C or English (servers, containers,
// remote desktops): its own dates and times and Qt's dialogs are Chinese all
// the same. main() below sets that environment up, then starts as the
// program does.

#include "ProgramSetup.h"
#include "TradeUiFixture.h"

#include <ProgramLocale.h>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <TradeAssistantLauncher.h>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr char kUserLanguage[] = "en_US:en";

TEST(ProgramLocale, QtTakesChineseForTheSystemWhileChildrenGetTheUsersEnvironment) {
    EXPECT_EQ(QLocale::system().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(qgetenv("LC_ALL"), QByteArray("C"));
    EXPECT_EQ(qgetenv("LANG"), QByteArray("C"));
    EXPECT_EQ(qgetenv("LANGUAGE"), QByteArray(kUserLanguage));
}

TEST(ProgramLocale, LongTimeWithoutTheTimeZone) {
    const QTime time(18, 12, 31);
    struct Case {
        const char* locale;
        const char* format;
        const char* text;
    } cases[] = {
        {"zh_CN", "HH:mm:ss", "18:12:31"},
        {"en_US", "h:mm:ss AP", "6:12:31 PM"},
        {"de_DE", "HH:mm:ss", "18:12:31"},
        {"zh_TW", "Bh:mm:ss", nullptr},                  // zone in brackets
        {"nds_DE", "'Klock' H.mm:ss", "Klock 18.12:31"}, // in parentheses, after a literal
        {"nn_NO", "'kl'. HH:mm:ss", "kl. 18:12:31"},
    };
    for (const Case& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(ProgramLocale::LongTimeFormat(locale), QString::fromUtf8(c.format)) << c.locale;
        if (c.text) {
            EXPECT_EQ(locale.toString(time, ProgramLocale::LongTimeFormat(locale)),
                      QString::fromUtf8(c.text))
                << c.locale;
        }
    }
    EXPECT_EQ(ProgramLocale::LongTimeText(time), QStringLiteral("18:12:31"));
    EXPECT_EQ(ProgramLocale::DateTimeText(QDateTime(QDate(2026, 3, 5), QTime(8, 2, 9))),
              QStringLiteral("2026-03-05 08:02:09"));
}

class AssistantInChinese : public TradeUiFixture {
protected:
    void SetUp() override {
        TradeUiFixture::SetUp();
        FLauncher = std::make_unique<TTradeAssistantLauncher>([this] { return Environment(); });
    }
    void TearDown() override {
        FLauncher.reset();
        QLocale::setDefault(ProgramLocale::Chinese());
        TradeUiFixture::TearDown();
    }

    // The caption's moment, checked against the clock.
    static void ExpectNow(const QString& caption, const QString& prefix) {
        static const QRegularExpression moment(
            QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})$"));
        ASSERT_TRUE(caption.startsWith(prefix)) << caption.toStdString();
        const QRegularExpressionMatch m = moment.match(caption.mid(prefix.size()));
        ASSERT_TRUE(m.hasMatch()) << caption.toStdString();
        const QDateTime when =
            QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_LE(qAbs(when.secsTo(QDateTime::currentDateTime())), 60) << caption.toStdString();
    }

    std::unique_ptr<TTradeAssistantLauncher> FLauncher;
};

TEST_F(AssistantInChinese, CaptionsEndInTheDateAndTheTime) {
    TfrmTrade* menu = FLauncher->ShowTradeWindow();
    ASSERT_NE(menu, nullptr);
    ExpectNow(menu->windowTitle(), QStringLiteral("实盘交易 "));

    TfrmTrade* received = FLauncher->ShowCmdStr(
        QStringLiteral("交易品种代码=rb,交易品种=螺纹钢,合约=2410,进场点=3500,止损点=3480"),
        QStringLiteral("王老师的互动区"));
    ASSERT_NE(received, nullptr);
    ExpectNow(received->windowTitle(),
              QStringLiteral("实盘交易  来自【王老师的互动区】的交易指令 "));
}

TEST_F(AssistantInChinese, TheClockShowsTheLongTimeOfTheProgramsLocale) {
    TfrmTrade chinese(Environment());
    chinese.SetClock([] { return QTime(18, 12, 31); });
    chinese.ClockTick();
    EXPECT_EQ(chinese.lblClock->text(), QStringLiteral("18:12:31"));

    // The clock follows the locale rather than a fixed format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TfrmTrade english(Environment());
    english.SetClock([] { return QTime(18, 12, 31); });
    english.ClockTick();
    EXPECT_EQ(english.lblClock->text(), QStringLiteral("6:12:31 PM"));
}

// Qt's own file dialog, as every picture and file choice of the program
// opens it: the kinds, dates and sizes of a folder's entries.
TEST(FileDialogInChinese, KindsDatesAndSizesOfTheEntries) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("行情")));
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7)),
                                 QFileDevice::FileModificationTime));
    file.close();

    QFileDialog dialog(nullptr, QString(), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    ASSERT_TRUE(WaitUntil([&] { return model->rowCount(view->rootIndex()) == 2; }, 10000));
    // The model fills in sizes and times after the names.
    auto cell = [&](const QString& name, int column) {
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex first = model->index(row, 0, view->rootIndex());
            if (first.data().toString() == name)
                return model->index(row, column, view->rootIndex()).data().toString();
        }
        return QString();
    };
    ASSERT_TRUE(WaitUntil([&] { return !cell(QStringLiteral("a.txt"), 3).isEmpty(); }, 10000));

    EXPECT_EQ(cell(QStringLiteral("行情"), 2), QStringLiteral("文件夹"));
    EXPECT_EQ(cell(QStringLiteral("a.txt"), 3), QStringLiteral("2026/3/5 14:07"));
    EXPECT_EQ(cell(QStringLiteral("a.txt"), 1), QStringLiteral("5 字节"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("修改日期"));
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("查找范围："));
}

} // namespace

int main(int argc, char** argv) {
    // A machine set up in plain C with English as the preferred language.
    qputenv("LANG", "C");
    qputenv("LC_ALL", "C");
    qputenv("LANGUAGE", kUserLanguage);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's start-up, in its order.
    if (!ProgramLocale::Use())
        std::fprintf(stderr, "Qt had settled its system locale before the program's\n");
    ::testing::InitGoogleTest(&argc, argv);
    ProgramSetup::QuietDiagnostics();
    QApplication app(argc, argv);
    ProgramSetup::SetUpApplication(app);
    return RUN_ALL_TESTS();
}
