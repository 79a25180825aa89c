#include "LinkSecurity.h"

#include <IniFile.h>
#include <QDir>
#include <QFileInfo>

QString LinkFailureText(TLinkFailure failure) {
    switch (failure) {
    case TLinkFailure::Certificate:
        return QStringLiteral("服务器证书验证失败，连接已断开。");
    case TLinkFailure::Handshake:
        break;
    }
    return QStringLiteral("无法与服务器建立加密连接。");
}

TLinkSecurity TLinkSecurity::FromOptionFile(const QString& fileName) {
    // The keys are ASCII and so is a path worth pinning; the code page of
    // the file does not matter for them.
    const TIniFile ini(fileName);
    const QString section = QStringLiteral("Server");
    TLinkSecurity s;
    s.Tls = ini.ReadBool(section, QStringLiteral("Tls"), false);
    const QString pinFile =
        ini.ReadString(section, QStringLiteral("TlsPinnedCertificate"), QString()).trimmed();
    if (!pinFile.isEmpty()) {
        s.PinnedCertificateFile = QFileInfo(pinFile).isAbsolute()
                                      ? pinFile
                                      : QFileInfo(fileName).absoluteDir().filePath(pinFile);
    }
    const QString pin =
        ini.ReadString(section, QStringLiteral("TlsPinnedSha256"), QString()).trimmed();
    if (!pin.isEmpty()) {
        s.PinnedSha256 = NormaliseSha256(pin);
        if (s.PinnedSha256.isEmpty())
            s.BadPinnedSha256 = pin;
    }
    const int timeout =
        ini.ReadInteger(section, QStringLiteral("TlsHandshakeTimeout"), DefaultHandshakeTimeoutMs);
    s.HandshakeTimeoutMs = timeout >= MinHandshakeTimeoutMs ? timeout : DefaultHandshakeTimeoutMs;
    return s;
}

QString TLinkSecurity::NormaliseSha256(const QString& text) {
    QString hex;
    hex.reserve(64);
    for (QChar c : text) {
        if (c == QLatin1Char(':') || c.isSpace())
            continue;
        const char16_t u = c.toLower().unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return {};
        hex.append(QChar(u));
    }
    return hex.size() == 64 ? hex : QString();
}
