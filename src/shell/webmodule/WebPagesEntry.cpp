// Entry point of the lumora_webpages module: the web pages, loaded by the
// program when the first page is opened.
#include <QWidget>
#include <WebPageFactory.h>
#include <frmTradeCalc.h>

extern "C" Q_DECL_EXPORT QWidget* LumoraCreateWebPage(const QString& caption, QWidget* parent) {
    // The calculator is a tool-bar page of the trading side.
    if (caption == TfrmTradeCalc::CaptionText())
        return new TfrmTradeCalc(parent);
    return CreateWebPage(caption, parent);
}
