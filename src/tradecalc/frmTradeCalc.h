#pragma once

#include <frmWebToolPage.h>

// "计算工具": a futures calculator page of a financial portal, shown as an
// embedded page with the information pages' tool bar. Its address is the
// setting "TradeCalcUrl" (section "Client" of LMOption.ini).
class TfrmTradeCalc : public TfrmWebToolPage {
    Q_OBJECT
public:
    explicit TfrmTradeCalc(QWidget* parent = nullptr);

    // The tab title, also the menu and tool-bar entry.
    static QString CaptionText() { return QStringLiteral("计算工具"); }

    QUrl StartUrl() const override { return FHome; }

private:
    QUrl FHome;
};
