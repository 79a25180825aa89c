#pragma once

#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

// The page behind every embedded browser:
// - a link or script that wants a new window opens its address in this page
//   instead (http/https only), so the tool bar's back button returns;
// - navigation is limited to the web (http, https; about:blank and inline
//   frames' data/blob content stay possible in sub-frames);
// - the page's script asking to close the window is refused;
// - script errors go to the debug log and never to a dialog.
class TGuardedWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit TGuardedWebPage(QObject* parent = nullptr);

    // The decision of acceptNavigationRequest, callable without a page.
    static bool IsNavigationAllowed(const QUrl& url, bool isMainFrame);

signals:
    // A new-window request was turned into a load of this page.
    void NewWindowRedirected(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;

private:
    void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
};
