#pragma once

#include <QString>

// The name after the last folder separator of a path, "/" or "\" alike:
// paths arrive from Windows clients as well as from this one.
QString BareFileName(const QString& path);
