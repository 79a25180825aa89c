#include "RoomItem.h"

qint64 TRoomItem::WallClockSeconds(const QDateTime& localNow) {
    // The course times count wall-clock seconds: the local date and time read
    // as if they were UTC.
    const QDateTime wall(localNow.date(), localNow.time(), Qt::UTC);
    const qint64 ms = wall.toMSecsSinceEpoch();
    // Round to the nearest whole second.
    return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
}

bool TRoomItem::IsHaveCourseAt(const QDateTime& localNow) const {
    const qint64 now = WallClockSeconds(localNow);
    if (static_cast<qint64>(SVBeginTime) > now)
        return false;
    return static_cast<qint64>(SVEndTime) > now;
}

bool TRoomItem::IsHaveCourse() const {
    return IsHaveCourseAt(QDateTime::currentDateTime());
}
