#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QObject;

// Opens an address in the desktop's browser and says whether that worked.
// On an X11 or Wayland desktop Qt hands the address to xdg-open and counts
// it as opened once xdg-open has started, even when xdg-open then finds no
// browser; so where Qt would use xdg-open, it is run here and its exit
// status is the answer. A browser still starting after a moment counts as
// opened (xdg-open may wait for the browser it started).
namespace BrowserOpener {

using TReport = std::function<void(bool opened)>;

// The xdg-open Qt would hand addresses to on this desktop; empty where Qt
// does something else (other platforms, offscreen, no xdg-open installed).
QString DesktopXdgOpen();

// Runs xdgOpen with the address (QDesktopServices when it is empty) and
// reports once, on the GUI thread, as long as context lives.
void Open(const QUrl& url, const QString& xdgOpen, QObject* context, TReport report);

} // namespace BrowserOpener
