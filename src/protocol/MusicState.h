#pragma once

#include "PlayType.h"

#include <QString>

// What the room music player is doing, as reported to a member who enters a
// room late. The player lives with the media code and hands this over.
struct TMusicState {
    QString FileName; // may be a full path; only its bare name is sent
    TPlayType PlayType = PT_Stop;
    bool IsLoop = false;
    int Postion = 0;
};
