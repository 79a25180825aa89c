/*
 * Shows the news page and reloads it on a timer whose period depends on the hour of its first
 * showing. The loading panel covers the first load; when that ends, FirstLoadReport hides the
 * panel, reveals the footer and sets FIsLoad, which makes it ignore later reports. The timer
 * starts before the browser exists, so its handler checks View(), and it keeps running while the
 * tab is hidden.
 */
#include "frmWriterInfo.h"

#include "AppSettings.h"
#include "LoadingPanel.h"
#include "SignInValues.h"
#include "WebPageAddress.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// Five minutes in milliseconds; the other period is ten.
constexpr int kTradingHoursPeriodMs = 300000;
constexpr int kOtherHoursPeriodMs = 600000;

} // namespace

TfrmWriterInfo::TfrmWriterInfo(QWidget* parent)
    : TfrmWebPage(CaptionText(), parent), FClock([] { return QDateTime::currentDateTime(); }),
      FLoading(new TLoadingPanel(this)),
      FFooter(new QLabel(QStringLiteral("以上观点仅供参考  "), this)), FReload(new QTimer(this)) {
    SetStartUrl(AddressFor(SignIn(), TAppSettings()));
    SetContextMenuEnabled(false);
    FLoading->SetText(QStringLiteral("朗川，智慧投资\n—— 为您的交易护航 "));
    AddOverBrowser(FLoading);
    FFooter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FFooter->hide();
    Column()->addWidget(FFooter);
    connect(FReload, &QTimer::timeout, this, [this] {
        if (View())
            View()->reload();
    });
}

TfrmWriterInfo::~TfrmWriterInfo() {
    // The browser's last signals still reach the handlers below.
    DestroyView();
}

QString TfrmWriterInfo::CaptionText() {
    return QStringLiteral("交易快讯");
}

QUrl TfrmWriterInfo::AddressFor(const TSignInValues& signIn, const TAppSettings& settings) {
    // The news page expects the department between single quotes.
    const QByteArray id = QUrl::toPercentEncoding(signIn.CurDeptID);
    // The quotes are added after the encoding, so an ID of A&B gives deptId='A%26B' and remains
    // one query value.
    return WebServiceUrl(signIn.ServerHost, settings.ExpertWebPort(),
                         QStringLiteral("/Default.aspx"), "deptId='" + id + "'");
}

int TfrmWriterInfo::ReloadPeriodFor(const QTime& shownAt) {
    const int hour = shownAt.hour();
    // Whole hours are compared, so 16:59 still gets the five-minute period and 17:00 gets the
    // ten-minute one.
    return hour >= 9 && hour <= 16 ? kTradingHoursPeriodMs : kOtherHoursPeriodMs;
}

int TfrmWriterInfo::ReloadPeriod() const {
    // Zero means that the timer has not been started, as before the first showing.
    return FReload->isActive() ? FReload->interval() : 0;
}

void TfrmWriterInfo::showEvent(QShowEvent* event) {
    // The period is chosen once, when the page first appears.
    if (!FReload->isActive())
        FReload->start(ReloadPeriodFor(FClock().time()));
    TfrmWebPage::showEvent(event);
}

void TfrmWriterInfo::ViewCreated(QWebEngineView* view) {
    connect(view, &QWebEngineView::loadStarted, this, [this] { FirstLoadReport(0, 100); });
    connect(view, &QWebEngineView::loadProgress, this,
            [this](int progress) { FirstLoadReport(progress, 100); });
    // The success flag of the signal is not taken, so a failed first load also ends the cover and
    // shows the footer.
    connect(view, &QWebEngineView::loadFinished, this, [this] { FirstLoadReport(0, 0); });
}

void TfrmWriterInfo::FirstLoadReport(int progress, int maximum) {
    // Only the first load is covered; later ones (the periodic reloads)
    // refresh the news under the reader's eyes.
    if (FIsLoad)
        return;
    FLoading->Report(progress, maximum);
    if (maximum <= 0) {
        FIsLoad = true;
        FFooter->show();
    }
}
