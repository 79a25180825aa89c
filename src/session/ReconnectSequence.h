#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// The main window's connection state and automatic reconnection, without
// the window: a drop shows the panel and starts a 15 s timer; each tick
// sends the login again, up to three attempts; the fourth tick gives up with
// the failure text and the "重新连接" button. Every drop of a signed-in link
// runs the sequence again, also after a manual reconnection: a user who is
// silently offline while the server is back is worse off than one who sees
// the panel once more. Only the loss of a link that was up counts as a drop;
// the heartbeat keeps reporting "no connection" while the link is down, and
// those reports must not restart a sequence that has given up. The window
// mirrors PanelVisible/PanelText/ButtonVisible/StatusText whenever Changed is
// emitted.
class TReconnectSequence : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 15000;
    static constexpr int MaxAttempts = 3;

    explicit TReconnectSequence(QObject* parent = nullptr);

    // What a tick or the manual button does to the client.
    std::function<void()> SendLogin;
    std::function<void()> DisConnect;

    void SetInterval(int ms) { FTimer.setInterval(ms); }
    int Interval() const { return FTimer.interval(); }

    // Inputs.
    void LoginSucceeded();
    void Heartbeat(bool isConnect);
    // loginDialogOpen: the first login is still in progress; a drop then
    // belongs to the dialog.
    void Dropped(bool loginDialogOpen);
    void Tick();
    void ManualReconnect();

    // State.
    int TryConnectTimes() const { return FTryConnectTimes; }
    bool TimerActive() const { return FTimer.isActive(); }
    bool PanelVisible() const { return FPanelVisible; }
    QString PanelText() const { return FPanelText; }
    bool ButtonVisible() const { return FButtonVisible; }
    QString StatusText() const { return FStatusText; }
    // Signed in and not dropped since.
    bool LinkUp() const { return FLinkUp; }

    static QString DroppedText();
    static QString AttemptText(int attempt);
    static QString GiveUpText();
    static QString ConnectedStatus();
    static QString DisconnectedStatus();

signals:
    void Changed();

private:
    QTimer FTimer;
    // 99 before the first login: a stray tick gives up at once.
    int FTryConnectTimes = 99;
    bool FPanelVisible = false;
    bool FButtonVisible = false;
    bool FLinkUp = false;
    QString FPanelText;
    QString FStatusText;
};
