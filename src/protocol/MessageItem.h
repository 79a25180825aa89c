#pragma once

#include "BaseInfoItem.h"

// A room message or a one-to-one message.
struct TMessageItem : TBaseInfoItem {
    QString ImgData;      // JSON text listing attached pictures, or empty
    bool IsAlone = false; // one-to-one message inside a room
};
