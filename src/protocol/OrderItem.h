#pragma once

#include "BaseInfoItem.h"

// A trading instruction.
struct TOrderItem : TBaseInfoItem {
    QString HideString; // machine-readable part that the display hides
};
