#include "TradeDecimal.h"

std::optional<TTradeDecimal> TTradeDecimal::Parse(const QString& text) {
    const QString t = text.trimmed();
    qint64 whole = 0;
    qint64 fraction = 0; // in 1/10000
    int fractionDigits = 0;
    bool roundUp = false;
    bool seenPoint = false;
    bool seenDigit = false;
    for (const QChar c : t) {
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenPoint) {
            whole = whole * 10 + d;
            if (whole > MaxWhole)
                return std::nullopt;
        } else if (fractionDigits < 4) {
            fraction = fraction * 10 + d;
            ++fractionDigits;
        } else if (fractionDigits == 4) {
            roundUp = d >= 5;
            ++fractionDigits;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    for (int i = fractionDigits; i < 4; ++i)
        fraction *= 10;
    return TTradeDecimal(whole * Scale + fraction + (roundUp ? 1 : 0));
}

QString TTradeDecimal::ToString() const {
    const qint64 magnitude = FRaw < 0 ? -FRaw : FRaw;
    QString s = QString::number(magnitude / Scale);
    qint64 fraction = magnitude % Scale;
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        s += QLatin1Char('.') + digits;
    }
    return FRaw < 0 ? QLatin1Char('-') + s : s;
}

qint64 TTradeDecimal::TruncatedProduct(TTradeDecimal a, TTradeDecimal b) {
    const __int128 product = static_cast<__int128>(a.FRaw) * b.FRaw;
    return static_cast<qint64>(product / (static_cast<__int128>(Scale) * Scale));
}
