#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// A price, amount or coefficient as the user types it: an exact decimal with
// at most four places, kept as an integer count of 1/10000. Binary floating
// point cannot hold 2.3 or 0.57 exactly, and the truncations of the position
// size then land one below the true value (3829 instead of 3830, 9 lots
// instead of 10).
class TTradeDecimal {
public:
    static constexpr qint64 Scale = 10000;
    // Larger values are no prices, amounts or coefficients here; the limit
    // keeps the truncated product of any two values inside 64 bits.
    static constexpr qint64 MaxWhole = 1'000'000'000LL;

    TTradeDecimal() = default;
    static TTradeDecimal FromRaw(qint64 raw) { return TTradeDecimal(raw); }
    static TTradeDecimal FromWhole(qint64 whole) { return TTradeDecimal(whole * Scale); }

    // Digits with at most one point ("3500", "3500.25", ".5", "5."); a fifth
    // and further decimal rounds half up. Signs, spaces inside, exponents,
    // a lone point or a second point are no number. Leading and trailing
    // blanks are ignored.
    static std::optional<TTradeDecimal> Parse(const QString& text);

    qint64 Raw() const { return FRaw; }
    bool IsZero() const { return FRaw == 0; }
    // The whole part, the fraction dropped toward zero.
    qint64 Truncated() const { return FRaw / Scale; }

    // The shortest form: no trailing zeros, no point for whole values.
    QString ToString() const;

    friend TTradeDecimal operator+(TTradeDecimal a, TTradeDecimal b) {
        return TTradeDecimal(a.FRaw + b.FRaw);
    }
    friend TTradeDecimal operator-(TTradeDecimal a, TTradeDecimal b) {
        return TTradeDecimal(a.FRaw - b.FRaw);
    }
    friend auto operator<=>(TTradeDecimal a, TTradeDecimal b) = default;
    TTradeDecimal Abs() const { return TTradeDecimal(FRaw < 0 ? -FRaw : FRaw); }

    // truncate(a × b) as a whole number, exact (at most MaxWhole²).
    static qint64 TruncatedProduct(TTradeDecimal a, TTradeDecimal b);

private:
    explicit TTradeDecimal(qint64 raw) : FRaw(raw) {}
    qint64 FRaw = 0;
};
