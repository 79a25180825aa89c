#include "FileShareIcons.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace {
QIcon Paint(const QColor& colour, const QString& label) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // a sheet of paper with a folded corner
    const QPolygon sheet(
        {QPoint(2, 0), QPoint(11, 0), QPoint(14, 3), QPoint(14, 15), QPoint(2, 15)});
    p.drawPolygon(sheet);
    QFont font = p.font();
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(2, 5, 12, 9), Qt::AlignCenter, label);
    return QIcon(pixmap);
}
} // namespace

QIcon FileShareIcon(int index) {
    static const std::array<QIcon, 11> icons = [] {
        return std::array<QIcon, 11>{
            Paint(QColor(0x8e, 0x5a, 0x2b), QStringLiteral("ZIP")),
            Paint(QColor(0x2b, 0x57, 0x9a), QStringLiteral("DOC")),
            Paint(QColor(0x21, 0x73, 0x46), QStringLiteral("XLS")),
            Paint(QColor(0xe3, 0x6c, 0x0a), QStringLiteral("WEB")),
            Paint(QColor(0x40, 0x40, 0x40), QStringLiteral("BAT")),
            Paint(QColor(0x70, 0x70, 0x90), QStringLiteral("INI")),
            Paint(QColor(0x9c, 0x27, 0xb0), QStringLiteral("EXE")),
            Paint(QColor(0x60, 0x7d, 0x8b), QStringLiteral("TXT")),
            Paint(QColor(0x79, 0x55, 0x48), QStringLiteral("DLL")),
            Paint(QColor(0x00, 0x96, 0x88), QStringLiteral("IMG")),
            Paint(QColor(0x9e, 0x9e, 0x9e), QString()),
        };
    }();
    return icons[static_cast<size_t>(index >= 0 && index < 11 ? index : 10)];
}
