#include "RoomListIcons.h"

#include <PathInfo.h>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Drawn(int index) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 1) {
        // a course on air: a green disc with a white play mark
        p.setPen(QColor(0x1e, 0x7b, 0x34));
        p.setBrush(QColor(0x34, 0xa8, 0x53));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const QPointF play[] = {{6, 4.5}, {11.5, 8}, {6, 11.5}};
        p.drawPolygon(play, 3);
    } else {
        // an ordinary room: two heads in front of a blue board
        p.setPen(QColor(0x2b, 0x57, 0x97));
        p.setBrush(QColor(0x5b, 0x8f, 0xd8));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 9), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x44, 0x44, 0x44));
        p.drawEllipse(QRectF(3, 9, 4, 4));
        p.drawEllipse(QRectF(9, 9, 4, 4));
    }
    return pixmap;
}

} // namespace

QIcon RoomListIcons::Icon(int index) {
    static QIcon icons[2];
    index = index == 1 ? 1 : 0;
    if (icons[index].isNull()) {
        const QString file =
            PathInfo().ImagesPath() +
            (index == 1 ? QStringLiteral("RoomCourse.png") : QStringLiteral("RoomNormal.png"));
        QPixmap pixmap;
        if (!QFileInfo::exists(file) || !pixmap.load(file))
            pixmap = Drawn(index);
        icons[index] = QIcon(pixmap);
    }
    return icons[index];
}
