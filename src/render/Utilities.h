#pragma once

#include "ListMembership.h" // IsInBarList, HasModule

#include <QDate>
#include <QString>
#include <functional>

// "星期日" .. "星期六" for today (or the given day) plus offset days.
QString GetWeekName(int dayOffset, const QDate& today = QDate::currentDate());
// "是" / "否".
QString BoolToYesNo(bool value);
// The size in bytes; 0 when the file does not exist.
qint64 GetFileSize(const QString& fileName);
// A new GUID in the registry form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
QString NewGuidString();
// The full names of the files under folder and its subfolders whose
// extension equals ext ignoring case (".*": every file), one per line; an
// empty text when the folder does not exist. between, when given, runs
// after each entry (the GUI passes one that keeps its messages flowing).
QString ListFiles(const QString& folder, const QString& ext,
                  const std::function<void()>& between = {});
// Ends (SIGTERM) every process of this user whose executable file name or
// full path equals exeName ignoring case; a Windows name also matches
// without ".exe". Never ends this process. Returns how many were signalled.
int KillProcessByName(const QString& exeName);
