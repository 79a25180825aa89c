#include "ModuleList.h"

#include <QStringList>

QString ModuleListOf(const QList<int>& codes) {
    QStringList parts{QStringLiteral("0")};
    QList<int> seen{0};
    // Two menu entries may share a code ("发送微博" and "授权微博"); the
    // code is stored once, so the list stays within its column.
    for (const int code : codes) {
        if (seen.contains(code))
            continue;
        seen << code;
        parts << QString::number(code);
    }
    return parts.join(QLatin1Char(','));
}
