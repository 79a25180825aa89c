/*
 * Formats the status bar's texts from the user's record and the clock; placing them in the panels
 * is left to the caller.
 */
#include "StatusTexts.h"

#include "MeInfo.h"
#include "UserTypeName.h"

QStringList StatusUserTexts(const TMeInfo& me) {
    QString typeName;
    GetUserTypeName(me.UserType, typeName);
    // The position in the list selects the panel, so an empty department still has to take its
    // slot.
    return {
        me.UserType == 99 ? QString() : me.DeptName,
        QStringLiteral("账号：") + me.UserId,
        me.NickName,
        typeName,
        QStringLiteral("短信余额：") + QString::number(me.PhoneMesCount) + QStringLiteral("条"),
    };
}

QString WeekdayName(const QDate& date) {
    // The list starts with Sunday so that the remainder serves as index: Sunday gives 7 % 7 = 0,
    // Saturday 6 % 7 = 6.
    static const char* names[] = {"星期日", "星期一", "星期二", "星期三",
                                  "星期四", "星期五", "星期六"};
    // Qt: Monday 1 .. Sunday 7.
    return QString::fromUtf8(names[date.dayOfWeek() % 7]);
}

QString StatusClockText(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ") +
           WeekdayName(now.date()) + QStringLiteral("  ") +
           now.toString(QStringLiteral("hh:mm:ss"));
}
