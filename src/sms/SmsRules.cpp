/*
 * Works out how much text fits beside the sender's signature, masks phone numbers by viewer type
 * and builds the window's texts. The functions keep no state, so a changed nickname counts from
 * the next call.
 */
#include "SmsRules.h"

#include <MeInfo.h>
#include <QtGlobal>

namespace SmsRules {

QString Signature(const TMeInfo& sender) {
    return sender.NickName + QLatin1Char('[') + sender.UserId + QLatin1String("]:");
}

// Nickname "Anna" with ID "1001" gives "Anna[1001]:", 11 characters, and leaves 59; a signature of
// 75 would give -5 and is raised to 0.
int ContentLimit(const TMeInfo& sender) {
    // A long nickname must not turn the limit negative: a negative maximum
    // length would mean "no limit" to an edit box.
    return qMax(0, MessageLength - static_cast<int>(Signature(sender).size()));
}

QString DisplayPhone(const QString& phone, int viewerUserType) {
    if (viewerUserType == 3 || viewerUserType == 99 || phone.isEmpty())
        return phone;
    // The star count is fixed, so the real length stays hidden: "12345678901" shows as
    // "1234*******".
    return phone.left(4) + QStringLiteral("*******");
}

QString LimitText(int limit) {
    return QStringLiteral("短信消息总长度最多允许") + QString::number(limit) +
           QStringLiteral("个字符！无论是汉字,英文或标点符号，都按1个字符处理。");
}

QString CountText(int length) {
    return QStringLiteral("当前已输入") + QString::number(length) + QStringLiteral("个字符！");
}

QString BalanceText(int balance) {
    return QStringLiteral("可用短信余额：") + QString::number(balance);
}

QString ReceiversCaption(int rows) {
    if (rows <= 0)
        return QStringLiteral("接收者");
    return QStringLiteral("接收者<当前有") + QString::number(rows) + QStringLiteral("个接收者>");
}

QString SignatureTooLongText() {
    return QStringLiteral("您的昵称和用户ID已占满短信的全部长度，无法发送短信，请联系管理员！");
}

} // namespace SmsRules
