#pragma once

#include <CrmConnection.h>
#include <CrmSettings.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// Opens the CRM connection for a command of the main window: the settings
// of the option file's "CRM" section, the database password from the
// keyring (asked for once and kept, for engines that need one), then
// ConnectDB. A failure shows "请检查网络是否连接正常！" titled "警告" and the
// command's window does not open. Nothing here waits on the GUI thread.
class TCrmOpener : public QObject {
    Q_OBJECT
public:
    explicit TCrmOpener(QWidget* window);

    // Where the settings and the fallback password file are; by default the
    // program's option file and "crm-password" in its data folder.
    void SetSources(QString optionFile, QString passwordFile, bool useKeyring);

    // ready runs with the shared connection once it is open. A second
    // request while one is under way is dropped (a double click on the menu).
    void Open(std::function<void(TCrmConnectionHandle)> ready);
    bool Busy() const { return FBusy; }

    TCrmSettings Settings() const;

signals:
    // A failure's detail (never the password), for the log and the tests.
    void Failed(const QString& detail);

private:
    void Connect(const TCrmSettings& settings, const QString& password, bool typed,
                 std::function<void(TCrmConnectionHandle)> ready);
    void AskAndConnect(const TCrmSettings& settings,
                       std::function<void(TCrmConnectionHandle)> ready);
    void Fail(const QString& detail);

    QPointer<QWidget> FWindow;
    QString FOptionFile;
    QString FPasswordFile;
    bool FUseKeyring = true;
    bool FBusy = false;
    // After a stored password failed, the next attempt asks for a new one.
    bool FAskNext = false;
};
