#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TMeInfo;

// The status bar's seven panels, left to right.
inline constexpr int StatusPanelWidths[7] = {100, 170, 120, 100, 100, 120, 200};

// Panels 1 to 5 from the signed-in user (panel 0 is the connection state,
// panel 6 the clock). The department is empty for the super administrator.
QStringList StatusUserTexts(const TMeInfo& me);

// "星期日" .. "星期六" for the given date.
QString WeekdayName(const QDate& date);
// "yyyy-MM-dd  星期X  hh:mm:ss".
QString StatusClockText(const QDateTime& now);
