#include "CliLink.h"

#include <LMOption.h>
#include <QFileInfo>

TCliLink ResolveCliLink(const TCliLinkOptions& options, const QString& optionFile) {
    const TLMOption option(optionFile);
    TCliLink link;
    link.Host = options.Host.isEmpty() ? option.Host() : options.Host;
    if (options.Port.isEmpty()) {
        link.Port = option.Port();
    } else {
        bool ok = false;
        link.Port = options.Port.toInt(&ok);
        if (!ok || link.Port <= 0 || link.Port > 65535) {
            link.Error = QStringLiteral("--port must be a number from 1 to 65535");
            return link;
        }
    }

    link.Security = TLinkSecurity::FromOptionFile(optionFile);
    const bool pinned = !options.PinCertificate.isEmpty() || !options.PinSha256.isEmpty();
    if (!options.Tls && !pinned)
        return link;
    link.Security.Tls = true;
    if (!pinned)
        return link;
    // Two sources of pins would have to agree; the command line is the one
    // the user is looking at.
    link.Security.PinnedCertificateFile.clear();
    link.Security.PinnedSha256.clear();
    link.Security.BadPinnedSha256.clear();
    if (!options.PinCertificate.isEmpty()) {
        const QFileInfo file(options.PinCertificate);
        if (!file.isFile() || !file.isReadable()) {
            link.Error =
                QStringLiteral("--pin-certificate: cannot read %1").arg(options.PinCertificate);
            return link;
        }
        link.Security.PinnedCertificateFile = file.absoluteFilePath();
    }
    if (!options.PinSha256.isEmpty()) {
        link.Security.PinnedSha256 = TLinkSecurity::NormaliseSha256(options.PinSha256);
        if (link.Security.PinnedSha256.isEmpty()) {
            link.Error = QStringLiteral(
                "--pin-sha256: not a SHA-256 fingerprint (64 hex digits, colons allowed)");
            return link;
        }
    }
    return link;
}
