#pragma once

#include "BaseInfoItem.h"

// A hint shown in a popup.
struct THintInfoItem : TBaseInfoItem {};
