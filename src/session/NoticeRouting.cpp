/*
 * Turns a notice type into destination flags and a popup title; a result with all flags false
 * means the notice is dropped.
 */
#include "NoticeRouting.h"

TNoticeRoute RouteNotice(int noticeType, bool roomListOpen, const QString& roomName) {
    TNoticeRoute r;
    switch (noticeType) {
    case 2:
    case 4:
        // With the page closed r keeps its defaults, so there is no popup either.
        if (roomListOpen) {
            r.ToRoomList = true;
            r.Popup = true;
            r.Title = QStringLiteral("互动区【") + roomName + QStringLiteral("】公告");
        }
        break;
    case 3:
        r.ToDeptPane = true;
        r.Popup = true;
        r.Title = QStringLiteral("系统公告");
        break;
    case 99:
        r.Popup = true;
        r.Title = QStringLiteral("系统提示");
        break;
    default:
        break;
    }
    return r;
}
