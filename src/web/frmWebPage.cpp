/*
 * Hosts one browser that is created late: the first showEvent calls OpenStartPage, which gets the
 * browser from EnsureView and sends it to StartUrl(). The browser, the error panel and any widget
 * a subclass lays over them share one grid cell, so stacking order and visibility decide what the
 * user sees. LoadingChanged hides the error panel when a load starts and fills it when one fails.
 */
#include "frmWebPage.h"

#include "GuardedWebPage.h"
#include "LoadErrorPanel.h"
#include "LoadErrorText.h"
#include "Log.h"
#include "WebPageAddress.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

TfrmWebPage::TfrmWebPage(const QString& caption, QWidget* parent)
    : QWidget(parent), FCaption(caption), FColumn(new QVBoxLayout(this)), FArea(new QGridLayout),
      FError(new TLoadErrorPanel(this)) {
    setWindowTitle(caption);
    FColumn->setContentsMargins(0, 0, 0, 0);
    FColumn->setSpacing(0);
    FArea->setContentsMargins(0, 0, 0, 0);
    FColumn->addLayout(FArea, 1);
    AddOverBrowser(FError);
    connect(FError, &TLoadErrorPanel::Retry, this, [this](const QUrl& url) {
        if (FView)
            FView->setUrl(url);
    });
}

TfrmWebPage::~TfrmWebPage() {
    DestroyView();
}

void TfrmWebPage::DestroyView() {
    // The browser goes first, while the rest of the window still exists for
    // the signals it may send on its way out.
    delete FView;
    // Cleared so that a second call does nothing: a subclass destructor may have called this
    // before the base destructor does.
    FView = nullptr;
}

void TfrmWebPage::AddOverBrowser(QWidget* widget) {
    FArea->addWidget(widget, 0, 0);
}

void TfrmWebPage::SetContextMenuEnabled(bool enabled) {
    // Stored as well as applied, because page constructors call this before the browser exists;
    // EnsureView reads the flag when it creates one.
    FContextMenuEnabled = enabled;
    if (FView)
        FView->setContextMenuPolicy(enabled ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

QWebEngineView* TfrmWebPage::EnsureView() {
    if (FView)
        return FView;
    auto* view = new QWebEngineView(this);
    view->setPage(new TGuardedWebPage(view));
    view->setContextMenuPolicy(FContextMenuEnabled ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    FArea->addWidget(view, 0, 0);
    view->lower(); // under anything laid over the browser
    // Set before the ViewCreated hook runs, so that View() already returns the browser there.
    FView = view;
    connect(view->page(), &QWebEnginePage::loadingChanged, this, &TfrmWebPage::LoadingChanged);
    ViewCreated(view);
    return view;
}

void TfrmWebPage::LoadingChanged(const QWebEngineLoadingInfo& info) {
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        FError->hide();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        // Failures from any other error domain stay classed as network ones, so their code goes
        // through the net code table.
        TLoadErrorKind kind = TLoadErrorKind::Network;
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
            kind = TLoadErrorKind::HttpStatus;
        else if (info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain)
            kind = TLoadErrorKind::Certificate;
        qCDebug(lcLumora).noquote() << "web page" << FCaption << "failed to load"
                                    << info.url().toDisplayString() << info.errorString();
        FError->ShowFailure(info.url(), LoadErrorReason(kind, info.errorCode()));
        break;
    }
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        break;
    }
}

void TfrmWebPage::ViewCreated(QWebEngineView*) {}

void TfrmWebPage::OpenStartPage() {
    QWebEngineView* view = EnsureView();
    const QUrl url = StartUrl();
    // StartUrl() is virtual, so the check is made on whatever address a subclass returns, just
    // before loading it.
    if (!IsWebUrl(url)) {
        qCInfo(lcLumora).noquote() << "web page" << FCaption << "has no usable start address";
        view->setUrl(QUrl(QStringLiteral("about:blank")));
        return;
    }
    view->setUrl(url);
}

void TfrmWebPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opened once, on the first showing; switching tabs keeps the page where
    // the user left it.
    if (!FOpened) {
        // Set before the opening, so a show event arriving meanwhile would not load the start page
        // again.
        FOpened = true;
        OpenStartPage();
    }
}
