#pragma once

#include <QString>
#include <QUrl>

// The real-trade assistant's block of the option file (section
// "TradeParam"). Every value is text as the user typed it; a missing key
// reads as empty. "Captial" is the key's real spelling in existing files.
struct TTradeSettings {
    QString AppName; // read, never written
    QString AppNo;
    QString TypeEN;
    QString Type;
    QString Heyue;
    QString Unit;
    QString Captial;
    QString Scale;
    QString Scale2;
    QString Time;

    static TTradeSettings Load(const QString& optionFile);
    // Writes every key but "AppName" in one rewrite of the file.
    bool Save(const QString& optionFile) const;
};

// Settings of this client for the assistant, in section "Client" of the same
// file, each with a working default.
struct TTradeClientSettings {
    // The calculator page ("计算工具"), key "TradeCalcUrl". Default: the
    // futures calculator path on the service's information web server.
    QUrl CalculatorUrl;
    // How the terminal helper runs: key "TerminalWine" ("wine"; empty runs
    // the helper directly, as on Windows), "TerminalWinePrefix" (empty: the
    // environment's), "TerminalHelper" (default: the helper beside the
    // program).
    QString WineProgram;
    QString WinePrefix;
    QString HelperProgram;

    static TTradeClientSettings Load(const QString& optionFile, const QString& serverHost,
                                     int infoWebPort);
};

inline constexpr const char* kTradeCalcPath = "/toolcase_futures/index.html#Menu=14_2";
inline constexpr const char* kTerminalHelperName = "lumora-terminal-helper.exe";
