#pragma once

#include <QString>

// Notice kinds as the windows pass them.
enum TNoticeKind : int { nkSystem = 0, nkDepartment = 1, nkRoom = 2 };

// Saves a notice text as the user's notice page of that kind (in the code
// page, replacing the previous page atomically) so a pane can show it.
// Returns the page's path; empty for an unknown kind or a failed write.
QString WriteNoticePage(int kind, const QString& text, const QString& userId);
