#pragma once

#include "frmWebPage.h"

#include <QDateTime>
#include <functional>

class QLabel;
class QTimer;
class TLoadingPanel;
struct TSignInValues;
class TAppSettings;

// "交易快讯": the department's trading news from the service's web site.
// Until the first load has finished a panel with the slogan and a progress
// bar covers the page; after it the footer "以上观点仅供参考  " shows, and
// the periodic reloads show no panel. The page reloads itself every 5
// minutes when it was first shown during trading hours (9:00 to 16:59),
// otherwise every 10 minutes. No context menu.
class TfrmWriterInfo : public TfrmWebPage {
    Q_OBJECT
public:
    explicit TfrmWriterInfo(QWidget* parent = nullptr);
    ~TfrmWriterInfo() override;

    static QString CaptionText();
    // "http://" + host + ":81/Default.aspx?deptId='" + department + "'", the
    // department's ID percent-encoded so it stays one query value; empty
    // without a usable host.
    static QUrl AddressFor(const TSignInValues& signIn, const TAppSettings& settings);
    // The reload period for a page shown at `shownAt` (local time), in ms.
    static int ReloadPeriodFor(const QTime& shownAt);

    // The clock read when the page is first shown (the local time by default).
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // The first load has finished.
    bool IsLoad() const { return FIsLoad; }
    // 0 until the page was first shown.
    int ReloadPeriod() const;
    QTimer* ReloadTimer() const { return FReload; }
    TLoadingPanel* LoadingPanel() const { return FLoading; }
    QLabel* Footer() const { return FFooter; }

protected:
    void showEvent(QShowEvent* event) override;
    void ViewCreated(QWebEngineView* view) override;

private:
    void FirstLoadReport(int progress, int maximum);

    std::function<QDateTime()> FClock;
    TLoadingPanel* FLoading;
    QLabel* FFooter;
    QTimer* FReload;
    bool FIsLoad = false;
};
