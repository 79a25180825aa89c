#pragma once

#include "CrmSettings.h"

#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <memory>

// One holder's share of the CRM connection. The connection closes when the
// last share goes, so closing one CRM window never closes it under another.
class TCrmConnectionShare {
public:
    explicit TCrmConnectionShare(QString connectionName);
    ~TCrmConnectionShare();
    TCrmConnectionShare(const TCrmConnectionShare&) = delete;
    TCrmConnectionShare& operator=(const TCrmConnectionShare&) = delete;

    QSqlDatabase Database() const;
    QString ConnectionName() const { return FConnectionName; }

private:
    QString FConnectionName;
};

using TCrmConnectionHandle = std::shared_ptr<TCrmConnectionShare>;

// Opens the shared connection. The slow part (reaching the server within
// the login time-out) runs on a worker thread; the connection the windows
// use is then opened on the calling thread, which owns it. "done" runs on
// the context's thread with a handle, or with none and the failure's detail
// (never containing the password). An open connection is handed out at once.
void ConnectDB(const TCrmSettings& settings, const QString& password, QObject* context,
               std::function<void(TCrmConnectionHandle handle, QString detail)> done);

// The connection currently shared, if any (no new share is made when none).
TCrmConnectionHandle CrmCurrentConnection();
