#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

class QWidget;
class TWeibo;
class TZelAppClient;
class TfrmWeiboAuthorize;

// The microblog as the user meets it: authorising the own account and
// posting, each with the box that tells how it went. The boxes never wait
// for an answer on the spot, so a post finishing while frames arrive holds
// nothing up.
class TWeiboCommands : public QObject {
    Q_OBJECT
public:
    using TDone = std::function<void(bool ok)>;
    // Asks the browser to open the address; opened gets the answer, at once
    // or later.
    using TOpenUrl = std::function<void(const QUrl&, std::function<void(bool opened)>)>;

    // boxParent: the window the boxes and the authorisation window belong to.
    TWeiboCommands(TWeibo& weibo, TZelAppClient& client, QWidget* boxParent,
                   QObject* parent = nullptr);
    ~TWeiboCommands() override;

    // How the authorise page reaches the user's browser; the desktop's
    // browser (BrowserOpener) unless a test puts its own.
    void SetOpenUrl(TOpenUrl openUrl) { FOpenUrl = std::move(openUrl); }
    // The same for an opener that answers at once.
    void SetOpenUrl(std::function<bool(const QUrl&)> openUrl);

    // The account list from the login answer the client holds now. A token
    // obtained in this run that the answer does not carry (its frame was
    // still queued when the link dropped) is sent again and kept.
    void ApplyLogin();

    // The menu command: on success "恭喜你，授权成功！".
    void AuthorizeFromMenu();
    // Obtains a personal token; a failure shows "很遗憾，授权不成功！" (the
    // user's own cancel shows nothing). done gets the outcome. While one
    // authorisation runs, a second request waits for the same outcome.
    void Authorize(TDone done);
    bool Authorizing() const;
    TfrmWeiboAuthorize* AuthorizeWindow() const;

    // Post to the official / the own account and show the outcome. False,
    // with no box, when the account is not in the list.
    bool PostToOfficial(const QString& content, const QString& imageFile, TDone done = {});
    bool PostToTeacher(const QString& content, const QString& imageFile, TDone done = {});

    // Ends the authorisation and every post still waiting (sign-out, close).
    void CancelAll();

private:
    void OpenAuthorizePage(const QUrl& url);
    void FinishAuthorization(bool ok);
    void CloseWindow();

    TWeibo& FWeibo;
    TZelAppClient& FClient;
    QPointer<QWidget> FBoxParent;
    TOpenUrl FOpenUrl;
    QPointer<TfrmWeiboAuthorize> FWindow;
    std::vector<TDone> FWaiting;
    QString FAuthorizingUser;
    // The last token sent to the server, until a login answer carries it.
    QString FSentUser;
    QString FSentToken;
    QString FSentSecret;
    bool FUserCancelled = false;
};
