/*
 * Sets up the guide page with a tool bar, taking its address from the settings through
 * WebPageStartUrl at construction.
 */
#include "frmIntro.h"

#include "AppSettings.h"
#include "SignInValues.h"
#include "WebPageAddress.h"

TfrmIntro::TfrmIntro(QWidget* parent)
    : TfrmWebToolPage(WebPageCaption(TWebPageKind::Intro), WebPageHomeCaption(TWebPageKind::Intro),
                      parent) {
    SetStartUrl(WebPageStartUrl(TWebPageKind::Intro, SignIn(), TAppSettings()));
    SetContextMenuEnabled(false);
}
