#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The program writes dates, times and numbers in Chinese whatever locale
// the machine runs in (servers, containers and remote desktops are often set
// to C or English).
namespace ProgramLocale {

QLocale Chinese(); // zh_CN

// Makes Chinese the default locale and the one Qt takes for the system's:
// Qt's file dialog writes dates and sizes in the system's locale. Call it
// before the application object exists and before anything asks for a
// locale: the first question settles it for good (QLoggingCategory's filter
// rules ask). The environment that started programs inherit is left as it was.
// Returns whether Qt's system locale is Chinese afterwards.
bool Use();

// The locale's long time format without the time zone Qt's formats carry
// ("t HH:mm:ss" in Chinese): a desktop clock shows local time. "HH:mm:ss"
// in Chinese.
QString LongTimeFormat(const QLocale& locale = QLocale());
QString LongTimeText(const QTime& time);

// A moment as the program shows it beside a caption: the date as
// yyyy-MM-dd, then the long time ("2026-12-18 08:12:31").
QString DateTimeText(const QDateTime& moment);

} // namespace ProgramLocale
