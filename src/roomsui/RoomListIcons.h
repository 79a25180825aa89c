#pragma once

#include <QIcon>

// The room list's two small icons: 0 an ordinary room, 1 a room whose
// teaching course runs now. Taken from the program's pictures folder
// ("RoomNormal.png", "RoomCourse.png") when present, drawn here otherwise.
namespace RoomListIcons {
QIcon Icon(int index);
} // namespace RoomListIcons
