#include "TradeFeatures.h"

#include "TradeAssistantLauncher.h"
#include "frmCreateZhiLin.h"

#include <AppSettings.h>
#include <GoodsDictionary.h>
#include <PathInfo.h>
#include <SignInValues.h>
#include <TradeSettings.h>
#include <WineTerminalDriver.h>

TTradeFeatures::TTradeFeatures(QObject* parent)
    : QObject(parent),
      FComposer(std::make_unique<TInstructionComposer>(TGoodsDictionary::DefaultFile())),
      FLauncher(std::make_unique<TTradeAssistantLauncher>(
          [this] { return TTradeEnvironment::Current(Terminal()); })) {}

TTradeFeatures::~TTradeFeatures() {
    // The windows first: they use the driver.
    FLauncher.reset();
}

IRoomInstructionComposer* TTradeFeatures::Composer() const {
    return FComposer.get();
}

TWineTerminalDriver* TTradeFeatures::Terminal() {
    if (!FTerminal) {
        const QString options = PathInfo().LMOptionFile();
        const TTradeClientSettings s = TTradeClientSettings::Load(
            options, SignIn().ServerHost, TAppSettings(options).InfoWebPort());
        FTerminal =
            std::make_unique<TWineTerminalDriver>(s.WineProgram, s.WinePrefix, s.HelperProgram);
    }
    return FTerminal.get();
}

TfrmTrade* TTradeFeatures::ShowTradeWindow() {
    return FLauncher->ShowTradeWindow();
}

TfrmTrade* TTradeFeatures::ShowCmdStr(const QString& cmdStr, const QString& cmdFrom) {
    return FLauncher->ShowCmdStr(cmdStr, cmdFrom);
}
