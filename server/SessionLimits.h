#pragma once

#include <QtGlobal>

// Bounds on what one connection may cost the server.
struct TSessionLimits {
    // A frame longer than this (without its 0 byte) is dropped whole.
    qint64 MaxFrameBytes = 1024 * 1024;
    // A peer that does not read what it is sent is cut off beyond this.
    qint64 MaxBacklogBytes = 8 * 1024 * 1024;
    // A connection must log in within this time; 0 means no limit.
    int LoginTimeoutMs = 60 * 1000;
    // A logged-in client sends a heartbeat every 6 s; silence this long
    // means it is gone. 0 means no limit.
    int IdleTimeoutMs = 120 * 1000;
    // Wrong passwords allowed on one connection before it is closed.
    int MaxFailedLogins = 5;
    // Failed logins from one address within a minute after which that
    // address's attempts are refused unchecked until the minute has passed;
    // 0 means no limit.
    int MaxFailedLoginsPerAddress = 20;
    // Malformed or refused messages logged per connection; the rest are
    // dropped quietly.
    int MaxLoggedProblems = 20;
};
