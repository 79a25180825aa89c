#pragma once

#include <LoginRules.h>
#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TZelAppClient;

// The login dialog. It reads the account and password, sends the login
// through the client and waits (10 s at most); the login result itself is
// handled by the main window, which drives this dialog through
// EnableControl, SetTryTimes, SaveConfig and SetIsLogin. Closing it without
// a login, or a fourth failed login, gives up (Abandoned): the program ends.
class TfrmLogin : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLogin(TZelAppClient& client, QWidget* parent = nullptr);

    void SaveConfig();
    void LoadConfig();
    void EnableControl(bool ABool);
    bool IsLogin() const { return FIsLogin; }
    void SetIsLogin(bool value) { FIsLogin = value; }
    int TryTimes() const { return FAttempts.TryTimes(); }
    // More than three: the message, then the dialog closes and gives up.
    void SetTryTimes(int value);

    // The timeout's tick period (1000 ms; tests shorten it).
    void SetTimeoutTickMs(int ms) { FTimeoutTimer.setInterval(ms); }
    bool TimeoutRunning() const { return FTimeoutTimer.isActive(); }

    QLineEdit* AccountEdit() const { return FAccount; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QCheckBox* RememberBox() const { return FRemember; }
    QPushButton* LoginButton() const { return FLoginButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

    // "登 录" (also Enter in the password box).
    void DoLogin();
    // The password box gets the focus with its text selected.
    void FocusPassword();

signals:
    // The dialog closed without a login: the program must end.
    void Abandoned();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TimeoutTick();

    TZelAppClient& FClient;
    TLoginAttempts FAttempts;
    TLoginTimeout FTimeout;
    QTimer FTimeoutTimer;
    bool FIsLogin = false;
    bool FAbandonReported = false;
    QLabel* FBanner = nullptr;
    QLineEdit* FAccount = nullptr;
    QLineEdit* FPassword = nullptr;
    QCheckBox* FRemember = nullptr;
    QPushButton* FLoginButton = nullptr;
    QPushButton* FCancelButton = nullptr;
};
