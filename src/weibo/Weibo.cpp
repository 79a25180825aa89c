#include "Weibo.h"

#include "WeiboPost.h"

TWeibo::TWeibo(QObject* parent) : QObject(parent) {}

void TWeibo::AddUser(const QString& oauthToken, const QString& oauthTokenSecret) {
    FUserList.append(oauthToken + u'=' + oauthTokenSecret);
}

void TWeibo::ClearUser() {
    FUserList.clear();
}

void TWeibo::SetPersonal(const QString& oauthToken, const QString& oauthTokenSecret) {
    const QString entry = oauthToken + u'=' + oauthTokenSecret;
    // Without an official entry the personal one still belongs in slot 1.
    if (FUserList.isEmpty())
        FUserList.append(QString());
    if (FUserList.size() < 2)
        FUserList.append(entry);
    else
        FUserList[1] = entry;
}

void TWeibo::ApplyLogin(const QString& appKey, const QString& appSecret,
                        const QString& officialToken, const QString& officialSecret,
                        const QString& personalToken, const QString& personalSecret) {
    FAppKey = appKey;
    FAppSecret = appSecret;
    ClearUser();
    AddUser(officialToken, officialSecret);
    if (!personalToken.trimmed().isEmpty() && !personalSecret.trimmed().isEmpty())
        AddUser(personalToken, personalSecret);
}

bool TWeibo::Authorization(TWeiboAuthorization::TOpenBrowser openBrowser, TDone done) {
    if (FAuthorization)
        return false;
    auto* flow = new TWeiboAuthorization(FSettings, FAppKey, FAppSecret, this);
    FAuthorization = flow;
    connect(
        flow, &TWeiboAuthorization::Finished, this,
        [this, flow, done = std::move(done)](bool ok, const QString& token, const QString& secret) {
            flow->deleteLater();
            FAuthorization.clear();
            if (ok) {
                SetPersonal(token, secret);
                emit Authorized(token, secret);
            }
            if (done)
                done(ok);
        });
    flow->Start(std::move(openBrowser));
    return true;
}

bool TWeibo::ContinueAuthorization(const QString& verifier) {
    return FAuthorization && FAuthorization->ContinueWithVerifier(verifier);
}

void TWeibo::CancelAuthorization() {
    if (FAuthorization)
        FAuthorization->Cancel();
}

bool TWeibo::SendToOfficial(const QString& content, const QString& imageFile, TDone done) {
    return Send(0, content, imageFile, std::move(done));
}

bool TWeibo::SendToTeacher(const QString& content, const QString& imageFile, TDone done) {
    return Send(1, content, imageFile, std::move(done));
}

bool TWeibo::Send(int entry, const QString& content, const QString& imageFile, TDone done) {
    if (FUserList.size() <= entry)
        return false;
    // Split at the first "=": a secret may itself hold one.
    const QString pair = FUserList.at(entry);
    const int at = pair.indexOf(u'=');
    TWeiboPost::TAccount account{FAppKey, FAppSecret, at < 0 ? pair : pair.left(at),
                                 at < 0 ? QString() : pair.mid(at + 1)};
    auto* post = new TWeiboPost(FSettings, account, this);
    connect(post, &TWeiboPost::Finished, this, [post, done = std::move(done)](bool ok) {
        post->deleteLater();
        if (done)
            done(ok);
    });
    post->Start(content, imageFile);
    return true;
}

void TWeibo::CancelPosts() {
    for (TWeiboPost* post : findChildren<TWeiboPost*>(Qt::FindDirectChildrenOnly))
        post->Cancel();
}
