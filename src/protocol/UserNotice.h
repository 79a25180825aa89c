#pragma once

#include <QString>

// How the protocol layer puts a message in front of the user without knowing
// about windows: the shell implements this with a message box. Without one,
// the text goes to the log.
class TUserNotice {
public:
    enum class TIcon { Information, Error };

    virtual ~TUserNotice() = default;
    virtual void ShowMessageBox(const QString& Caption, const QString& Text, TIcon Icon) = 0;
};
