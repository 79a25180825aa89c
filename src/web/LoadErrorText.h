#pragma once

#include <QString>

// Why a page could not be shown, in the words of the program's own error
// page. The engine reports a network error code (Chromium's negative net
// codes), an HTTP status or a certificate problem.
enum class TLoadErrorKind {
    Network,     // the code is a net error (connection, name lookup, ...)
    HttpStatus,  // the code is the HTTP status the server answered with
    Certificate, // the site's certificate was refused
};

// The heading of the error page.
QString LoadErrorTitle();

// One sentence for the user; never the engine's English text.
QString LoadErrorReason(TLoadErrorKind kind, int code);

// What the user can do about it.
QString LoadErrorAdvice();
