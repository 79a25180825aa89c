/*
 * Maps login error codes, typed inputs and user types to plain results, without state or widgets,
 * so that the caller shows the message, moves the focus and sets the menu items.
 */
#include "LoginRules.h"

QString LoginErrorMessage(int errorId, const QString& homePage) {
    switch (errorId) {
    case 1:
        return QStringLiteral("该帐号已经登录！");
    case 2:
        return QStringLiteral("登录失败！服务器错误！");
    case 3:
        return QStringLiteral("无法连接到服务器，请检查网络连接！");
    case 4:
        return QStringLiteral(
                   "客户端版本太低，请尽快升级，如升级后仍无法使用，请访问朗川官方网址 ") +
               homePage + QStringLiteral(" 下载最新版本软件后重新覆盖安装即可！");
    case 5:
        return QStringLiteral("用户名或密码错误！");
    case 6:
        return QStringLiteral("该账号已被限制登录，请联系您的客户经理！");
    default:
        return {};
    }
}

// The account is tested first, so two blank fields report only the account. Trimming serves the
// test alone; the caller's strings keep their blanks.
TLoginCheck CheckLoginInput(const QString& account, const QString& password) {
    TLoginCheck c;
    if (account.trimmed().isEmpty()) {
        c.Message = QStringLiteral("帐号不能为空！");
        c.Focus = TLoginCheck::Account;
    } else if (password.trimmed().isEmpty()) {
        c.Message = QStringLiteral("密码不能为空！");
        c.Focus = TLoginCheck::Password;
    } else {
        c.Ok = true;
    }
    return c;
}

TUserTypeItems UserTypeItems(int userType) {
    TUserTypeItems t;
    switch (userType) {
    // Known with all three flags false differs from the default case: it tells the caller to hide
    // the items.
    case 1:
    case 4:
        t.Known = true;
        break;
    case 2:
        t.Known = true;
        t.NoDisturb = true;
        break;
    case 3:
        t.Known = true;
        t.SendSystemNotice = true;
        break;
    case 99:
        t.Known = true;
        t.SendSystemHint = true;
        break;
    default:
        break;
    }
    return t;
}
