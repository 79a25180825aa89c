#include "GuardedWebPage.h"

#include "Log.h"
#include "WebPageAddress.h"
#include "WebProfile.h"

#include <QWebEngineNewWindowRequest>

TGuardedWebPage::TGuardedWebPage(QObject* parent) : QWebEnginePage(WebProfile(), parent) {
    connect(this, &QWebEnginePage::newWindowRequested, this,
            &TGuardedWebPage::OnNewWindowRequested);
    // The page's own window.close() is refused: nothing listens for it but
    // the log, so the page stays open.
    connect(this, &QWebEnginePage::windowCloseRequested, this, [this] {
        qCDebug(lcLumora).noquote()
            << "web page asked to close itself; refused:" << LogSafeText(url().toDisplayString());
    });
}

bool TGuardedWebPage::IsNavigationAllowed(const QUrl& url, bool isMainFrame) {
    if (IsWebUrl(url))
        return true;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank");
    // Inline frames may hold generated content; the page itself may not.
    return !isMainFrame && (scheme == QLatin1String("data") || scheme == QLatin1String("blob"));
}

bool TGuardedWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                              bool isMainFrame) {
    if (IsNavigationAllowed(url, isMainFrame))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    qCInfo(lcLumora).noquote() << "web page: navigation refused to"
                               << LogSafeText(url.toDisplayString());
    return false;
}

void TGuardedWebPage::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
    // The request is never opened, so no second window exists; its address
    // loads here instead, which keeps it in this page's history.
    const QUrl target = request.requestedUrl();
    if (!IsWebUrl(target)) {
        qCInfo(lcLumora).noquote()
            << "web page: new window refused for" << LogSafeText(target.toDisplayString());
        return;
    }
    setUrl(target);
    emit NewWindowRedirected(target);
}

void TGuardedWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                               const QString& message, int lineNumber,
                                               const QString& sourceID) {
    // Script errors of the service's pages are theirs: kept for diagnosis,
    // never shown to the user.
    if (level == ErrorMessageLevel)
        qCDebug(lcLumora).noquote() << "web page script error:" << LogSafeText(sourceID)
                                    << lineNumber << LogSafeText(message);
}
