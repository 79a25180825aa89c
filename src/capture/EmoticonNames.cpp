#include "EmoticonNames.h"

#include <MessageHtml.h>
#include <QUrl>

QString FaceNameFromAddress(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text);
    QString path =
        url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 ? url.path() : text;
    path.replace(u'\\', u'/');
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // Only "NN.Gif" with 1 <= N <= 120 written the way the emoticon files are.
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 2 || dot > 3 ||
        name.mid(dot).compare(QStringLiteral(".gif"), Qt::CaseInsensitive) != 0)
        return {};
    bool ok = false;
    const int n = name.left(dot).toInt(&ok);
    if (!ok || n < 1 || n > 120)
        return {};
    const QString canonical = FaceName(n);
    return canonical.compare(name, Qt::CaseInsensitive) == 0 ? canonical : QString();
}

QPoint FacePickerPosition(const QPoint& buttonTopLeft, const QSize& size, const QRect& screen) {
    int x = buttonTopLeft.x() - 50;
    int y = buttonTopLeft.y() - size.height() - 80;
    if (screen.isValid()) {
        x = std::clamp(x, screen.left(),
                       std::max(screen.left(), screen.right() + 1 - size.width()));
        y = std::clamp(y, screen.top(),
                       std::max(screen.top(), screen.bottom() + 1 - size.height()));
    }
    return {x, y};
}
