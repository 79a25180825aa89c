#pragma once

#include <QIcon>

// The small file-type icons of the share list, by the icon index of
// FileShareRules::IconIndex (0..10).
QIcon FileShareIcon(int index);
