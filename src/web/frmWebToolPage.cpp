#include "frmWebToolPage.h"

#include "LoadingPanel.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

TfrmWebToolPage::TfrmWebToolPage(const QString& caption, const QString& homeCaption,
                                 QWidget* parent)
    : TfrmWebPage(caption, parent), FToolBar(new QToolBar(this)),
      FLoading(new TLoadingPanel(this)) {
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    QStyle* st = style();
    FHome = FToolBar->addAction(st->standardIcon(QStyle::SP_DirHomeIcon), homeCaption);
    FBack = FToolBar->addAction(st->standardIcon(QStyle::SP_ArrowBack), QStringLiteral(" 返回"));
    FForward =
        FToolBar->addAction(st->standardIcon(QStyle::SP_ArrowForward), QStringLiteral(" 前进"));
    FRefresh =
        FToolBar->addAction(st->standardIcon(QStyle::SP_BrowserReload), QStringLiteral(" 刷新"));
    FStop = FToolBar->addAction(st->standardIcon(QStyle::SP_BrowserStop), QStringLiteral(" 停止"));
    // Until the browser reports its history there is nowhere to go.
    FBack->setEnabled(false);
    FForward->setEnabled(false);
    Column()->insertWidget(0, FToolBar);
    AddOverBrowser(FLoading);

    connect(FHome, &QAction::triggered, this, &TfrmWebToolPage::OpenStartPage);
    // The others need the browser; they are connected when it exists.
}

TfrmWebToolPage::~TfrmWebToolPage() {
    // The browser's last signals still reach the handlers below.
    DestroyView();
}

void TfrmWebToolPage::ViewCreated(QWebEngineView* view) {
    QWebEnginePage* page = view->page();
    connect(FBack, &QAction::triggered, view, &QWebEngineView::back);
    connect(FForward, &QAction::triggered, view, &QWebEngineView::forward);
    connect(FRefresh, &QAction::triggered, view, &QWebEngineView::reload);
    connect(FStop, &QAction::triggered, view, &QWebEngineView::stop);

    // The engine's own back/forward commands know the history; the buttons
    // follow their enabled state.
    QAction* engineBack = page->action(QWebEnginePage::Back);
    QAction* engineForward = page->action(QWebEnginePage::Forward);
    auto follow = [this, engineBack, engineForward] {
        FBack->setEnabled(engineBack->isEnabled());
        FForward->setEnabled(engineForward->isEnabled());
    };
    connect(engineBack, &QAction::changed, this, follow);
    connect(engineForward, &QAction::changed, this, follow);
    follow();

    connect(view, &QWebEngineView::loadStarted, this, [this] { FLoading->Report(0, 100); });
    connect(view, &QWebEngineView::loadProgress, this, [this](int progress) {
        // Late progress reports after the end must not bring the panel back.
        if (FLoading->isVisible())
            FLoading->Report(progress, 100);
    });
    connect(view, &QWebEngineView::loadFinished, this, [this] { FLoading->Report(0, 0); });
}
