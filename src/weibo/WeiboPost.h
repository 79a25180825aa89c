#pragma once

#include "WeiboSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;
class TWeiboSigner;

// One signed post to one account: the text as a form field, or, when the
// picture file exists, the text and the picture as a multipart form to the
// picture address. Finished comes exactly once, after the service's answer,
// a network error, the time-out or Cancel.
class TWeiboPost : public QObject {
    Q_OBJECT
public:
    struct TAccount {
        QString AppKey;
        QString AppSecret;
        QString Token;
        QString TokenSecret;
    };

    TWeiboPost(const TWeiboSettings& settings, const TAccount& account, QObject* parent = nullptr);

    void Start(const QString& content, const QString& imageFile);
    void Cancel();

signals:
    void Finished(bool ok);

private:
    void Done(bool ok);
    QNetworkReply* SendText(const QUrl& url, const QString& content);
    QNetworkReply* SendWithPicture(const QUrl& url, const QString& content, const QString& path);

    TWeiboSettings FSettings;
    QNetworkAccessManager* FNetwork = nullptr;
    TWeiboSigner* FOAuth = nullptr;
    QPointer<QNetworkReply> FReply;
    QTimer FTimeout;
    bool FRunning = false;
};
