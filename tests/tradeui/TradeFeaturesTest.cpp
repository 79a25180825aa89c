#include "TradeUiFixture.h"

#include <GoodsLookup.h>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <SignInValues.h>
#include <TradeAssistantLauncher.h>
#include <TradeFeatures.h>
#include <frmCreateZhiLin.h>

namespace {

class TradeFeaturesTest : public TradeUiFixture {
protected:
    void SetUp() override {
        TradeUiFixture::SetUp();
        // The program's files: the dictionary in the data folder, the option
        // file of the program folder.
        QDir().mkpath(FDir.filePath(QStringLiteral("Data")));
        ASSERT_TRUE(QFile::copy(FDictionary, TGoodsDictionary::DefaultFile()));
        ASSERT_EQ(PathInfo().LMOptionFile(), FOptions);
        FSavedModules = SignIn().CurEnumModule;
    }
    void TearDown() override {
        SignIn().CurEnumModule = FSavedModules;
        TradeUiFixture::TearDown();
    }
    QString FSavedModules;
};

TEST_F(TradeFeaturesTest, WindowsUseTheProgramsFilesModulesAndTerminal) {
    WriteSettings({{"AppNo", "880012"}, {"Captial", "100000"}, {"Scale", "1"}, {"Scale2", "2"}});
    // The helper the option file names: a stand-in that says no terminal is there.
    const QString helper = FDir.filePath(QStringLiteral("helper.sh"));
    QFile f(helper);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 2\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TIniFile ini(FOptions);
    ini.WriteString(QStringLiteral("Client"), QStringLiteral("TerminalWine"), QString());
    ini.WriteString(QStringLiteral("Client"), QStringLiteral("TerminalHelper"), helper);
    SignIn().CurEnumModule = QStringLiteral("0,7,8,81");

    TTradeFeatures trade;
    TfrmTrade* w = trade.ShowCmdStr(QStringLiteral("交易品种代码=rb,进场点=3500,止损点=3480"),
                                    QStringLiteral("房间"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edGoods->text(), QString());  // no name came with it
    EXPECT_EQ(w->FUnit, QStringLiteral("10")); // from the program's dictionary
    EXPECT_EQ(w->edLots->text(), QStringLiteral("5"));
    EXPECT_TRUE(w->btnOrder->isEnabled());
    w->btnOrder->click();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }));
    EXPECT_EQ(FBoxes.value(0),
              QStringLiteral("提示|没有找到交易账号[880012]的交易终端，无法下单！"));

    TfrmTrade* menu = trade.ShowTradeWindow();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(trade.Launcher()->LastWindow(), menu);
}

TEST_F(TradeFeaturesTest, TheComposerIsMadeOnFirstUse) {
    TTradeFeatures trade;
    auto* composer = static_cast<TInstructionComposer*>(trade.Composer());
    EXPECT_EQ(composer->Dialog(), nullptr);
    int calls = 0;
    composer->Compose(nullptr, [&calls](const QString&, const QString&) { ++calls; });
    ASSERT_NE(composer->Dialog(), nullptr);
    EXPECT_EQ(composer->Dialog()->dblcGoods->count(), 4);
    composer->Dialog()->BtnCreate->click();
    EXPECT_EQ(calls, 1);
}

} // namespace
