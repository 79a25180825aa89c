/*
 * Tests one send request from top to bottom and returns at the first refusal, so exactly one
 * verdict comes back. The order matters: the balance test uses the receiver pointer without a null
 * test, because a null list has already ended as NoReceiver.
 */
#include "SmsSendCheck.h"

#include "SmsReceiverList.h"
#include "SmsRules.h"

TSmsSendCheck TSmsSendCheck::Check(const TInput& input) {
    TSmsSendCheck check;
    // Trimmed once here, so the empty test, the length test and the sent item all use the same
    // text.
    const QString content = input.Content.trimmed();
    if (input.Limit <= 0) {
        check.FVerdict = TVerdict::SignatureTooLong;
        check.FText = SmsRules::SignatureTooLongText();
        return check;
    }
    if (content.isEmpty()) {
        check.FVerdict = TVerdict::EmptyContent;
        return check;
    }
    const QString numbers = input.Receivers ? input.Receivers->ToPhoneList() : QString();
    if (numbers.trimmed().isEmpty()) {
        check.FVerdict = TVerdict::NoReceiver;
        check.FText = QStringLiteral("请选择消息接收用户！");
        return check;
    }
    // Three rows pass with a balance of 3 and are refused with 2.
    if (input.Balance < input.Receivers->Count()) {
        check.FVerdict = TVerdict::OverBalance;
        check.FText = QStringLiteral("您发送的短信条数超过了您的所剩额度！");
        return check;
    }
    // The box stops typing and pasting at the limit; a text set otherwise
    // (a kept draft after the nickname changed) must not slip past it.
    if (content.size() > input.Limit) {
        check.FVerdict = TVerdict::TooLong;
        check.FText = SmsRules::LimitText(input.Limit);
        return check;
    }
    check.FVerdict = TVerdict::Send;
    check.FItem.ToUserList = numbers;
    check.FItem.Content = content;
    check.FItem.SendDate = input.SendDate.toString(QStringLiteral("yyyyMMddHHmmss"));
    check.FItem.IsOnTime = input.IsOnTime;
    return check;
}
