/*
 * Launches the Python OAuth service with the fixed test credentials and reads back the posts it
 * recorded. Start hands the service a record path inside the temporary directory and Posts parses
 * that same file, one JSON object per line, so both must use the same file name.
 */
#include "OAuthService.h"

#include <QFile>
#include <QJsonDocument>

bool TOAuthService::Start(const QStringList& extraArgs) {
    if (!FDir.isValid())
        return false;
    return FServer.Start(
        QStringLiteral(LUMORA_WEIBO_SCRIPTS "/oauth_service.py"),
        QStringList{QStringLiteral("--key"), QString::fromLatin1(AppKey),
                    QStringLiteral("--secret"), QString::fromLatin1(AppSecret),
                    QStringLiteral("--official-token"), QString::fromLatin1(OfficialToken),
                    QStringLiteral("--official-secret"), QString::fromLatin1(OfficialSecret),
                    QStringLiteral("--record"), FDir.filePath(QStringLiteral("posts.jsonl"))} +
            extraArgs,
        {}, FDir.filePath(QStringLiteral("service.err")));
}

QString TOAuthService::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.Port()).arg(path);
}

QList<QJsonObject> TOAuthService::Posts() const {
    QList<QJsonObject> posts;
    QFile file(FDir.filePath(QStringLiteral("posts.jsonl")));
    // A record that cannot be opened reads as an empty list, the same as no posts.
    if (!file.open(QIODevice::ReadOnly))
        return posts;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            posts.append(QJsonDocument::fromJson(line).object());
    return posts;
}
