#pragma once

#include <OrderItem.h>
#include <QHash>
#include <QList>
#include <QString>

// The live trading instructions of the open rooms that went to the
// real-trade assistant, newest first, a few per room. The assistant keeps
// only so many windows open at once, so an instruction it could not open
// must stay at hand in its room: the room's instruction pane offers these
// until the room is left.
class TLiveInstructions {
public:
    static constexpr int MaxPerRoom = 10;

    struct TEntry {
        QString HideString;
        QString Label; // its time and its visible text, as plain text
    };

    // An instruction without a hidden string is nothing the assistant can
    // open and is not kept.
    void Add(const TOrderItem& item);
    QList<TEntry> Of(int roomId) const;
    void Forget(int roomId);
    void Clear();

private:
    QHash<int, QList<TEntry>> FRooms;
};

// How an instruction is named in a menu: the time of day it was sent and its
// visible text without markup, cut to a line.
QString LiveInstructionLabel(const TOrderItem& item);
