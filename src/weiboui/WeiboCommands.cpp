#include "WeiboCommands.h"

#include "BrowserOpener.h"
#include "MessageBoxService.h"
#include "Weibo.h"
#include "ZelAppClient.h"
#include "frmWeiboAuthorize.h"

#include <QPushButton>
#include <QWidget>

namespace {

void ShowOutcome(QWidget* parent, bool ok, const QString& success, const QString& failure) {
    TMessageBoxService::Open(
        parent, TMessageBoxRequest{QStringLiteral("提示"), ok ? success : failure,
                                   ok ? QMessageBox::Information : QMessageBox::Critical});
}

} // namespace

TWeiboCommands::TWeiboCommands(TWeibo& weibo, TZelAppClient& client, QWidget* boxParent,
                               QObject* parent)
    : QObject(parent), FWeibo(weibo), FClient(client), FBoxParent(boxParent),
      FOpenUrl([this](const QUrl& url, std::function<void(bool)> opened) {
          BrowserOpener::Open(url, BrowserOpener::DesktopXdgOpen(), this, std::move(opened));
      }) {}

void TWeiboCommands::SetOpenUrl(std::function<bool(const QUrl&)> openUrl) {
    FOpenUrl = [openUrl = std::move(openUrl)](const QUrl& url, std::function<void(bool)> opened) {
        const bool ok = openUrl && openUrl(url);
        if (opened)
            opened(ok);
    };
}

TWeiboCommands::~TWeiboCommands() {
    FWaiting.clear();
    FUserCancelled = true; // no box from a window that is going away
    FWeibo.CancelAuthorization();
    CloseWindow();
}

void TWeiboCommands::ApplyLogin() {
    TMeInfo& me = FClient.MeInfo;
    if (!FSentToken.isEmpty() && me.UserId == FSentUser &&
        (me.oauth_token != FSentToken || me.oauth_token_secret != FSentSecret))
        FClient.Updateoauth_token(FSentToken, FSentSecret); // once: the answer decides after
    FSentUser.clear();
    FSentToken.clear();
    FSentSecret.clear();
    FWeibo.ApplyLogin(FClient.systemappkey, FClient.systemappsecret, FClient.systemoauth_token,
                      FClient.systemoauth_token_secret, FClient.MeInfo.oauth_token,
                      FClient.MeInfo.oauth_token_secret);
}

void TWeiboCommands::AuthorizeFromMenu() {
    Authorize([this](bool ok) {
        if (ok)
            TMessageBoxService::OpenInfo(FBoxParent, QStringLiteral("恭喜你，授权成功！"));
    });
}

TfrmWeiboAuthorize* TWeiboCommands::AuthorizeWindow() const {
    return FWindow;
}

bool TWeiboCommands::Authorizing() const {
    return FWeibo.Authorizing();
}

void TWeiboCommands::Authorize(TDone done) {
    FWaiting.push_back(std::move(done));
    if (FWeibo.Authorizing()) {
        if (FWindow) {
            FWindow->raise();
            FWindow->activateWindow();
        }
        return;
    }
    FUserCancelled = false;
    FAuthorizingUser = FClient.MeInfo.UserId;
    auto* window = new TfrmWeiboAuthorize(FBoxParent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    FWindow = window;
    connect(window, &TfrmWeiboAuthorize::OpenAgainRequested, this,
            &TWeiboCommands::OpenAuthorizePage);
    connect(window, &TfrmWeiboAuthorize::CodeEntered, this, [this](const QString& code) {
        if (FWeibo.ContinueAuthorization(code) && FWindow)
            FWindow->CodeButton()->setEnabled(false);
    });
    connect(window, &TfrmWeiboAuthorize::Cancelled, this, [this] {
        FUserCancelled = true;
        FWeibo.CancelAuthorization();
    });
    const bool started = FWeibo.Authorization(
        [this](const QUrl& url) {
            if (FWindow)
                FWindow->SetAuthorizeUrl(url);
            OpenAuthorizePage(url);
        },
        [this](bool ok) { FinishAuthorization(ok); });
    if (!started) {
        FinishAuthorization(false);
        return;
    }
    window->show();
}

void TWeiboCommands::OpenAuthorizePage(const QUrl& url) {
    if (FWindow)
        FWindow->SetBrowserState(TfrmWeiboAuthorize::TBrowserState::Opening);
    const auto opened = [window = QPointer<TfrmWeiboAuthorize>(FWindow)](bool ok) {
        // Only the window that asked: a later authorisation has its own.
        if (window)
            window->SetBrowserState(ok ? TfrmWeiboAuthorize::TBrowserState::Opened
                                       : TfrmWeiboAuthorize::TBrowserState::Failed);
    };
    if (FOpenUrl)
        FOpenUrl(url, opened);
    else
        opened(false);
}

void TWeiboCommands::FinishAuthorization(bool ok) {
    CloseWindow();
    if (ok && FClient.MeInfo.UserId != FAuthorizingUser) {
        // Another user signed in meanwhile: the token is not his.
        ApplyLogin();
        ok = false;
    }
    if (ok) {
        const QStringList list = FWeibo.UserList();
        const QString entry = list.value(1);
        const int at = entry.indexOf(u'=');
        // Stored with the user's record on the server; it comes back with
        // the next login answer.
        FSentUser = FClient.MeInfo.UserId;
        FSentToken = entry.left(at);
        FSentSecret = entry.mid(at + 1);
        FClient.Updateoauth_token(FSentToken, FSentSecret);
    } else if (!FUserCancelled) {
        TMessageBoxService::OpenError(FBoxParent, QStringLiteral("很遗憾，授权不成功！"));
    }
    std::vector<TDone> waiting;
    waiting.swap(FWaiting);
    for (TDone& done : waiting)
        if (done)
            done(ok);
}

void TWeiboCommands::CloseWindow() {
    if (!FWindow)
        return;
    FWindow->disconnect(this);
    FWindow->accept();
    FWindow->deleteLater();
    FWindow.clear();
}

bool TWeiboCommands::PostToOfficial(const QString& content, const QString& imageFile, TDone done) {
    return FWeibo.SendToOfficial(content, imageFile, [this, done = std::move(done)](bool ok) {
        ShowOutcome(FBoxParent, ok, QStringLiteral("发送微博到官方微博成功！"),
                    QStringLiteral("发送微博到官方微博失败！"));
        if (done)
            done(ok);
    });
}

bool TWeiboCommands::PostToTeacher(const QString& content, const QString& imageFile, TDone done) {
    return FWeibo.SendToTeacher(content, imageFile, [this, done = std::move(done)](bool ok) {
        ShowOutcome(FBoxParent, ok, QStringLiteral("发送微博到个人微博成功！"),
                    QStringLiteral("发送微博到个人微博失败！"));
        if (done)
            done(ok);
    });
}

void TWeiboCommands::CancelAll() {
    FWeibo.CancelAuthorization();
    FWeibo.CancelPosts();
}
