#include "ProgramSetup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace ProgramSetup {

QByteArray QuietChromiumFlags(const QByteArray& userFlags) {
    // A user who asks the engine for its logs gets them as asked.
    for (const char* flag : {"--log-level", "--enable-logging", "--v=", "--vmodule"})
        if (userFlags.contains(flag))
            return userFlags;
    QByteArray flags = userFlags.trimmed();
    if (!flags.isEmpty())
        flags += ' ';
    // Fatal errors only: the engine otherwise reports every GPU, font and
    // sandbox detail of its start on the terminal.
    return flags + "--log-level=3";
}

QByteArray QuietLoggingRules() {
    // Qt's informational lines (the engine's context report among them) and
    // libraries' uncategorised ones ("Sandboxing disabled by user.") are for
    // whoever debugs the program; warnings stay on. The program's own lines
    // have categories of their own (lumora.*).
    return QByteArrayLiteral("qt.*.info=false\n"
                             "default.info=false\n");
}

QByteArray QuickBackend(const QByteArray& userValue) {
    const QByteArray chosen = userValue.trimmed();
    return chosen.isEmpty() ? QByteArrayLiteral("software") : chosen;
}

void QuietDiagnostics() {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QuietChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    QLoggingCategory::setFilterRules(QString::fromLatin1(QuietLoggingRules()));
}

bool SetUpApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("LumoraTrade"));
    QApplication::setOrganizationName(QStringLiteral("Lumora"));
    // Ties the windows to the installed desktop entry: its icon and name in
    // the task switcher (Wayland asks for it by this name).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.lumoratrade.Lumora"));
    // The program speaks Chinese whatever the desktop's language: Qt's own
    // buttons and dialogs ("确定", "取消", the font and colour dialogs) too.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool found = false;
    for (const char* catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(catalogue), folder)) {
            QApplication::installTranslator(translator);
            found = found || QLatin1String(catalogue) == QLatin1String("qtbase_zh_CN");
        } else {
            delete translator;
        }
    }
    return found;
}

} // namespace ProgramSetup
