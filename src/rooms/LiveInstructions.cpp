#include "LiveInstructions.h"

#include <HistoryPlainText.h>

namespace {
constexpr qsizetype LabelTextChars = 40;
}

QString LiveInstructionLabel(const TOrderItem& item) {
    // "yyyy-mm-dd hh:mm:ss": the day is the room's today.
    const QString date = item.CreateDate.trimmed();
    const QString time = date.mid(date.lastIndexOf(QLatin1Char(' ')) + 1);
    QString text = HistoryPlainText(item.Content);
    if (text.size() > LabelTextChars)
        text = text.left(LabelTextChars - 1) + QStringLiteral("…");
    return time.isEmpty() ? text : time + QStringLiteral("  ") + text;
}

void TLiveInstructions::Add(const TOrderItem& item) {
    if (item.HideString.trimmed().isEmpty())
        return;
    QList<TEntry>& room = FRooms[item.RoomID];
    room.prepend({item.HideString, LiveInstructionLabel(item)});
    while (room.size() > MaxPerRoom)
        room.removeLast();
}

QList<TLiveInstructions::TEntry> TLiveInstructions::Of(int roomId) const {
    return FRooms.value(roomId);
}

void TLiveInstructions::Forget(int roomId) {
    FRooms.remove(roomId);
}

void TLiveInstructions::Clear() {
    FRooms.clear();
}
