#include "LeftTabStyle.h"

void TLeftTabStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if (element != CE_TabBarTabLabel) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The base style lays out icon, caption and buttons and draws the
    // caption through drawItemText: only its alignment changes.
    FInTabLabel = true;
    QProxyStyle::drawControl(element, option, painter, widget);
    FInTabLabel = false;
}

void TLeftTabStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                 const QPalette& palette, bool enabled, const QString& text,
                                 QPalette::ColorRole textRole) const {
    if (FInTabLabel)
        flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}
