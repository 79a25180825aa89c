/*
 * Holds the research address as text in pHref; StartUrl() overrides the base and reads that text,
 * so SetStartUrl() has no effect on this page.
 */
#include "frmResearch.h"

#include "AppSettings.h"
#include "SignInValues.h"
#include "WebPageAddress.h"

TfrmResearch::TfrmResearch(QWidget* parent)
    : TfrmWebToolPage(WebPageCaption(TWebPageKind::Research),
                      WebPageHomeCaption(TWebPageKind::Research), parent) {
    pHref = WebPageStartUrl(TWebPageKind::Research, SignIn(), TAppSettings())
                .toString(QUrl::FullyEncoded);
}

QUrl TfrmResearch::StartUrl() const {
    return WebUrlFromText(pHref);
}
