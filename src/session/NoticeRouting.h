#pragma once

#include <QString>

// Where a received notice goes. The notice type is the sender's user type.
struct TNoticeRoute {
    bool ToRoomList = false; // handed to the room list page as a notice item
    bool ToDeptPane = false; // saved as the department notice page and shown
    bool Popup = false;
    QString Title;
};

// Room notices (2, 4) need the room list page open and are dropped
// otherwise; 3 goes to the department pane and a "系统公告" popup; 99 is a
// "系统提示" popup; anything else is ignored.
TNoticeRoute RouteNotice(int noticeType, bool roomListOpen, const QString& roomName);
