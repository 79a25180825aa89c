#pragma once

#include "OAuthService.h"
#include "WeiboAuthorization.h"
#include "WeiboSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

// The addresses of a running test service.
inline TWeiboSettings SettingsFor(const TOAuthService& service) {
    TWeiboSettings s;
    s.RequestTokenUrl = service.Url(QStringLiteral("/request_token"));
    s.AuthorizeUrl = service.Url(QStringLiteral("/authorize"));
    s.AccessTokenUrl = service.Url(QStringLiteral("/access_token"));
    s.PostUrl = service.Url(QStringLiteral("/post"));
    s.PostWithPictureUrl = service.Url(QStringLiteral("/post_picture"));
    return s;
}

// The user's browser: opens the authorise page, remembers where the service
// sends it back (the verifier travels in that address) and goes there.
class TBrowser {
public:
    void Open(const QUrl& url) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = FNetwork.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QUrl target = reply->header(QNetworkRequest::LocationHeader).toUrl();
            if (!target.isValid())
                return;
            QUrlQuery query(target);
            Verifier = query.queryItemValue(QStringLiteral("oauth_verifier"));
            if (StopAtCode)
                return; // a service that shows the code to the user instead
            QUrl back = target;
            if (ForgeToken) {
                // Someone else on this machine calls the callback port first.
                query.removeQueryItem(QStringLiteral("oauth_token"));
                query.addQueryItem(QStringLiteral("oauth_token"), QStringLiteral("forged"));
                back.setQuery(query);
            }
            QNetworkReply* callback = FNetwork.get(QNetworkRequest(back));
            QObject::connect(callback, &QNetworkReply::finished, callback, &QObject::deleteLater);
        });
    }
    TWeiboAuthorization::TOpenBrowser Callable() {
        return [this](const QUrl& url) { Open(url); };
    }
    QString Verifier;
    bool ForgeToken = false;
    bool StopAtCode = false;

private:
    QNetworkAccessManager FNetwork;
};
