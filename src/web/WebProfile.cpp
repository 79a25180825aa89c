#include "WebProfile.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Chromium inside the engine frees some objects through a base class of
// another size; AddressSanitizer's sized-delete check reports that inside
// the engine's own library on every page. A program that holds the browser
// runs without that one check (ASAN_OPTIONS still adds to these defaults).
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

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
    // A failed load shows the program's own Chinese page (TLoadErrorPanel),
    // not the engine's English one.
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    GProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    qAddPostRoutine(FreeProfile);
    return GProfile;
}
