#pragma once

#include <QHash>
#include <QString>
#include <deque>

// Counts failed logins per source address over a sliding window. Past the
// limit, an address's further attempts are refused without checking the
// password, so a flood of guesses costs the server almost nothing and
// cannot crowd out everyone else's logins.
class TLoginThrottle {
public:
    // limit 0: no limit.
    TLoginThrottle(int limit, qint64 windowMs) : FLimit(limit), FWindowMs(windowMs) {}

    void SetLimit(int limit) { FLimit = limit; }
    int Limit() const { return FLimit; }

    bool IsBlocked(const QString& address, qint64 nowMs);
    void Failed(const QString& address, qint64 nowMs);

private:
    void Expire(std::deque<qint64>& times, qint64 nowMs) const;

    int FLimit;
    qint64 FWindowMs;
    QHash<QString, std::deque<qint64>> FFailures;
};
