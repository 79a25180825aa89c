/*
 * Runs the reconnection as a small state machine driven by logins, heartbeats, drops and the
 * timer. FLinkUp arms it: a successful login sets the flag, the first drop clears it and starts
 * the timer, and the next successful login stops the timer again. These inputs update the fields
 * before emitting Changed, so a listener reads a finished state.
 */
#include "ReconnectSequence.h"

#include <utility>

TReconnectSequence::TReconnectSequence(QObject* parent)
    : QObject(parent), FPanelText(DroppedText()), FStatusText(ConnectedStatus()) {
    FTimer.setInterval(DefaultIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TReconnectSequence::Tick);
}

QString TReconnectSequence::DroppedText() {
    return QStringLiteral("掉线了！正在准备重新连接到服务器！请稍后......");
}
QString TReconnectSequence::AttemptText(int attempt) {
    return QStringLiteral("正常尝试第%1次连接,请稍后！").arg(attempt);
}
QString TReconnectSequence::GiveUpText() {
    return QStringLiteral("非常遗憾！尝试3次连接服务器失败！");
}
QString TReconnectSequence::ConnectedStatus() {
    return QStringLiteral("当前状态：连接");
}
QString TReconnectSequence::DisconnectedStatus() {
    return QStringLiteral("当前状态：断开");
}

void TReconnectSequence::LoginSucceeded() {
    FLinkUp = true;
    FPanelVisible = false;
    FButtonVisible = false;
    FTryConnectTimes = 0;
    FTimer.stop();
    FStatusText = ConnectedStatus();
    emit Changed();
}

void TReconnectSequence::Heartbeat(bool isConnect) {
    if (!isConnect) {
        Dropped(false);
        return;
    }
    FStatusText = ConnectedStatus();
    emit Changed();
}

void TReconnectSequence::Dropped(bool loginDialogOpen) {
    FStatusText = DisconnectedStatus();
    // The first login's dialog handles its own failures.
    const bool wasUp = !loginDialogOpen && std::exchange(FLinkUp, false);
    // Reading FLinkUp above also cleared it, so a second report of the same outage changes no more
    // than the status text.
    if (wasUp && !FTimer.isActive()) {
        FPanelText = DroppedText();
        FPanelVisible = true;
        FButtonVisible = false;
        FTryConnectTimes = 0;
        FTimer.start();
    }
    emit Changed();
}

void TReconnectSequence::Tick() {
    if (FTryConnectTimes >= MaxAttempts) {
        FPanelText = GiveUpText();
        FTimer.stop();
        FTryConnectTimes = 0;
        FButtonVisible = true;
        emit Changed();
        return;
    }
    ++FTryConnectTimes;
    FPanelVisible = true;
    FPanelText = AttemptText(FTryConnectTimes);
    // Listeners hear of the attempt before the login goes out, so a LoginSucceeded raised inside
    // SendLogin has the last word on the panel.
    emit Changed();
    if (SendLogin)
        SendLogin();
}

// Timer, count and panel are left alone here; LoginSucceeded clears the panel once the login
// works.
void TReconnectSequence::ManualReconnect() {
    if (DisConnect)
        DisConnect();
    if (SendLogin)
        SendLogin();
}
