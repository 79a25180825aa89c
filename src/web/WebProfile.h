#pragma once

class QWebEngineProfile;

// The one browser profile of all embedded pages: off the record (no cookies,
// cache or history on disk), no script-opened windows, no local file access
// from local content, no navigation by dropping files. Created on first use,
// which is also when the browser engine starts; freed before the engine
// shuts down with the application. When the program runs as root the
// engine's sandbox cannot start, so it is switched off then (only then).
QWebEngineProfile* WebProfile();
