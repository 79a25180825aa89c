#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The emoticon an address on the emoticon page stands for: its file name
// must be one of the 120 emoticon names ("01.Gif" ... "120.Gif", letter
// case aside), anything else (the page itself, other files, other numbers,
// "7.Gif", "007.Gif") is refused with an empty result. The result is written
// as the emoticon's own name.
QString FaceNameFromAddress(const QString& address);

// Where the picker goes: its top edge `height` + 80 pixels above the
// button's top-left corner, its left edge 50 pixels left of it, then moved
// inside `screen` (the available area of the button's screen).
QPoint FacePickerPosition(const QPoint& buttonTopLeft, const QSize& size, const QRect& screen);
