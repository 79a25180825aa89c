#pragma once

#include <QUrl>
#include <QWidget>

class QGridLayout;
class QVBoxLayout;
class QWebEngineView;
class QWebEngineLoadingInfo;
class TLoadErrorPanel;

// An embedded web page: a window holding one browser that opens the page's
// start address when it is first shown. The browser (and with it the browser
// engine) is created only then, so an unopened page costs nothing; it lives
// as long as the window.
class TfrmWebPage : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWebPage(const QString& caption, QWidget* parent = nullptr);
    ~TfrmWebPage() override;

    // The tab title.
    QString Caption() const { return FCaption; }

    // Where the page starts (and where a home button returns).
    virtual QUrl StartUrl() const { return FStartUrl; }
    void SetStartUrl(const QUrl& url) { FStartUrl = url; }

    // The browser, nullptr until the page is first shown.
    QWebEngineView* View() const { return FView; }

    // Loads the start address now (creating the browser when needed); an
    // address that is not http/https leaves a blank page.
    void OpenStartPage();

    // The program's own page shown when a load fails.
    TLoadErrorPanel* ErrorPanel() const { return FError; }

protected:
    void showEvent(QShowEvent* event) override;

    // Right clicks inside the browser open no context menu when off.
    void SetContextMenuEnabled(bool enabled);

    // For subclasses: the page's column (a tool bar goes at index 0) and a
    // widget laid over the whole browser area (a loading panel; it raises
    // itself when shown).
    QVBoxLayout* Column() const { return FColumn; }
    void AddOverBrowser(QWidget* widget);

    QWebEngineView* EnsureView();
    // Frees the browser now; a subclass whose handlers use its own members
    // calls it from its destructor, before those members go.
    void DestroyView();
    // Called once, right after the browser was created.
    virtual void ViewCreated(QWebEngineView* view);

private:
    void LoadingChanged(const QWebEngineLoadingInfo& info);

    QString FCaption;
    QUrl FStartUrl;
    QWebEngineView* FView = nullptr;
    QVBoxLayout* FColumn;
    QGridLayout* FArea;
    TLoadErrorPanel* FError;
    bool FContextMenuEnabled = true;
    bool FOpened = false;
};
