#include "ProgramSetup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace {

// Qt's Chinese catalogue lacks the file kinds its file dialog shows in the
// "类型" column ("Folder"); these are the texts the catalogue uses for the
// same words elsewhere.
class TFileKindTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* source;
            const char* chinese;
        } kinds[] = {
            {"Folder", "文件夹"},     {"File Folder", "文件夹"}, {"Drive", "驱动器"},
            {"Shortcut", "快捷方式"}, {"Alias", "替身"},         {"File", "文件"},
            {"Unknown", "未知"},
        };
        for (const auto& k : kinds)
            if (qstrcmp(sourceText, k.source) == 0)
                return QString::fromUtf8(k.chinese);
        return {};
    }
};

} // namespace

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
    QApplication::installTranslator(new TFileKindTranslator(&app));
    return found;
}

} // namespace ProgramSetup
