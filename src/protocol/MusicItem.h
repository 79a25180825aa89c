#pragma once

#include "BaseInfoItem.h"
#include "PlayType.h"

// A room-music command.
struct TMusicItem : TBaseInfoItem {
    TPlayType PlayType = PT_Play;
    QString FileName; // music file name without folder, as received: never a path by itself
    bool IsLoop = false;
    int Postion = 0; // play position reported by the player
};
