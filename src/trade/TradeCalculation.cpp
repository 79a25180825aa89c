#include "TradeCalculation.h"

#include "TradeDecimal.h"

#include <optional>

namespace TradeMessages {
QString NotANumber(const QString& label, const QString& text) {
    return QStringLiteral("“") + label + QStringLiteral("”不是有效的数字：") + text;
}
QString NoUnit() {
    return QStringLiteral("没有交易单位，请先选择交易品种！");
}
QString ZeroUnit() {
    return QStringLiteral("交易单位为0，无法计算开仓手数！");
}
QString ZeroDistance() {
    return QStringLiteral("止损空间为0，无法计算开仓手数！");
}
QString BadEntryTime() {
    return QStringLiteral("进场时间格式不正确，请按hh:nn输入！");
}
QString OutOfRange(const QString& label) {
    return QStringLiteral("“") + label + QStringLiteral("”超出可计算的范围！");
}
QString TimeExitReminder() {
    return QStringLiteral("止盈时间已到，请尽快平仓止盈！");
}
QString EnterDigits() {
    return QStringLiteral("请输入数字！");
}
QString ScaleTooLarge() {
    return QStringLiteral("止损系数不能超过100%！");
}
QString Scale2TooLarge() {
    return QStringLiteral("止盈系数不能超过100%！");
}
QString Saved() {
    return QStringLiteral("保存成功！");
}

QString NoAccount() {
    return QStringLiteral("没有设置交易账号，无法下单！请在“基本设置区”的“交易账号”中填写"
                          "您在交易终端登录的账号，点击“保存当前设置”后再下单。");
}
} // namespace TradeMessages

namespace {

bool Blank(const QString& s) {
    return s.trimmed().isEmpty();
}

QString Hhnn(int minutesOfDay) {
    return QStringLiteral("%1:%2")
        .arg(minutesOfDay / 60, 2, 10, QLatin1Char('0'))
        .arg(minutesOfDay % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> MinutesOfDay(const QString& text) {
    const QString n = NormalisedEntryTime(text);
    if (n.isEmpty())
        return std::nullopt;
    return n.left(2).toInt() * 60 + n.mid(3, 2).toInt();
}

// Reads a field or records why it cannot be read.
struct TReader {
    QString Error;
    std::optional<TTradeDecimal> Read(const QString& label, const QString& text) {
        std::optional<TTradeDecimal> v = TTradeDecimal::Parse(text);
        if (!v && Error.isEmpty())
            Error = TradeMessages::NotANumber(label, text.trimmed());
        return v;
    }
};

} // namespace

QString StopDistanceText(const QString& entry, const QString& stop) {
    const auto e = TTradeDecimal::Parse(entry);
    const auto s = TTradeDecimal::Parse(stop);
    if (!e || !s)
        return QString();
    return (*e - *s).Abs().ToString();
}

QString NormalisedEntryTime(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return QString();
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() || p.size() > 2)
            return QString();
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
        values[i] = p.toInt();
    }
    if (values[0] > 23 || values[1] > 59 || values[2] > 59)
        return QString();
    return Hhnn(values[0] * 60 + values[1]);
}

QString TimeExitText(const QString& entryTime, const QString& periodMinutes) {
    const std::optional<int> start = MinutesOfDay(entryTime);
    const std::optional<TTradeDecimal> period = TTradeDecimal::Parse(periodMinutes);
    if (!start || !period)
        return QString();
    // Whole minutes; a period of days wraps like the clock does.
    const qint64 minutes = period->Truncated() % (24 * 60);
    return Hhnn(static_cast<int>((*start + minutes) % (24 * 60)));
}

bool IsTimeExitDue(const QString& timeExit, const QString& entryTime, const QTime& now,
                   int remindersShown) {
    if (remindersShown > 0 || timeExit.isEmpty() || timeExit == entryTime)
        return false;
    return timeExit == now.toString(QStringLiteral("hh:mm"));
}

TTradeOutcome RunTrade(const TTradeFields& f, const QTime& now) {
    TTradeOutcome out;
    out.TakeProfit = f.TakeProfit;
    out.Lots = f.Lots;
    out.StopExit = f.StopExit;
    out.EntryTime = f.EntryTime;
    out.TimeExit = f.TimeExit;
    out.OrderText = f.OrderText;
    if (Blank(f.Entry) || Blank(f.Stop))
        return out;
    out.Ran = true;

    TReader r;
    const auto entry = r.Read(QStringLiteral("进场点"), f.Entry);
    const auto stop = r.Read(QStringLiteral("止损点"), f.Stop);
    if (!entry || !stop) {
        out.Error = r.Error;
        return out;
    }
    const TTradeDecimal distance = (*entry - *stop).Abs();
    out.Distance = distance.ToString();

    // 1. Take-profit: a whole number of price points beyond the entry.
    if (!Blank(f.Scale2) && *entry != *stop) {
        const auto scale2 = r.Read(QStringLiteral("止盈系数"), f.Scale2);
        if (!scale2) {
            out.Error = r.Error;
            return out;
        }
        const qint64 points = TTradeDecimal::TruncatedProduct(*scale2, distance);
        const qint64 entryWhole = entry->Truncated();
        if (points > TTradeDecimal::MaxWhole ||
            (*entry > *stop && entryWhole + points > TTradeDecimal::MaxWhole)) {
            out.Error = TradeMessages::OutOfRange(QStringLiteral("按止盈系数止盈"));
            return out;
        }
        const TTradeDecimal offset = TTradeDecimal::FromWhole(points);
        out.TakeProfit = (*entry > *stop ? *entry + offset : *entry - offset).ToString();
    }

    // 2. Lots: the capital at risk over the loss of one lot at the stop.
    if (!Blank(f.Capital) && !Blank(f.Scale)) {
        const auto capital = r.Read(QStringLiteral("总资金"), f.Capital);
        const auto scale = r.Read(QStringLiteral("止损系数"), f.Scale);
        if (!capital || !scale) {
            out.Error = r.Error;
            return out;
        }
        if (Blank(f.Unit)) {
            out.Error = TradeMessages::NoUnit();
            return out;
        }
        const auto unit = r.Read(QStringLiteral("交易单位"), f.Unit);
        if (!unit) {
            out.Error = r.Error;
            return out;
        }
        if (unit->IsZero()) {
            out.Error = TradeMessages::ZeroUnit();
            return out;
        }
        if (distance.IsZero()) {
            out.Error = TradeMessages::ZeroDistance();
            return out;
        }
        // capital × S ÷ 100 ÷ unit ÷ X on the raw counts: the scales cancel.
        const __int128 numerator = static_cast<__int128>(capital->Raw()) * scale->Raw();
        const __int128 denominator =
            static_cast<__int128>(100) * unit->Raw() * static_cast<__int128>(distance.Raw());
        const __int128 lots = numerator / denominator;
        if (lots > TTradeDecimal::MaxWhole) {
            out.Error = TradeMessages::OutOfRange(QStringLiteral("开仓手数"));
            return out;
        }
        out.Lots = QString::number(static_cast<qint64>(lots));
    }

    // 3. The stop as written.
    out.StopExit = f.Stop.trimmed();

    // 4. Entry time, now unless given.
    if (Blank(f.EntryTime)) {
        out.EntryTime = now.toString(QStringLiteral("hh:mm"));
    } else {
        out.EntryTime = NormalisedEntryTime(f.EntryTime);
        if (out.EntryTime.isEmpty()) {
            out.EntryTime = f.EntryTime;
            out.Error = TradeMessages::BadEntryTime();
            return out;
        }
    }

    // 5. Time exit.
    if (!Blank(f.Period)) {
        if (!r.Read(QStringLiteral("止盈周期"), f.Period)) {
            out.Error = r.Error;
            return out;
        }
        out.TimeExit = TimeExitText(out.EntryTime, f.Period);
    }

    // 6. The order text.
    out.OrderText = f.GoodsName + QStringLiteral("，") + f.GoodsCode + f.Contract +
                    QStringLiteral("，进场点：") + f.Entry.trimmed() +
                    QStringLiteral("，止损点：") + f.Stop.trimmed() + QStringLiteral("，") +
                    f.ReceivedTakeProfit + QStringLiteral("开仓手数：") + out.Lots;
    return out;
}
