// Entry point of the lumora_webpages module: the web pages, loaded by the
// program when the first page is opened.
#include <QWidget>
#include <WebPageFactory.h>

extern "C" Q_DECL_EXPORT QWidget* LumoraCreateWebPage(const QString& caption, QWidget* parent) {
    return CreateWebPage(caption, parent);
}
