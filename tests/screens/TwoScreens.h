#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QString>

// The screens ScreenTestMain sets up: "small" (800×600, primary) and
// "large" (1024×768) to its right.
namespace TwoScreens {

inline const QString Small = QStringLiteral("small");
inline const QString Large = QStringLiteral("large");

inline QScreen* Named(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

} // namespace TwoScreens
