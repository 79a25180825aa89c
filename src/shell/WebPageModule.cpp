#include "WebPageModule.h"

#include <Log.h>
#include <PathInfo.h>
#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>

QT_BEGIN_NAMESPACE
// Qt's application-wide shared context (what Qt::AA_ShareOpenGLContexts
// makes); exported by Qt GUI, declared in no public header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {
QOpenGLContext* gShareContext = nullptr;

// The browser engine draws through an OpenGL context that every other
// context shares. Qt makes one when Qt::AA_ShareOpenGLContexts is set before
// the application object, that is at start-up: an OpenGL context (Mesa's
// software renderer where there is no GPU) made before the login dialog
// appears. Here it is made when the first page is about to open, before the
// engine's module is loaded: the engine looks for it as it loads.
void PrepareSharedContext() {
    if (qt_gl_global_share_context() || !qobject_cast<QGuiApplication*>(qApp))
        return;
    gShareContext = new QOpenGLContext;
    gShareContext->setFormat(QSurfaceFormat::defaultFormat());
    // Set even when no context can be made (no OpenGL at all), as Qt does:
    // the engine then draws without it.
    gShareContext->create();
    qt_gl_set_global_share_context(gShareContext);
    qAddPostRoutine([] {
        if (qt_gl_global_share_context() == gShareContext)
            qt_gl_set_global_share_context(nullptr);
        delete gShareContext;
        gShareContext = nullptr;
    });
}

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
    PrepareSharedContext();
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
