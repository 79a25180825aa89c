#pragma once

#include <QString>

// The login dialog's and the login result's decisions.

// The message of a failed login (box title "提示", error icon); empty for
// ids without one (0 and ids above 6). Id 4 carries the service's home page.
QString LoginErrorMessage(int errorId, const QString& homePage);
// Id 4: the client is too old; the updater runs with "Forceupdate" after
// the message.
inline bool LoginErrorStartsUpdater(int errorId) {
    return errorId == 4;
}

// Checks of "登 录" on the trimmed inputs.
struct TLoginCheck {
    enum TFocus { None, Account, Password };
    bool Ok = false;
    QString Message; // "提示", information icon
    TFocus Focus = None;
};
TLoginCheck CheckLoginInput(const QString& account, const QString& password);

// Failed login results of one dialog. More than three end the program.
class TLoginAttempts {
public:
    static constexpr int MaxTryTimes = 3;
    int TryTimes() const { return FTryTimes; }
    // Stores the value; true when the program must end.
    bool SetTryTimes(int value) {
        FTryTimes = value;
        return FTryTimes > MaxTryTimes;
    }
    static QString TooManyText() {
        return QStringLiteral("你密码错误的次数超过了三次，系统将自动退出！");
    }

private:
    int FTryTimes = 0;
};

// The login's timeout: one tick per second while the inputs are disabled;
// the tenth gives up.
class TLoginTimeout {
public:
    static constexpr int Ticks = 10;
    static constexpr int TickMs = 1000;
    void Reset() { FCount = 0; }
    // true at the tick that ends the wait.
    bool Tick() { return ++FCount >= Ticks; }
    int Count() const { return FCount; }
    static QString TimeoutText() { return QStringLiteral("登录超时，请重试！"); }

private:
    int FCount = 0;
};

// Visibility of the settings menu's three user-type items after a login;
// unknown types leave them as they are (Known false).
struct TUserTypeItems {
    bool Known = false;
    bool SendSystemHint = false;   // "发送系统提示"
    bool SendSystemNotice = false; // "发送系统公告"
    bool NoDisturb = false;        // "设置我的状态为免打扰"
};
TUserTypeItems UserTypeItems(int userType);
