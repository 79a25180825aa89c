#pragma once

#include "ScriptServer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// oauth_service.py on a loopback port the system picks, with its own record
// of accepted posts, so parallel tests never share anything.
class TOAuthService {
public:
    static constexpr const char* AppKey = "lumora-test-key";
    static constexpr const char* AppSecret = "lumora-test-secret&=";
    static constexpr const char* OfficialToken = "official-token";
    static constexpr const char* OfficialSecret = "official=secret";

    // extraArgs: "--refuse", "--hang". False when the service did not start.
    bool Start(const QStringList& extraArgs = {});
    int Port() const { return FServer.Port(); }
    QString Url(const QString& path) const;
    // Every post the service accepted, oldest first.
    QList<QJsonObject> Posts() const;

private:
    QTemporaryDir FDir;
    TScriptServer FServer;
};
