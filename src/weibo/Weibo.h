#pragma once

#include "WeiboAuthorization.h"
#include "WeiboSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// The microblog accounts of the signed-in user and the calls that use them.
// Entry 0 of the list is the service's official account, entry 1 the
// user's own; each entry is "token=secret". The list is rebuilt from the
// login answer and nothing of it is ever stored or logged.
class TWeibo : public QObject {
    Q_OBJECT
public:
    using TDone = std::function<void(bool ok)>;

    explicit TWeibo(QObject* parent = nullptr);

    QString AppKey() const { return FAppKey; }
    void SetAppKey(const QString& value) { FAppKey = value; }
    QString AppSecret() const { return FAppSecret; }
    void SetAppSecret(const QString& value) { FAppSecret = value; }

    TWeiboSettings Settings() const { return FSettings; }
    void SetSettings(const TWeiboSettings& value) { FSettings = value; }

    QStringList UserList() const { return FUserList; }
    void AddUser(const QString& oauthToken, const QString& oauthTokenSecret);
    void ClearUser();
    // Puts the personal account in entry 1, replacing an earlier one, so a
    // re-authorisation is used by the very next post.
    void SetPersonal(const QString& oauthToken, const QString& oauthTokenSecret);
    // Rebuilds key, secret and list from a login answer: the official
    // account first, the personal one only when both its values are known.
    void ApplyLogin(const QString& appKey, const QString& appSecret, const QString& officialToken,
                    const QString& officialSecret, const QString& personalToken,
                    const QString& personalSecret);

    // Starts obtaining a personal token; false when one is already running.
    // On success the pair becomes the personal entry and Authorized carries
    // it (for the server); done gets the outcome either way.
    bool Authorization(TWeiboAuthorization::TOpenBrowser openBrowser, TDone done);
    void CancelAuthorization();
    bool Authorizing() const { return !FAuthorization.isNull(); }
    // The code a service showed the user, typed in; false when no
    // authorisation waits for one.
    bool ContinueAuthorization(const QString& verifier);

    // Post with entry 0 / entry 1. False, and done is never called, when the
    // list has no such entry; otherwise done gets the service's answer.
    bool SendToOfficial(const QString& content, const QString& imageFile, TDone done);
    bool SendToTeacher(const QString& content, const QString& imageFile, TDone done);
    // Ends every post still waiting; each reports failure.
    void CancelPosts();

signals:
    void Authorized(const QString& oauthToken, const QString& oauthTokenSecret);

private:
    bool Send(int entry, const QString& content, const QString& imageFile, TDone done);

    QString FAppKey;
    QString FAppSecret;
    QStringList FUserList;
    TWeiboSettings FSettings;
    QPointer<TWeiboAuthorization> FAuthorization;
};
