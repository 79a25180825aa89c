#include "OAuthService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

bool TOAuthService::Start(const QStringList& extraArgs) {
    if (!FDir.isValid())
        return false;
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.setStandardErrorFile(FDir.filePath(QStringLiteral("service.err")));
    // /usr/bin/python3: the interpreter that sees Debian's oauthlib.
    FProcess.start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(LUMORA_WEIBO_SCRIPTS "/oauth_service.py"),
                    QStringLiteral("--key"), QString::fromLatin1(AppKey),
                    QStringLiteral("--secret"), QString::fromLatin1(AppSecret),
                    QStringLiteral("--official-token"), QString::fromLatin1(OfficialToken),
                    QStringLiteral("--official-secret"), QString::fromLatin1(OfficialSecret),
                    QStringLiteral("--record"), FDir.filePath(QStringLiteral("posts.jsonl"))} +
            extraArgs);
    QDeadlineTimer deadline(30000); // python starts slowly on a busy machine
    QByteArray out;
    while (!deadline.hasExpired()) {
        if (!FProcess.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        out += FProcess.readAllStandardOutput();
        const int at = out.indexOf("PORT ");
        const int end = out.indexOf('\n', at);
        if (at >= 0 && end > at) {
            FPort = out.mid(at + 5, end - at - 5).trimmed().toInt();
            return FPort > 0;
        }
    }
    return false;
}

TOAuthService::~TOAuthService() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

QString TOAuthService::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path);
}

QList<QJsonObject> TOAuthService::Posts() const {
    QList<QJsonObject> posts;
    QFile file(FDir.filePath(QStringLiteral("posts.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return posts;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            posts.append(QJsonDocument::fromJson(line).object());
    return posts;
}
