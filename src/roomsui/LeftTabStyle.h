#pragma once

#include <QProxyStyle>

// Draws tab captions from the left edge of their tab instead of centred, as
// the room list page's fixed-width tabs show them; everything else is the
// application's style.
class TLeftTabStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    // Set while a tab's caption is drawn.
    mutable bool FInTabLabel = false;
};
