#include "UnreadCounter.h"

#include <limits>

void TUnreadCounter::Arrived(bool windowActive) {
    if (windowActive || FCount == std::numeric_limits<int>::max())
        return;
    ++FCount;
    emit CountChanged(FCount);
}

void TUnreadCounter::WindowActivated() {
    if (FCount == 0)
        return;
    FCount = 0;
    emit CountChanged(FCount);
}
