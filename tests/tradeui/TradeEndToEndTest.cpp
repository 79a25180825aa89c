// An expert composes and sends an instruction through a real lumora-server;
// a customer whose room has "关联实盘交易" ticked gets the real-trade
// assistant opened with the right figures. Each client's room list page is
// wired the way the main window wires it: the composer into the room
// windows, ShowCmdStrRequested into the launcher.

#include "RoomUserFixture.h"
#include "ServerProcess.h"
#include "TradeUiFixture.h"

#include <GoodsLookup.h>
#include <MessagePane.h>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <TradeAssistantLauncher.h>
#include <frmCreateZhiLin.h>

namespace {

class TradeEndToEndTest : public TradeUiFixture {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        TradeUiFixture::SetUp();
        QString error;
        FServer = TServerProcess::StartDemo(FDir.path(), &error);
        ASSERT_TRUE(FServer) << error.toStdString();
        // The real dictionary the build made.
        FDictionary = QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Dict.mdb");
        WriteSettings({{"AppNo", "880012"},
                       {"Captial", "200000"},
                       {"Scale", "1.5"},
                       {"Scale2", "2.3"},
                       {"Time", "40"}});
    }
    void TearDown() override {
        FUsers.clear();
        FServer.reset();
        TradeUiFixture::TearDown();
    }
    TRoomUser& User(const QString& userId) {
        FUsers.push_back(std::make_unique<TRoomUser>(userId, FServer->Port()));
        TRoomUser& user = *FUsers.back();
        EXPECT_TRUE(user.Login()) << userId.toStdString();
        EXPECT_TRUE(user.OpenPage()) << userId.toStdString();
        return user;
    }

    std::unique_ptr<TServerProcess> FServer;
    std::vector<std::unique_ptr<TRoomUser>> FUsers;
};

TEST_F(TradeEndToEndTest, AnExpertsInstructionOpensTheCustomersAssistant) {
    TInstructionComposer composer(FDictionary);
    TTradeAssistantLauncher customerLauncher([this] { return Environment(); });
    TTradeAssistantLauncher otherLauncher([this] { return Environment(); });

    TRoomUser& expert = User("expert01");
    TRoomUser& customer = User("customer01"); // modules 80 and 81
    TRoomUser& other = User("customer02");    // without module 80
    TRoomChatFeatures features;
    features.InstructionComposer = &composer;
    expert.Page->SetChatFeatures(features);
    QObject::connect(customer.Page.get(), &TfrmChatMain::ShowCmdStrRequested, &customerLauncher,
                     &TTradeAssistantLauncher::ShowCmdStr);
    QObject::connect(other.Page.get(), &TfrmChatMain::ShowCmdStrRequested, &otherLauncher,
                     &TTradeAssistantLauncher::ShowCmdStr);

    TfrmChat* expertRoom = expert.Enter(1);
    ASSERT_NE(expertRoom, nullptr);
    TfrmChat* customerRoom = customer.Enter(1);
    ASSERT_NE(customerRoom, nullptr);
    TfrmChat* otherRoom = other.Enter(1);
    ASSERT_NE(otherRoom, nullptr);
    auto* linked = customerRoom->findChild<QCheckBox*>(QStringLiteral("chkSpjy"));
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(linked->isChecked());
    // The customer looks at the room list meanwhile; the ticked box of a
    // room in a background tab still counts.
    customer.Page->PageControlChat()->setCurrentIndex(0);

    auto* create = expertRoom->findChild<QPushButton*>(QStringLiteral("BtnCreateZhiLin"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isEnabled());
    create->click();
    TfrmCreateZhiLin* dialog = composer.Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const int rb = dialog->dblcGoods->findText(QStringLiteral("rb"));
    ASSERT_GE(rb, 0);
    dialog->dblcGoods->setCurrentIndex(rb);
    emit dialog->dblcGoods->activated(rb);
    QTest::keyClicks(dialog->EdtHeYue, QStringLiteral("2410"));
    QTest::keyClicks(dialog->EdtJin, QStringLiteral("3600"));
    QTest::keyClicks(dialog->EdtSun, QStringLiteral("3500"));
    QTest::keyClick(dialog->EdtSun, Qt::Key_Return);
    EXPECT_EQ(expertRoom->InstructionEditor()->toPlainText(),
              QStringLiteral("螺纹钢,合约:2410,进场点:3600,止损点:3500,多"));
    expertRoom->SendInstruction();

    // Capital 200000 at 1.5 % over unit 10 and distance 100: 3 lots;
    // take-profit 3600 + truncate(2.3 × 100) = 3830.
    ASSERT_TRUE(WaitUntil([&] { return customerLauncher.LastWindow() != nullptr; }, 10000));
    TfrmTrade* w = customerLauncher.LastWindow();
    EXPECT_TRUE(
        w->windowTitle().startsWith(QStringLiteral("实盘交易  来自【王老师的互动区】的交易指令")))
        << w->windowTitle().toStdString();
    EXPECT_EQ(w->dblcGoods->Code(), QStringLiteral("rb"));
    EXPECT_EQ(w->edGoods->text(), QStringLiteral("螺纹钢"));
    EXPECT_EQ(w->edHeyue->text(), QStringLiteral("2410"));
    EXPECT_EQ(w->edLots->text(), QStringLiteral("3"));
    EXPECT_EQ(w->edQuitProfit->text(), QStringLiteral("3830"));
    EXPECT_EQ(w->edOrder->text(),
              QStringLiteral("螺纹钢，rb2410，进场点：3600，止损点：3500，开仓手数：3"));
    EXPECT_TRUE(w->btnOrder->isEnabled());
    EXPECT_TRUE(WaitUntil([&] {
        return customerRoom->InstructionPane()->toPlainText().contains(
            QStringLiteral("螺纹钢,合约:2410,进场点:3600,止损点:3500,多"));
    }));
    // The customer without the module sees the instruction and no assistant.
    EXPECT_TRUE(WaitUntil([&] {
        return otherRoom->InstructionPane()->toPlainText().contains(QStringLiteral("螺纹钢"));
    }));
    EXPECT_EQ(otherLauncher.LastWindow(), nullptr);
}

} // namespace
