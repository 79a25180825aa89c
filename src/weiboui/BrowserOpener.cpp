#include "BrowserOpener.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>
#include <utility>

namespace {

// xdg-open that finds no browser ends at once; one that found a browser
// either ends soon with 0 or stays until the browser closes.
constexpr int StillStartingMs = 2000;

} // namespace

namespace BrowserOpener {

QString DesktopXdgOpen() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
#endif
    return {};
}

void Open(const QUrl& url, const QString& xdgOpen, QObject* context, TReport report) {
    if (xdgOpen.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(url);
        if (report)
            report(opened);
        return;
    }
    // Reported once: by the exit, a start failure or the timer, whichever
    // comes first.
    auto once = std::make_shared<TReport>(std::move(report));
    QPointer<QObject> alive(context);
    auto tell = [once, alive](bool opened) {
        TReport r = std::exchange(*once, TReport());
        if (r && alive)
            r(opened);
    };
    // No parent: xdg-open may live as long as the browser it started, and
    // it deletes itself when it ends.
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process,
                     [process, tell](int code, QProcess::ExitStatus status) {
                         tell(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, tell](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         tell(false);
                         process->deleteLater();
                     });
    QTimer::singleShot(StillStartingMs, process, [tell] { tell(true); });
    process->start(xdgOpen, {url.toString(QUrl::FullyEncoded)});
}

} // namespace BrowserOpener
