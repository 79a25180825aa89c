#include "LoginThrottle.h"

void TLoginThrottle::Expire(std::deque<qint64>& times, qint64 nowMs) const {
    while (!times.empty() && nowMs - times.front() >= FWindowMs)
        times.pop_front();
}

bool TLoginThrottle::IsBlocked(const QString& address, qint64 nowMs) {
    if (FLimit <= 0)
        return false;
    const auto it = FFailures.find(address);
    if (it == FFailures.end())
        return false;
    Expire(*it, nowMs);
    if (it->empty()) {
        FFailures.erase(it);
        return false;
    }
    return static_cast<int>(it->size()) >= FLimit;
}

void TLoginThrottle::Failed(const QString& address, qint64 nowMs) {
    if (FLimit <= 0)
        return;
    std::deque<qint64>& times = FFailures[address];
    Expire(times, nowMs);
    times.push_back(nowMs);
    // Only the last FLimit failures matter to the decision.
    while (static_cast<int>(times.size()) > FLimit)
        times.pop_front();
}
