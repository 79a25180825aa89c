#include "ImageRef.h"

#include <QByteArray>

namespace ImageRef {

namespace {
QString Hex(QStringView text) {
    return QString::fromLatin1(text.toUtf8().toHex());
}
bool Unhex(QStringView hex, QString* out) {
    const QByteArray bytes = hex.toLatin1();
    for (char c : bytes) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    if (bytes.size() % 2 != 0)
        return false;
    *out = QString::fromUtf8(QByteArray::fromHex(bytes));
    return true;
}
} // namespace

QString Encode(QStringView id, QStringView src) {
    return Scheme.toString() + u':' + Hex(id) + u'.' + Hex(src);
}

bool Decode(QStringView name, QString* id, QString* src) {
    if (!name.startsWith(Scheme) || name.size() <= Scheme.size() || name[Scheme.size()] != u':')
        return false;
    const QStringView rest = name.mid(Scheme.size() + 1);
    const qsizetype dot = rest.indexOf(u'.');
    if (dot < 0)
        return false;
    QString i, s;
    if (!Unhex(rest.left(dot), &i) || !Unhex(rest.mid(dot + 1), &s))
        return false;
    if (id)
        *id = i;
    if (src)
        *src = s;
    return true;
}

} // namespace ImageRef
