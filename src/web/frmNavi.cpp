/*
 * Sets up the navigation page on the plain base, with its address fixed at construction.
 */
#include "frmNavi.h"

#include "AppSettings.h"
#include "SignInValues.h"
#include "WebPageAddress.h"

TfrmNavi::TfrmNavi(QWidget* parent) : TfrmWebPage(WebPageCaption(TWebPageKind::Navi), parent) {
    SetStartUrl(WebPageStartUrl(TWebPageKind::Navi, SignIn(), TAppSettings()));
    SetContextMenuEnabled(false);
}
