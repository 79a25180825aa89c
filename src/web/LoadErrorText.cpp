/*
 * Turns a failed load into the Chinese heading, reason and advice of the error page. The reason is
 * chosen by the kind of failure first: HTTP statuses and certificate problems get their sentence
 * straight from the switch, while a network code is looked up in a table. No state is kept, so the
 * functions can be called in any order.
 */
#include "LoadErrorText.h"

namespace {

struct TNetReason {
    int Code;
    const char* Text;
};

// The failures a user meets in practice; everything else gets the code.
constexpr TNetReason kNetReasons[] = {
    {-102, "服务器拒绝了连接，该网站可能暂时无法访问。"}, // CONNECTION_REFUSED
    {-105, "找不到该网站的服务器地址。"},                 // NAME_NOT_RESOLVED
    {-137, "找不到该网站的服务器地址。"},                 // NAME_RESOLUTION_FAILED
    {-106, "网络连接已断开。"},                           // INTERNET_DISCONNECTED
    {-7, "连接服务器超时。"},                             // TIMED_OUT
    {-118, "连接服务器超时。"},                           // CONNECTION_TIMED_OUT
    {-100, "与服务器的连接被意外关闭。"},                 // CONNECTION_CLOSED
    {-101, "与服务器的连接被重置。"},                     // CONNECTION_RESET
    {-324, "服务器没有返回任何数据。"},                   // EMPTY_RESPONSE
    {-109, "无法访问该地址。"},                           // ADDRESS_UNREACHABLE
    {-21, "网络已更改，请重试。"},                        // NETWORK_CHANGED
};

} // namespace

QString LoadErrorTitle() {
    return QStringLiteral("无法打开此页面");
}

QString LoadErrorReason(TLoadErrorKind kind, int code) {
    switch (kind) {
    case TLoadErrorKind::HttpStatus:
        if (code == 404)
            return QStringLiteral("服务器上没有这个页面（HTTP 404）。");
        return QStringLiteral("服务器返回了错误（HTTP %1）。").arg(code);
    case TLoadErrorKind::Certificate:
        return QStringLiteral("该网站的安全证书无效，页面未打开。");
    case TLoadErrorKind::Network:
        // Falls through to the table scan: -105 finds its row, while a code without one, such as
        // -999, ends in the last sentence, which shows the number.
        break;
    }
    for (const TNetReason& r : kNetReasons)
        if (r.Code == code)
            return QString::fromUtf8(r.Text);
    return QStringLiteral("页面加载失败（错误代码 %1）。").arg(code);
}

QString LoadErrorAdvice() {
    return QStringLiteral("请检查网络连接，或稍后点击“重试”。");
}
