#pragma once

#include <MessagePane.h>

// The pane that shows notices and hints.
using TNoticeView = TMessagePane;

inline void ShowHtml(TNoticeView* view, const QString& html) {
    view->ClearPane();
    WriteHtmlToBrowser(view, html, false, false);
}

inline bool ShowHtmlFileIn(TNoticeView* view, const QString& file) {
    return view->ShowHtmlFile(file);
}
