/*
 * Maps a tab title to a newly built page widget. The two news titles are compared first because
 * they have no TWebPageKind; other titles are turned into a kind, which then selects the class.
 * Repeated calls with one title build separate widgets, owned by the parent when one is given.
 */
#include "WebPageFactory.h"

#include "WebPageAddress.h"
#include "frmActivities.h"
#include "frmExpertWeb.h"
#include "frmIntro.h"
#include "frmKnowledge.h"
#include "frmNavi.h"
#include "frmQuotation.h"
#include "frmResearch.h"
#include "frmTWriter.h"
#include "frmWriterInfo.h"

QWidget* CreateWebPage(const QString& caption, QWidget* parent) {
    // The news pages are opened by the same tab titles.
    if (caption == TfrmWriterInfo::CaptionText())
        return new TfrmWriterInfo(parent);
    if (caption == TfrmTWriter::CaptionText())
        return new TfrmTWriter(parent);
    const std::optional<TWebPageKind> kind = WebPageKindByCaption(caption);
    if (!kind)
        return nullptr;
    // There is no default label, so compilers that check enum switches can point out a kind added
    // without a page.
    switch (*kind) {
    case TWebPageKind::Intro:
        return new TfrmIntro(parent);
    case TWebPageKind::Quotation:
        return new TfrmQuotation(parent);
    case TWebPageKind::Research:
        return new TfrmResearch(parent);
    case TWebPageKind::Knowledge:
        return new TfrmKnowledge(parent);
    case TWebPageKind::Activities:
        return new TfrmActivities(parent);
    case TWebPageKind::ExpertWeb:
        return new TfrmExpertWeb(parent);
    case TWebPageKind::Navi:
        return new TfrmNavi(parent);
    }
    return nullptr;
}
