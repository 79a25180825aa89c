#include "TrayStatus.h"

const QString TTrayStatus::ProgramName = QStringLiteral("朗川 启航版");

QString TTrayStatus::StateText(TConnectionState state) {
    switch (state) {
    case TConnectionState::Connected:
        return QStringLiteral("已连接");
    case TConnectionState::Reconnecting:
        return QStringLiteral("正在重新连接");
    case TConnectionState::Disconnected:
        break;
    }
    return QStringLiteral("未连接");
}

QString TTrayStatus::ToolTip(TConnectionState state, int unread) {
    return QStringLiteral("%1\n状态：%2\n未读消息：%3")
        .arg(ProgramName, StateText(state))
        .arg(qMax(0, unread));
}

QString TTrayStatus::BadgeText(int unread) {
    if (unread <= 0)
        return QString();
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}
