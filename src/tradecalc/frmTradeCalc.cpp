#include "frmTradeCalc.h"

#include <AppSettings.h>
#include <PathInfo.h>
#include <SignInValues.h>
#include <TradeSettings.h>
#include <WebPageAddress.h>

TfrmTradeCalc::TfrmTradeCalc(QWidget* parent)
    : TfrmWebToolPage(CaptionText(), QStringLiteral(" 工具"), parent) {
    const QString options = PathInfo().LMOptionFile();
    const QUrl url = TTradeClientSettings::Load(options, SignIn().ServerHost,
                                                TAppSettings(options).InfoWebPort())
                         .CalculatorUrl;
    FHome = IsWebUrl(url) ? url : QUrl();
}
