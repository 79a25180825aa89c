#include "WebProfile.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <unistd.h>

namespace {

QWebEngineProfile* GProfile = nullptr;

// Runs when the application object goes away, before the engine's own
// clean-up (post routines run newest first), so the profile never outlives
// the engine.
void FreeProfile() {
    delete GProfile;
    GProfile = nullptr;
}

} // namespace

QWebEngineProfile* WebProfile() {
    if (GProfile)
        return GProfile;
    // Chromium's sandbox refuses to run as root; a root process (containers,
    // CI) starts the engine without it, everyone else keeps it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    GProfile = new QWebEngineProfile(); // no storage name: off the record
    QWebEngineSettings* s = GProfile->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    GProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    qAddPostRoutine(FreeProfile);
    return GProfile;
}
