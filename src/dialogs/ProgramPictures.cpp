#include "ProgramPictures.h"

#include <PathInfo.h>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
QPixmap FromFileOr(const QString& file, const std::function<QPixmap()>& draw) {
    if (QFile::exists(file)) {
        QPixmap p(file);
        if (!p.isNull())
            return p;
    }
    return draw();
}

QPixmap Arrow(bool up) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 70, 140), 2));
    const int y0 = up ? 10 : 6, y1 = up ? 5 : 11;
    g.drawLine(3, y0, 8, y1);
    g.drawLine(8, y1, 13, y0);
    return p;
}

QPixmap DrawHead(int index) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (index == 4) {
        // Two figures: a group.
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(90, 120, 170));
        g.drawEllipse(QRectF(1, 3, 6, 6));
        g.drawRoundedRect(QRectF(0, 9, 8, 6), 3, 3);
        g.setBrush(QColor(60, 90, 150));
        g.drawEllipse(QRectF(8, 2, 7, 7));
        g.drawRoundedRect(QRectF(7, 9, 9, 7), 3, 3);
        return p;
    }
    const bool woman = index == 1 || index == 3;
    const bool online = index <= 1;
    QColor body = woman ? QColor(220, 80, 140) : QColor(40, 110, 210);
    if (!online)
        body = QColor(160, 160, 160);
    g.setPen(Qt::NoPen);
    g.setBrush(online ? QColor(250, 210, 170) : QColor(200, 200, 200));
    g.drawEllipse(QRectF(4.5, 1, 7, 7));
    g.setBrush(body);
    QPainterPath torso;
    torso.addRoundedRect(QRectF(2, 8.5, 12, 7), 4, 4);
    g.drawPath(torso);
    if (woman) {
        g.setBrush(online ? QColor(90, 50, 30) : QColor(130, 130, 130));
        g.drawChord(QRectF(4, 0.5, 8, 6), 0, 180 * 16);
    }
    return p;
}
} // namespace

namespace ProgramPictures {

QIcon Head(int index) {
    static QIcon icons[5];
    if (index < 0 || index > 4)
        index = 4;
    if (icons[index].isNull())
        icons[index] = QIcon(DrawHead(index));
    return icons[index];
}

QPixmap Collapse() {
    return FromFileOr(PathInfo().CollapseFile(), [] { return Arrow(true); });
}

QPixmap Expand() {
    return FromFileOr(PathInfo().ExpandFile(), [] { return Arrow(false); });
}

QPixmap HintBackground(const QSize& size) {
    QPixmap p(size);
    QPainter g(&p);
    QLinearGradient grad(0, 0, 0, size.height());
    grad.setColorAt(0, QColor(198, 222, 250));
    grad.setColorAt(0.18, QColor(226, 238, 252));
    grad.setColorAt(1, QColor(250, 252, 255));
    g.fillRect(p.rect(), grad);
    g.setPen(QColor(100, 140, 200));
    g.drawRect(p.rect().adjusted(0, 0, -1, -1));
    return p;
}

QPixmap HintClose() {
    QPixmap p(18, 18);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(200, 70, 60));
    g.drawRoundedRect(QRectF(1, 1, 16, 16), 3, 3);
    g.setPen(QPen(Qt::white, 2));
    g.drawLine(QPointF(5.5, 5.5), QPointF(12.5, 12.5));
    g.drawLine(QPointF(12.5, 5.5), QPointF(5.5, 12.5));
    return p;
}

QPixmap Banner(const QSize& size) {
    QPixmap p(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, size.width(), size.height());
    grad.setColorAt(0, QColor(16, 52, 112));
    grad.setColorAt(1, QColor(40, 120, 190));
    g.fillRect(p.rect(), grad);
    // A rising chart line: the service is about trading.
    g.setPen(QPen(QColor(255, 200, 60), 3));
    QPainterPath line;
    const int w = size.width(), h = size.height();
    line.moveTo(w * 0.55, h * 0.8);
    line.lineTo(w * 0.65, h * 0.6);
    line.lineTo(w * 0.72, h * 0.68);
    line.lineTo(w * 0.82, h * 0.38);
    line.lineTo(w * 0.9, h * 0.48);
    line.lineTo(w * 0.97, h * 0.2);
    g.drawPath(line);
    QFont f = g.font();
    f.setPointSize(20);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(18, 0, w / 2 + 40, h), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("LumoraTrade"));
    return p;
}

} // namespace ProgramPictures
