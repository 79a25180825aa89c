#pragma once

#include "frmWebPage.h"

class QAction;
class QToolBar;
class TLoadingPanel;

// A web page with a tool bar: home (the page's own caption, back to the start
// address), " 返回", " 前进", " 刷新", " 停止". Back and forward follow the
// browser's history; a "Loading..." panel covers the browser while it loads.
class TfrmWebToolPage : public TfrmWebPage {
    Q_OBJECT
public:
    TfrmWebToolPage(const QString& caption, const QString& homeCaption, QWidget* parent = nullptr);
    ~TfrmWebToolPage() override;

    QAction* HomeAction() const { return FHome; }
    QAction* BackAction() const { return FBack; }
    QAction* ForwardAction() const { return FForward; }
    QAction* RefreshAction() const { return FRefresh; }
    QAction* StopAction() const { return FStop; }
    QToolBar* ToolBar() const { return FToolBar; }
    TLoadingPanel* LoadingPanel() const { return FLoading; }

protected:
    void ViewCreated(QWebEngineView* view) override;

private:
    QToolBar* FToolBar;
    QAction* FHome;
    QAction* FBack;
    QAction* FForward;
    QAction* FRefresh;
    QAction* FStop;
    TLoadingPanel* FLoading;
};
