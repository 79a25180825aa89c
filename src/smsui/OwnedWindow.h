#pragma once

#include <QObject>
#include <QWidget>

// The SMS windows are top-level windows with no parent, so each gets a
// taskbar button of its own. They still go when the window that opened them
// goes (the main window, at the end of the program).
inline void DeleteWithOwner(QWidget* window, QObject* owner) {
    if (owner)
        QObject::connect(owner, &QObject::destroyed, window, [window] { delete window; });
}
