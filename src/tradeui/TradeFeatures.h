#pragma once

#include <QObject>
#include <memory>

class IRoomInstructionComposer;
class TInstructionComposer;
class TTradeAssistantLauncher;
class TWineTerminalDriver;
class TfrmTrade;

// Everything the main window needs of trading: the composer it gives the room
// windows, the assistant for the menu ("实盘交易") and for received
// instructions, and the terminal driver the assistants fill the order form
// with. Settings and modules are read when a window opens (after a login).
class TTradeFeatures : public QObject {
    Q_OBJECT
public:
    explicit TTradeFeatures(QObject* parent = nullptr);
    ~TTradeFeatures() override;

    // For TRoomChatFeatures::InstructionComposer; the dialog itself is made
    // on first use.
    IRoomInstructionComposer* Composer() const;
    TTradeAssistantLauncher* Launcher() const { return FLauncher.get(); }

    // The menu's "实盘交易".
    TfrmTrade* ShowTradeWindow();
    // A live instruction of a linked room (TfrmChatMain::ShowCmdStrRequested).
    TfrmTrade* ShowCmdStr(const QString& cmdStr, const QString& cmdFrom);

private:
    TWineTerminalDriver* Terminal();

    std::unique_ptr<TInstructionComposer> FComposer;
    std::unique_ptr<TWineTerminalDriver> FTerminal;
    std::unique_ptr<TTradeAssistantLauncher> FLauncher;
};
