#include "WeiboTexts.h"

namespace WeiboTexts {

QStringList Categories() {
    return {QString(),
            QStringLiteral("盘中寄语"),
            QStringLiteral("每日行情"),
            QStringLiteral("交易思想"),
            QStringLiteral("专家观点"),
            QStringLiteral("交易实验室")};
}

QString Tag(const QString& category) {
    return category.isEmpty() ? QString() : u'#' + category + u'#';
}

QString Body(int userType, const QString& webSiteRoot, const QString& userId,
             const QString& content) {
    const QString text = content.trimmed();
    if (webSiteRoot.isEmpty())
        return text;
    switch (userType) {
    case 2:
        return webSiteRoot + QStringLiteral("/hudong.asp?pid=") + userId + u' ' + text;
    case 4:
        return webSiteRoot + QStringLiteral("/hudong.asp?id=") + userId + u' ' + text;
    default:
        return text;
    }
}

QString PersonalText(const QString& tag, const QString& body) {
    return tag + QStringLiteral("【朗川】") + body;
}

QString OfficialText(int userType, const QString& nickName, const QString& tag,
                     const QString& body) {
    if (userType == 3 || userType == 99)
        return tag + body;
    return tag + u'【' + nickName + u'】' + body;
}

int Length(const QString& text) {
    int count = 0;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate())
            ++it;
        ++count;
    }
    return count;
}

bool Fits(const QString& text) {
    return Length(text) <= WeiboMaxLength;
}

QString FitToLimit(const QString& text) {
    if (Fits(text))
        return text;
    QString out;
    int count = 0;
    for (auto it = text.cbegin(); it != text.cend() && count < WeiboMaxLength - 1; ++it, ++count) {
        out += *it;
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate())
            out += *++it;
    }
    return out + u'…';
}

} // namespace WeiboTexts
