#include "TradeFieldRules.h"

#include "TradeCalculation.h"
#include "TradeDecimal.h"

bool IsTradeNumberKey(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
           c == QChar(8);
}

bool IsComposerPriceKey(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8);
}

TLeaveResult ApplyLeaveDefault(TTradeField field, const QString& text) {
    const bool empty = text.isEmpty();
    const auto coefficient = [&](const QString& message) -> TLeaveResult {
        if (empty)
            return {QStringLiteral("1"), QString()};
        const auto v = TTradeDecimal::Parse(text);
        if (v && *v > TTradeDecimal::FromWhole(100))
            return {QStringLiteral("1"), message};
        return {text, QString()};
    };
    switch (field) {
    case TTradeField::Capital:
        return {empty ? QStringLiteral("100000") : text, QString()};
    case TTradeField::Period:
        return {empty ? QStringLiteral("40") : text, QString()};
    case TTradeField::Scale:
        return coefficient(TradeMessages::ScaleTooLarge());
    case TTradeField::Scale2:
        return coefficient(TradeMessages::Scale2TooLarge());
    case TTradeField::Entry:
    case TTradeField::Stop:
        break;
    }
    return {text, QString()};
}
