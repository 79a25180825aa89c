/*
 * Obtains the shared database connection for a window and hands it to a callback. An open
 * connection is reused; otherwise the settings are read, a password comes from the secret store or
 * a prompt where the engine needs one, and Connect finishes the attempt. FBusy spans the whole
 * attempt, and FAskNext makes the one after a failure prompt instead of reading the store.
 */
#include "CrmOpener.h"

#include <CrmSecretStore.h>
#include <IniFile.h>
#include <MessageBoxService.h>
#include <PathInfo.h>
#include <QDebug>
#include <frmInputPwd.h>

TCrmOpener::TCrmOpener(QWidget* window) : QObject(window), FWindow(window) {
    FOptionFile = PathInfo().LMOptionFile();
    FPasswordFile = PathInfo().DataDir() + QStringLiteral("/crm-password");
}

void TCrmOpener::SetSources(QString optionFile, QString passwordFile, bool useKeyring) {
    FOptionFile = std::move(optionFile);
    FPasswordFile = std::move(passwordFile);
    FUseKeyring = useKeyring;
}

TCrmSettings TCrmOpener::Settings() const {
    const TIniFile ini(FOptionFile);
    return TCrmSettings::Parse([&](const QString& key) {
        return ini.ValueExists(QStringLiteral("CRM"), key)
                   ? ini.ReadString(QStringLiteral("CRM"), key, QString())
                   : QString();
    });
}

void TCrmOpener::Open(std::function<void(TCrmConnectionHandle)> ready) {
    // A call during a running attempt is dropped, and its ready is not called.
    if (FBusy)
        return;
    // A handle whose database has been closed does not count and leads to a new attempt.
    if (TCrmConnectionHandle open = CrmCurrentConnection(); open && open->Database().isOpen()) {
        ready(open);
        return;
    }
    // Each path from here has to reach the cancel branch in AskAndConnect or the callback in
    // Connect, which clear the flag; otherwise later calls would be ignored.
    FBusy = true;
    const TCrmSettings settings = Settings();
    // An SQLite file needs no password.
    if (settings.Engine() == TCrmEngine::SQLite) {
        Connect(settings, QString(), false, std::move(ready));
        return;
    }
    if (FAskNext) {
        AskAndConnect(settings, std::move(ready));
        return;
    }
    TCrmSecretStore(FPasswordFile, FUseKeyring)
        .Read(this, [this, settings, ready = std::move(ready)](const QString& password) mutable {
            if (password.isEmpty())
                AskAndConnect(settings, std::move(ready));
            else
                Connect(settings, password, false, std::move(ready));
        });
}

void TCrmOpener::AskAndConnect(const TCrmSettings& settings,
                               std::function<void(TCrmConnectionHandle)> ready) {
    TfrmInputPwd* prompt = AskPassword(FWindow, [this, settings, ready = std::move(ready)](
                                                    bool ok, const QString& password) mutable {
        // Cancelling ends the attempt without a message and without calling ready.
        if (!ok) {
            FBusy = false;
            return;
        }
        Connect(settings, password, true, std::move(ready));
    });
    prompt->setWindowTitle(QStringLiteral("数据库密码"));
}

void TCrmOpener::Connect(const TCrmSettings& settings, const QString& password, bool typed,
                         std::function<void(TCrmConnectionHandle)> ready) {
    ConnectDB(
        settings, password, this,
        [this, password, typed, ready = std::move(ready)](TCrmConnectionHandle handle,
                                                          const QString& detail) {
            // Cleared first, so that ready or a slot connected to Failed can call Open again.
            FBusy = false;
            if (!handle) {
                // An unrecognised driver yields no engine, which also compares unequal to SQLite,
                // so the next attempt prompts.
                FAskNext = TCrmDialect::EngineOfDriver(Settings().Driver) != TCrmEngine::SQLite;
                Fail(detail);
                return;
            }
            FAskNext = false;
            // Kept only once it proved right.
            if (typed)
                TCrmSecretStore(FPasswordFile, FUseKeyring).Write(password, this, [](bool ok) {
                    if (!ok)
                        qWarning() << "CRM: the database password could not be kept";
                });
            ready(handle);
        });
}

// The detailed error goes to the log and the signal; the message box shows only the general text.
void TCrmOpener::Fail(const QString& detail) {
    qWarning().noquote() << "CRM: no connection:" << detail;
    emit Failed(detail);
    TMessageBoxService::Open(
        FWindow,
        TMessageBoxRequest{QStringLiteral("警告"), CrmConnectFailedText(), QMessageBox::Warning});
}
