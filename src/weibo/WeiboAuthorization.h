#pragma once

#include "WeiboSettings.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QOAuthHttpServerReplyHandler;
class TWeiboSigner;

// One three-legged OAuth 1.0a authorisation: a request token, the user's
// approval in the browser, the verifier back through a loopback callback,
// then the access token. Everything runs on the event loop; Finished comes
// exactly once, on success, refusal, a network error, the time-out or
// Cancel.
class TWeiboAuthorization : public QObject {
    Q_OBJECT
public:
    using TOpenBrowser = std::function<void(const QUrl&)>;

    TWeiboAuthorization(const TWeiboSettings& settings, const QString& appKey,
                        const QString& appSecret, QObject* parent = nullptr);
    ~TWeiboAuthorization() override;

    // Starts the flow; openBrowser receives the service's authorise page.
    void Start(TOpenBrowser openBrowser);
    void Cancel();
    // For a service that shows the user a code instead of calling back: the
    // code the user typed goes on as the verifier. False when no request
    // token is waiting for one.
    bool ContinueWithVerifier(const QString& verifier);
    bool Running() const { return FRunning; }

signals:
    // token and secret are empty unless ok.
    void Finished(bool ok, const QString& token, const QString& secret);

private:
    void Fail();
    void Succeed();
    void Stop();

    TWeiboSettings FSettings;
    QNetworkAccessManager* FNetwork = nullptr;
    TWeiboSigner* FOAuth = nullptr;
    QOAuthHttpServerReplyHandler* FCallback = nullptr;
    QTimer FTimeout;
    bool FRunning = false;
};
