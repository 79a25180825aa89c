#pragma once

#include <QString>

// What every item shown in a room or a talk window has in common.
struct TBaseInfoItem {
    virtual ~TBaseInfoItem() = default;

    int RoomID = 0; // 0 outside rooms
    QString Deptid;
    QString FromUser;
    int FromUserType = 0;
    QString FromNickName;
    bool FromUserIBTeach = false;
    QString Content;    // escaped, link-marked HTML text for messages and instructions
    QString FontString; // font descriptor JSON
    QString ToUser;     // empty for everybody
    int TouserType = 0;
    QString CreateDate;     // "yyyy-mm-dd hh:mm:ss", set by the server
    bool IsHistory = false; // replayed from the server's history: no sound, not stored again
};
