#include "TradeSettings.h"

#include "IniFile.h"
#include "PathInfo.h"

namespace {
const QString kSection = QStringLiteral("TradeParam");
const QString kClient = QStringLiteral("Client");
} // namespace

TTradeSettings TTradeSettings::Load(const QString& optionFile) {
    const TIniFile ini(optionFile);
    const auto read = [&ini](const char* key) {
        return ini.ReadString(kSection, QLatin1String(key), QString());
    };
    TTradeSettings s;
    s.AppName = read("AppName");
    s.AppNo = read("AppNo");
    s.TypeEN = read("TypeEN");
    s.Type = read("Type");
    s.Heyue = read("Heyue");
    s.Unit = read("Unit");
    s.Captial = read("Captial");
    s.Scale = read("Scale");
    s.Scale2 = read("Scale2");
    s.Time = read("Time");
    return s;
}

bool TTradeSettings::Save(const QString& optionFile) const {
    TIniFile ini(optionFile);
    return ini.WriteStrings(kSection, {{QStringLiteral("AppNo"), AppNo},
                                       {QStringLiteral("TypeEN"), TypeEN},
                                       {QStringLiteral("Type"), Type},
                                       {QStringLiteral("Heyue"), Heyue},
                                       {QStringLiteral("Unit"), Unit},
                                       {QStringLiteral("Captial"), Captial},
                                       {QStringLiteral("Scale"), Scale},
                                       {QStringLiteral("Scale2"), Scale2},
                                       {QStringLiteral("Time"), Time}});
}

TTradeClientSettings TTradeClientSettings::Load(const QString& optionFile,
                                                const QString& serverHost, int infoWebPort) {
    const TIniFile ini(optionFile);
    TTradeClientSettings s;
    const QString url =
        ini.ReadString(kClient, QStringLiteral("TradeCalcUrl"), QString()).trimmed();
    if (!url.isEmpty()) {
        s.CalculatorUrl = QUrl(url);
    } else if (!serverHost.trimmed().isEmpty()) {
        QUrl u;
        u.setScheme(QStringLiteral("http"));
        u.setHost(serverHost.trimmed());
        u.setPort(infoWebPort);
        s.CalculatorUrl = QUrl(u.toString() + QLatin1String(kTradeCalcPath));
    }
    const QString scheme = s.CalculatorUrl.scheme().toLower();
    if (!s.CalculatorUrl.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        s.CalculatorUrl = QUrl();
    s.WineProgram = ini.ReadString(kClient, QStringLiteral("TerminalWine"), QStringLiteral("wine"));
    s.WinePrefix = ini.ReadString(kClient, QStringLiteral("TerminalWinePrefix"), QString());
    s.HelperProgram = ini.ReadString(kClient, QStringLiteral("TerminalHelper"), QString());
    if (s.HelperProgram.trimmed().isEmpty())
        s.HelperProgram = PathInfo().BinPath() + QLatin1String(kTerminalHelperName);
    return s;
}
