#pragma once

#include <QString>

// Why an encrypted connection to the server was given up.
enum class TLinkFailure {
    Handshake,   // no encrypted link came about (not a TLS server, timed out, closed)
    Certificate, // the server's certificate was not accepted
};

// What the user is told about a failure (box title "提示", error icon).
QString LinkFailureText(TLinkFailure failure);

// How the connection to one server is protected. Off by default, so servers
// that speak plain TCP keep working. With Tls on, the server's certificate is
// checked against the system's certificate authorities with the configured
// host as the name it must carry, unless a certificate is pinned: then the
// server must present exactly that certificate (self-signed is fine) and
// nothing else is accepted. A failure never falls back to plain TCP.
struct TLinkSecurity {
    bool Tls = false;
    QString PinnedCertificateFile; // PEM
    QString PinnedSha256;          // normalised: 64 lower-case hex digits, or empty
    // Text of a pin that could not be read as a fingerprint; a connection
    // with a broken pin is refused rather than made without it.
    QString BadPinnedSha256;
    int HandshakeTimeoutMs = DefaultHandshakeTimeoutMs;

    static constexpr int DefaultHandshakeTimeoutMs = 5000;
    static constexpr int MinHandshakeTimeoutMs = 100;

    bool Pinned() const {
        return !PinnedCertificateFile.isEmpty() || !PinnedSha256.isEmpty() ||
               !BadPinnedSha256.isEmpty();
    }

    // Section "Server" of the option file: Tls (1/0), TlsPinnedCertificate
    // (a PEM file; relative to the option file's folder), TlsPinnedSha256
    // (hex, colons and spaces allowed), TlsHandshakeTimeout (ms).
    static TLinkSecurity FromOptionFile(const QString& fileName);

    // "AB:cd 01..." -> "abcd01..."; empty when it is not 32 bytes of hex.
    static QString NormaliseSha256(const QString& text);
};
