/*
 * Sets up the activities page, with its start address worked out once, from the sign-in values
 * present at construction.
 */
#include "frmActivities.h"

#include "AppSettings.h"
#include "SignInValues.h"
#include "WebPageAddress.h"

TfrmActivities::TfrmActivities(QWidget* parent)
    : TfrmWebToolPage(WebPageCaption(TWebPageKind::Activities),
                      WebPageHomeCaption(TWebPageKind::Activities), parent) {
    SetStartUrl(WebPageStartUrl(TWebPageKind::Activities, SignIn(), TAppSettings()));
}
