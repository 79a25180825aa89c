// Pictures of the composer and of an assistant opened by an instruction, for
// looking at them under a real X server (Xvfb and a window manager). Not part
// of the suite's run:
//   DISPLAY=:85 QT_QPA_PLATFORM=xcb LUMORA_SHOTS_DIR=/tmp/shots tradeui_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Shots*'
// (one command line).
#include "TradeUiFixture.h"

#include <GoodsLookup.h>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <TradeAssistantLauncher.h>
#include <frmCreateZhiLin.h>

namespace {

class TradeShots : public TradeUiFixture {
protected:
    void Shot(QWidget* w, const QString& name) {
        WaitUntil([] { return false; }, 500); // let the window manager place it
        const QString folder =
            qEnvironmentVariable("LUMORA_SHOTS_DIR", QStringLiteral("/tmp/shots"));
        QDir().mkpath(folder);
        const QSize size = QGuiApplication::primaryScreen()->size();
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        EXPECT_TRUE(w->grab().save(QDir(folder).filePath(name + suffix)));
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(name + QStringLiteral("-screen") + suffix)));
    }
};

TEST_F(TradeShots, DISABLED_Shots) {
    FDictionary = QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Dict.mdb");
    WriteSettings({{"AppNo", "880012"},
                   {"TypeEN", "rb"},
                   {"Type", "螺纹钢"},
                   {"Heyue", "2410"},
                   {"Unit", "10"},
                   {"Captial", "200000"},
                   {"Scale", "1.5"},
                   {"Scale2", "2.3"},
                   {"Time", "40"}});
    TInstructionComposer composer(FDictionary);
    composer.Compose(nullptr, [](const QString&, const QString&) {});
    TfrmCreateZhiLin* d = composer.Dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    const int rb = d->dblcGoods->findText(QStringLiteral("rb"));
    d->dblcGoods->setCurrentIndex(rb);
    emit d->dblcGoods->activated(rb);
    d->EdtHeYue->setText(QStringLiteral("2410"));
    d->EdtJin->setText(QStringLiteral("3600"));
    d->EdtSun->setText(QStringLiteral("3500"));
    d->EdtYing->setText(QStringLiteral("3830"));
    Shot(d, QStringLiteral("composer"));
    d->dblcGoods->showPopup();
    Shot(d, QStringLiteral("composer-list"));
    d->dblcGoods->hidePopup();
    d->reject();

    TTradeAssistantLauncher launcher([this] { return Environment(); });
    TfrmTrade* w = launcher.ShowCmdStr(
        QStringLiteral("交易品种代码=rb,交易品种=螺纹钢,交易单位=10,合约=2410,进场点=3600,"
                       "止损点=3500,止盈点=3830"),
        QStringLiteral("王老师的互动区"));
    ASSERT_NE(w, nullptr);
    Shot(w, QStringLiteral("assistant"));
    // Two more: each a title bar below and right of the one before.
    TfrmTrade* second = launcher.ShowTradeWindow();
    TfrmTrade* third = launcher.ShowTradeWindow();
    Shot(third, QStringLiteral("assistant-third"));
    for (const TfrmTrade* t : {w, second, third})
        qInfo("assistant at %d,%d", t->frameGeometry().x(), t->frameGeometry().y());
}

} // namespace
