#pragma once

#include "TerminalDriver.h"

#include <QObject>
#include <QStringList>

// The terminal is a Windows program; on this desktop it runs under Wine. A
// small Win32 helper started in the same Wine prefix can reach its windows
// and fill the form. The helper is started without a shell, its arguments
// as a list, so nothing in an account or price is ever interpreted.
class TWineTerminalDriver : public QObject, public TTerminalDriver {
    Q_OBJECT
public:
    // wineProgram empty: the helper runs by itself (a Windows build).
    TWineTerminalDriver(QString wineProgram, QString winePrefix, QString helperProgram,
                        QObject* parent = nullptr);

    void FillOrder(const TTerminalOrder& order, TDone done) override;

    // The helper's command line for an order (without the Wine program).
    static QStringList HelperArguments(const TTerminalOrder& order);
    // The helper's exit codes.
    static constexpr int ExitFilled = 0;
    static constexpr int ExitNoWindow = 2;
    static constexpr int ExitLayoutDiffers = 3;
    static constexpr int ExitBadArguments = 4;

    // A helper that hangs (a terminal that does not answer) is ended.
    void SetTimeoutMs(int ms) { FTimeoutMs = ms; }

private:
    QString FWine;
    QString FPrefix;
    QString FHelper;
    int FTimeoutMs = 20000;
};
