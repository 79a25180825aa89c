#pragma once

// The pane that shows notices and hints: the message pane when the panes
// library is built, a plain read-only text browser otherwise.
#if defined(LUMORA_HAVE_PANES)
#include <MessagePane.h>
using TNoticeView = TMessagePane;
inline void ShowHtml(TNoticeView* view, const QString& html) {
    view->ClearPane();
    WriteHtmlToBrowser(view, html, false, false);
}
inline bool ShowHtmlFileIn(TNoticeView* view, const QString& file) {
    return view->ShowHtmlFile(file);
}
#else
#include <CodePage.h>
#include <QFile>
#include <QTextBrowser>
using TNoticeView = QTextBrowser;
inline void ShowHtml(TNoticeView* view, const QString& html) {
    view->setHtml(html);
}
inline bool ShowHtmlFileIn(TNoticeView* view, const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    view->setHtml(TCodePage().Decode(f.readAll()));
    return true;
}
#endif
