#include "WebPageModule.h"

#include <Log.h>
#include <PathInfo.h>
#include <QCoreApplication>
#include <QLibrary>

namespace {
QLibrary& Library() {
    static QLibrary library;
    return library;
}
TCreateWebPageFn gCreate = nullptr;
bool gTried = false;

TCreateWebPageFn Resolve() {
    if (gTried)
        return gCreate;
    gTried = true;
    // Beside the program in a build tree or portable folder; in the private
    // library folder when installed under a prefix.
    const QString program = QCoreApplication::applicationDirPath();
    for (const QString& dir :
         {PathInfo().ProgramDir(), program, program + QStringLiteral("/../lib/lumora/modules")}) {
        Library().setFileName(dir + QLatin1Char('/') + WebPageModule::BaseName());
        if (Library().load()) {
            gCreate = reinterpret_cast<TCreateWebPageFn>(Library().resolve(kCreateWebPageSymbol));
            if (gCreate)
                return gCreate;
        }
    }
    WriteLog(QStringLiteral("WebPageModule"), Library().errorString());
    return nullptr;
}
} // namespace

namespace WebPageModule {

QString BaseName() {
    return QStringLiteral("lumora_webpages");
}

bool Loaded() {
    return gCreate != nullptr;
}

QWidget* CreatePage(const QString& caption, QWidget* parent) {
    const TCreateWebPageFn create = Resolve();
    return create ? create(caption, parent) : nullptr;
}

} // namespace WebPageModule
