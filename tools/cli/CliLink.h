#pragma once

#include <LinkSecurity.h>
#include <QString>

// What the command line says about the link; empty or false: the option
// file decides.
struct TCliLinkOptions {
    QString Host;
    QString Port;
    bool Tls = false;
    QString PinCertificate; // a PEM file, relative to the working folder
    QString PinSha256;
};

// Where lumora-cli connects and how the link is protected: the option file
// LMOption.ini read as the program reads it (server, port, TLS and pins),
// with the command line over it. A pin given on the command line replaces
// the file's pins and turns TLS on.
struct TCliLink {
    QString Host;
    int Port = 0;
    TLinkSecurity Security;
    QString Error; // a usage mistake; the link is not to be used
};

// optionFile need not exist: the defaults then hold (127.0.0.1, 8821, plain).
TCliLink ResolveCliLink(const TCliLinkOptions& options, const QString& optionFile);
