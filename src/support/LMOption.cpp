/*
 * Gives typed access to the "Server" and "TradeParam" sections through one TIniFile, so each
 * getter reads the file anew and sees the latest saved value. Numbers out of range and unusable
 * names are replaced by defaults on reading; the file itself is not corrected.
 */
#include "LMOption.h"

#include "CodePage.h"
#include "PathInfo.h"

namespace {
const QString kServer = QStringLiteral("Server");
const QString kTradeParam = QStringLiteral("TradeParam");
} // namespace

// The path is looked up once, here; folders set on PathInfo() later do not move an existing
// object.
TLMOption::TLMOption() : TLMOption(PathInfo().LMOptionFile()) {}

TLMOption::TLMOption(const QString& fileName) : FIni(fileName) {}

QString TLMOption::Host(const QString& def) const {
    return FIni.ReadString(kServer, QStringLiteral("Host"), def);
}

int TLMOption::Port() const {
    const int port = FIni.ReadInteger(kServer, QStringLiteral("Port"), DefaultPort);
    return port > 0 && port <= 65535 ? port : DefaultPort;
}

QString TLMOption::CodePageName() const {
    // Latin-1 maps each byte to the character of the same number, so this read does not depend on
    // the code page it is looking up, and any non-ASCII byte shows as 0x80 or above in the loop.
    const TIniFile ascii(FIni.FileName(), QStringLiteral("ISO-8859-1"));
    const QString name = ascii.ReadString(kServer, QStringLiteral("CodePage"), QString());
    for (QChar c : name) {
        if (c.unicode() >= 0x80)
            return QStringLiteral("GBK");
    }
    return TCodePage::IsKnown(name) ? name : QStringLiteral("GBK");
}

int TLMOption::MaxFrameBytes() const {
    const int bytes =
        FIni.ReadInteger(kServer, QStringLiteral("MaxFrameBytes"), DefaultMaxFrameBytes);
    // 1023 gives the default and 1024 is kept. "$FFFFFFFF" reads as -1 and so gives the default
    // too.
    return bytes >= MinFrameBytes ? bytes : DefaultMaxFrameBytes;
}

QString TLMOption::ReadTrade(const QString& key) const {
    return FIni.ReadString(kTradeParam, key, QString());
}

bool TLMOption::WriteTrade(const QString& key, const QString& value) {
    return FIni.WriteString(kTradeParam, key, value);
}
