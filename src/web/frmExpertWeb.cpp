/*
 * Sets up the expert list page on the plain base without a tool bar, its address fixed at
 * construction.
 */
#include "frmExpertWeb.h"

#include "AppSettings.h"
#include "SignInValues.h"
#include "WebPageAddress.h"

TfrmExpertWeb::TfrmExpertWeb(QWidget* parent)
    : TfrmWebPage(WebPageCaption(TWebPageKind::ExpertWeb), parent) {
    SetStartUrl(WebPageStartUrl(TWebPageKind::ExpertWeb, SignIn(), TAppSettings()));
    SetContextMenuEnabled(false);
}
