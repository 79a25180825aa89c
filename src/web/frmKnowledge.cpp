/*
 * Sets up the knowledge page; a sign-in without a usable KnowledgeUrl leaves the start address
 * empty and the page blank.
 */
#include "frmKnowledge.h"

#include "AppSettings.h"
#include "SignInValues.h"
#include "WebPageAddress.h"

TfrmKnowledge::TfrmKnowledge(QWidget* parent)
    : TfrmWebToolPage(WebPageCaption(TWebPageKind::Knowledge),
                      WebPageHomeCaption(TWebPageKind::Knowledge), parent) {
    SetStartUrl(WebPageStartUrl(TWebPageKind::Knowledge, SignIn(), TAppSettings()));
}
