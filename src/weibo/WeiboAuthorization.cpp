#include "WeiboAuthorization.h"

#include "WeiboSigner.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuthHttpServerReplyHandler>
#include <QOAuthOobReplyHandler>

namespace {

// What QOAuth1 sees as its reply handler: it reads the token answers and
// names the loopback callback, but never hears the callback itself, which
// the flow checks first (QOAuth1 crashes on one without a verifier).
class TCallbackRelay : public QOAuthOobReplyHandler {
public:
    TCallbackRelay(QOAuthHttpServerReplyHandler* server, QObject* parent)
        : QOAuthOobReplyHandler(parent), FServer(server) {}
    QString callback() const override { return FServer->callback(); }

private:
    QOAuthHttpServerReplyHandler* FServer;
};

} // namespace

TWeiboAuthorization::TWeiboAuthorization(const TWeiboSettings& settings, const QString& appKey,
                                         const QString& appSecret, QObject* parent)
    : QObject(parent), FSettings(settings), FNetwork(new QNetworkAccessManager(this)),
      FOAuth(new TWeiboSigner(appKey, appSecret, FNetwork, this)) {
    FOAuth->setSignatureMethod(QOAuth1::SignatureMethod::Hmac_Sha1);
    FOAuth->setTemporaryCredentialsUrl(QUrl(settings.RequestTokenUrl));
    FOAuth->setAuthorizationUrl(QUrl(settings.AuthorizeUrl));
    FOAuth->setTokenCredentialsUrl(QUrl(settings.AccessTokenUrl));
    FTimeout.setSingleShot(true);
    connect(&FTimeout, &QTimer::timeout, this, &TWeiboAuthorization::Fail);
    connect(FOAuth, &QAbstractOAuth::granted, this, &TWeiboAuthorization::Succeed);
    // QOAuth1 only warns about a failed token request and waits on; any
    // failed exchange ends the flow here so the user hears of it at once.
    connect(FNetwork, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
        if (FRunning && reply->error() != QNetworkReply::NoError)
            Fail();
    });
}

TWeiboAuthorization::~TWeiboAuthorization() {
    FRunning = false;
    Stop();
}

void TWeiboAuthorization::Start(TOpenBrowser openBrowser) {
    if (FRunning)
        return;
    FRunning = true;
    if (!FSettings.CanAuthorize()) {
        // Reported from the event loop, as every other outcome is.
        QMetaObject::invokeMethod(this, &TWeiboAuthorization::Fail, Qt::QueuedConnection);
        return;
    }
    // Port 0: the system picks a free one, so two clients never collide.
    FCallback = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, this);
    if (!FCallback->isListening()) {
        QMetaObject::invokeMethod(this, &TWeiboAuthorization::Fail, Qt::QueuedConnection);
        return;
    }
    FCallback->setCallbackText(QStringLiteral("授权已完成，请回到朗川客户端。"));
    // Anyone on this machine can call the port: only the answer to our own
    // request token goes on, and one without a verifier is the refusal.
    connect(FCallback, &QAbstractOAuthReplyHandler::callbackReceived, this,
            [this](const QVariantMap& values) {
                const QString verifier = values.value(QStringLiteral("oauth_verifier")).toString();
                const QString token = values.value(QStringLiteral("oauth_token")).toString();
                if (!FRunning)
                    return;
                if (verifier.isEmpty() || token.isEmpty() || token != FOAuth->token())
                    Fail();
                else
                    FOAuth->continueGrantWithVerifier(verifier);
            });
    FOAuth->setReplyHandler(new TCallbackRelay(FCallback, this));
    connect(FOAuth, &QAbstractOAuth::authorizeWithBrowser, this,
            [openBrowser = std::move(openBrowser)](const QUrl& url) {
                if (openBrowser)
                    openBrowser(url);
            });
    FTimeout.start(FSettings.AuthorizeTimeoutMs);
    FOAuth->grant();
}

void TWeiboAuthorization::Cancel() {
    if (FRunning)
        Fail();
}

bool TWeiboAuthorization::ContinueWithVerifier(const QString& verifier) {
    const QString code = verifier.trimmed();
    if (!FRunning || code.isEmpty() || FOAuth->token().isEmpty() ||
        FOAuth->status() != QAbstractOAuth::Status::TemporaryCredentialsReceived)
        return false;
    FOAuth->continueGrantWithVerifier(code);
    return true;
}

void TWeiboAuthorization::Stop() {
    FTimeout.stop();
    // Replies still in flight would otherwise reach a finished flow.
    for (QNetworkReply* reply : FNetwork->findChildren<QNetworkReply*>())
        reply->abort();
    if (FCallback)
        FCallback->close();
}

void TWeiboAuthorization::Fail() {
    if (!FRunning)
        return;
    FRunning = false;
    Stop();
    emit Finished(false, QString(), QString());
}

void TWeiboAuthorization::Succeed() {
    if (!FRunning)
        return;
    FRunning = false;
    const QString token = FOAuth->token();
    const QString secret = FOAuth->tokenSecret();
    Stop();
    emit Finished(!token.isEmpty() && !secret.isEmpty(), token, secret);
}
