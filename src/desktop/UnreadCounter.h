#pragma once

#include <QObject>

// Items that arrived while the user was away from the program's window. The
// count goes back to zero when the main window becomes active again: the
// user is looking at the program and its windows show what came.
class TUnreadCounter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int Count() const { return FCount; }
    // Counts an item unless the window is active.
    void Arrived(bool windowActive);
    void WindowActivated();

signals:
    void CountChanged(int count);

private:
    int FCount = 0;
};
