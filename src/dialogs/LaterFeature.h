#pragma once

#include <QAction>
#include <QString>
#include <QWidget>

// Controls of features that this edition does not offer yet stay visible but
// disabled, and say so when hovered.
inline QString NotInEditionText() { return QStringLiteral("此功能尚未在本版本中提供。"); }

inline void MarkLaterFeature(QAction* action) {
    action->setEnabled(false);
    action->setToolTip(NotInEditionText());
    action->setStatusTip(NotInEditionText());
}

inline void MarkLaterFeature(QWidget* widget) {
    widget->setEnabled(false);
    widget->setToolTip(NotInEditionText());
}
