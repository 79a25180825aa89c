/*
 * Keeps the start address as encoded text in pHref and parses it again on each StartUrl() call, so
 * a changed pHref takes effect at the next opening or return home.
 */
#include "frmQuotation.h"

#include "AppSettings.h"
#include "SignInValues.h"
#include "WebPageAddress.h"

TfrmQuotation::TfrmQuotation(QWidget* parent)
    : TfrmWebToolPage(WebPageCaption(TWebPageKind::Quotation),
                      WebPageHomeCaption(TWebPageKind::Quotation), parent) {
    pHref = WebPageStartUrl(TWebPageKind::Quotation, SignIn(), TAppSettings())
                .toString(QUrl::FullyEncoded);
}

QUrl TfrmQuotation::StartUrl() const {
    return WebUrlFromText(pHref);
}
