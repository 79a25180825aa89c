#pragma once

#include <QDateTime>
#include <QString>

// One interaction room.
struct TRoomItem {
    int RoomID = 0;
    QString Deptid;
    QString RoomName;
    int UserCount = 0;
    QString CreateTime;   // as sent by the server
    QString CreateUser;   // user ID of the expert who owns the room
    QString NickName;     // owner's display name
    int CreateUserID = 0; // no message fills it
    QString RoomPwd;
    bool NeedPwd = false;
    QString Mark;
    QString AssistantList; // "|id|id|": bar list of assistants
    QString BackList;      // bar list of blocked users
    QString Notice;
    QString WorkUser; // operator who created the room
    bool IsCreateUserOnline = false;
    quint32 SVBeginTime = 0; // teaching course, seconds since 1970-01-01 00:00 local wall clock
    quint32 SVEndTime = 0;

    // The teaching course is running now: SVBeginTime <= now < SVEndTime,
    // with now read off the local wall clock (not UTC).
    bool IsHaveCourse() const;
    bool IsHaveCourseAt(const QDateTime& localNow) const;

    // Seconds since 1970-01-01 00:00 of the wall-clock time of localNow.
    static qint64 WallClockSeconds(const QDateTime& localNow);
};
