#pragma once

#include "IniFile.h"

#include <QString>
#include <QStringList>

// The program-wide option file LMOption.ini: the server address, the
// real-trade assistant's parameters, and two settings of this client (the
// code page of the wire and the option files, the largest frame accepted).
class TLMOption {
public:
    TLMOption(); // PathInfo().LMOptionFile()
    explicit TLMOption(const QString& fileName);

    QString FileName() const { return FIni.FileName(); }

    // The login dialog reads the same key with an empty default as the web
    // host of expert pictures.
    QString Host(const QString& def = QStringLiteral("127.0.0.1")) const;
    // A value outside 1..65535 cannot be a port and gives the default.
    int Port() const;

    // Read as ASCII before the code page is known (the name is ASCII). An
    // unknown or non-ASCII name gives "GBK".
    QString CodePageName() const;
    // Values below 1024 fall back to the default (16 MiB).
    int MaxFrameBytes() const;

    // "TradeParam": the login's remembered user and registration template,
    // and the real-trade assistant's parameters.
    QString User() const { return ReadTrade(QStringLiteral("User")); }
    bool SetUser(const QString& v) { return WriteTrade(QStringLiteral("User"), v); }
    QString Tmpid() const { return ReadTrade(QStringLiteral("Tmpid")); }
    bool SetTmpid(const QString& v) { return WriteTrade(QStringLiteral("Tmpid"), v); }
    QString AppName() const { return ReadTrade(QStringLiteral("AppName")); }
    bool SetAppName(const QString& v) { return WriteTrade(QStringLiteral("AppName"), v); }
    QString AppNo() const { return ReadTrade(QStringLiteral("AppNo")); }
    bool SetAppNo(const QString& v) { return WriteTrade(QStringLiteral("AppNo"), v); }
    QString TypeEN() const { return ReadTrade(QStringLiteral("TypeEN")); }
    bool SetTypeEN(const QString& v) { return WriteTrade(QStringLiteral("TypeEN"), v); }
    QString Type() const { return ReadTrade(QStringLiteral("Type")); }
    bool SetType(const QString& v) { return WriteTrade(QStringLiteral("Type"), v); }
    QString Heyue() const { return ReadTrade(QStringLiteral("Heyue")); }
    bool SetHeyue(const QString& v) { return WriteTrade(QStringLiteral("Heyue"), v); }
    QString Unit() const { return ReadTrade(QStringLiteral("Unit")); }
    bool SetUnit(const QString& v) { return WriteTrade(QStringLiteral("Unit"), v); }
    QString Captial() const { return ReadTrade(QStringLiteral("Captial")); }
    bool SetCaptial(const QString& v) { return WriteTrade(QStringLiteral("Captial"), v); }
    QString Scale() const { return ReadTrade(QStringLiteral("Scale")); }
    bool SetScale(const QString& v) { return WriteTrade(QStringLiteral("Scale"), v); }
    QString Scale2() const { return ReadTrade(QStringLiteral("Scale2")); }
    bool SetScale2(const QString& v) { return WriteTrade(QStringLiteral("Scale2"), v); }
    QString Time() const { return ReadTrade(QStringLiteral("Time")); }
    bool SetTime(const QString& v) { return WriteTrade(QStringLiteral("Time"), v); }

    static constexpr int DefaultPort = 8821;
    static constexpr int DefaultMaxFrameBytes = 16 * 1024 * 1024;
    static constexpr int MinFrameBytes = 1024;

private:
    QString ReadTrade(const QString& key) const;
    bool WriteTrade(const QString& key, const QString& value);

    TIniFile FIni;
};
