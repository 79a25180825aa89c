#pragma once

#include <QString>

// One stored entry as the viewer shows it.
struct THistoryRow {
    qint64 ID = 0;
    QString FromNickName;
    QString Content; // display HTML
    QString Font;    // font descriptor JSON
    QString CreateTime;
};
