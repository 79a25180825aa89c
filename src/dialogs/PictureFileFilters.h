#pragma once

#include <QStringList>

// The open-picture dialog's filters, shared by the talk window's and the room
// window's "选择图片": every picture kind first, then one entry per kind, in
// the order the program has always listed them.
QStringList PictureFileFilters();
