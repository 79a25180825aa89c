/*
 * Without any separator both searches give -1, so mid(0) returns everything.
 */
#include "BareFileName.h"

#include <algorithm>

QString BareFileName(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}
