#pragma once

// The four conversations the history viewer pages through. They never mix:
// a room's public exchange, the user's own one-to-one exchange inside a
// room, a room's trading instructions, and a one-to-one conversation with a
// contact outside rooms.
enum THistoryType {
    HT_PubMes,
    HT_AloneMes,
    HT_ZhiLin,
    HT_ImMes,
};
