#pragma once

#include <QIcon>
#include <QPixmap>

// Pictures of the program's windows: taken from the program's data files when present,
// drawn here otherwise (the head pictures always are).
namespace ProgramPictures {
// 0 man online, 1 woman online, 2 man offline, 3 woman offline, 4 group.
QIcon Head(int index);
QPixmap Collapse(); // "Collapse.bmp"
QPixmap Expand();   // "Expand.bmp"
QPixmap HintBackground(const QSize& size);
QPixmap HintClose(); // 18 x 18
QPixmap Banner(const QSize& size);
} // namespace ProgramPictures
