#pragma once

#include <QString>
#include <QStringView>

// The name under which a pane's document keeps a picture. It carries the
// picture's element id (the document itself drops ids) and its source, both
// hex-coded so that no character of either can change how the name is read.
namespace ImageRef {

inline constexpr QStringView Scheme = u"lumora-img";

QString Encode(QStringView id, QStringView src);
// False when the name is not one of ours.
bool Decode(QStringView name, QString* id, QString* src);

} // namespace ImageRef
