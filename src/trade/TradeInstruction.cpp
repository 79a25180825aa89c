#include "TradeInstruction.h"

#include "TradeDecimal.h"

namespace {

const QString kCode = QStringLiteral("交易品种代码");
const QString kName = QStringLiteral("交易品种");
const QString kUnit = QStringLiteral("交易单位");
const QString kContract = QStringLiteral("合约");
const QString kEntry = QStringLiteral("进场点");
const QString kStop = QStringLiteral("止损点");
const QString kTakeProfit = QStringLiteral("止盈点");

bool IsAsciiAlnum(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsCode(const QString& s, int maxLength) {
    if (s.size() > maxLength)
        return false;
    for (const QChar c : s)
        if (!IsAsciiAlnum(c))
            return false;
    return true;
}

bool IsPlainName(const QString& s) {
    if (s.size() > 20)
        return false;
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&'))
            return false;
    return true;
}

} // namespace

QString ComposeHiddenString(const TTradeInstruction& in) {
    QStringList pairs{kCode + QLatin1Char('=') + in.GoodsCode,
                      kName + QLatin1Char('=') + in.GoodsName, kUnit + QLatin1Char('=') + in.Unit};
    const auto add = [&pairs](const QString& name, const QString& value) {
        if (!value.trimmed().isEmpty())
            pairs << name + QLatin1Char('=') + value.trimmed();
    };
    add(kContract, in.Contract);
    add(kEntry, in.Entry);
    add(kStop, in.Stop);
    add(kTakeProfit, in.TakeProfit);
    return pairs.join(QLatin1Char(','));
}

TVisibleText ComposeVisibleText(const TTradeInstruction& in) {
    QString text = in.GoodsName;
    const auto add = [&text](const QString& label, const QString& value) {
        if (!value.trimmed().isEmpty())
            text += label + value.trimmed();
    };
    add(QStringLiteral(",合约:"), in.Contract);
    add(QStringLiteral(",进场点:"), in.Entry);
    add(QStringLiteral(",止损点:"), in.Stop);
    add(QStringLiteral(",止盈点:"), in.TakeProfit);
    if (!in.Entry.trimmed().isEmpty() && !in.Stop.trimmed().isEmpty()) {
        const auto entry = TTradeDecimal::Parse(in.Entry);
        const auto stop = TTradeDecimal::Parse(in.Stop);
        if (!entry)
            return {QString(), QStringLiteral("“进场点”不是有效的数字：") + in.Entry.trimmed()};
        if (!stop)
            return {QString(), QStringLiteral("“止损点”不是有效的数字：") + in.Stop.trimmed()};
        text += *entry > *stop ? QStringLiteral(",多") : QStringLiteral(",空");
    }
    return {text, QString()};
}

QStringList SplitCommaText(const QString& text) {
    QStringList items;
    const int n = text.size();
    int i = 0;
    const auto isBlank = [](QChar c) { return c.unicode() <= ' '; };
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != QLatin1Char(',') && !isBlank(text[i]))
                item += text[i++];
        }
        items << item;
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            // A comma at the very end still ends an (empty) item.
            if (i == n)
                items << QString();
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return items;
}

TReceivedParse ParseReceivedInstruction(const QString& hidden) {
    TReceivedParse result;
    if (hidden.size() > kMaxHiddenStringLength) {
        result.Refusal = QStringLiteral("hidden string too long");
        return result;
    }
    const QStringList items = SplitCommaText(hidden);
    if (items.size() > kMaxHiddenStringItems) {
        result.Refusal = QStringLiteral("hidden string has too many items");
        return result;
    }
    TReceivedInstruction in;
    bool any = false;
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue; // no name: ignored like any unknown item
        const QString name = item.left(eq);
        const QString value = item.mid(eq + 1);
        std::optional<QString>* target = nullptr;
        bool number = false;
        if (name == kCode) {
            if (!IsCode(value, 10)) {
                result.Refusal = QStringLiteral("goods code is not a code");
                return result;
            }
            target = &in.GoodsCode;
        } else if (name == kName) {
            if (!IsPlainName(value)) {
                result.Refusal = QStringLiteral("goods name is not a plain name");
                return result;
            }
            target = &in.GoodsName;
        } else if (name == kContract) {
            if (!IsCode(value, 10)) {
                result.Refusal = QStringLiteral("contract is not a code");
                return result;
            }
            target = &in.Contract;
        } else if (name == kUnit) {
            target = &in.Unit;
            number = true;
        } else if (name == kEntry) {
            target = &in.Entry;
            number = true;
        } else if (name == kStop) {
            target = &in.Stop;
            number = true;
        } else if (name == kTakeProfit) {
            target = &in.TakeProfit;
            number = true;
        } else {
            continue;
        }
        any = true;
        // An empty value leaves the field as it is.
        if (value.isEmpty())
            continue;
        if (number && !TTradeDecimal::Parse(value)) {
            result.Refusal = name + QStringLiteral(" is not a number");
            return result;
        }
        *target = value;
    }
    if (!any) {
        result.Refusal = QStringLiteral("hidden string holds no instruction field");
        return result;
    }
    result.Instruction = in;
    return result;
}

QString ReceivedInstructionName(const TReceivedInstruction& in) {
    QStringList parts;
    if (in.GoodsName)
        parts << *in.GoodsName;
    const QString code = in.GoodsCode.value_or(QString()) + in.Contract.value_or(QString());
    if (!code.isEmpty())
        parts << code;
    if (in.Entry)
        parts << kEntry + QStringLiteral("：") + *in.Entry;
    if (in.Stop)
        parts << kStop + QStringLiteral("：") + *in.Stop;
    return parts.join(QLatin1Char(' '));
}

QString HeldBackInstructionText(const TReceivedInstruction& in, const QString& roomName,
                                int openWindows, int earlier) {
    QString text = QStringLiteral("已经打开了%1个交易指令的实盘交易窗口，来自【%2】的交易指令“%3”")
                       .arg(openWindows)
                       .arg(roomName, ReceivedInstructionName(in));
    if (earlier > 0)
        text += QStringLiteral("（连同之前的%1条）").arg(earlier);
    return text + QStringLiteral(
                      "没有打开。关闭一个实盘交易窗口后，在该互动区的交易指令栏上点右键即可打开。");
}
