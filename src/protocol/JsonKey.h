#pragma once

#include <QLatin1StringView>
#include <cstddef>

// The name of a member of a message object. Keys are the protocol's own
// ASCII identifiers, written as string literals at the call site
// (o.S("roomid"), w.AddInt("roomid", 7)); a key held in a variable is passed
// as a QLatin1StringView.
struct TJsonKey {
    template <std::size_t N>
    constexpr TJsonKey(const char (&key)[N]) : View(key, static_cast<qsizetype>(N - 1)) {}
    constexpr TJsonKey(QLatin1StringView key) : View(key) {}

    QLatin1StringView View;
};
