#pragma once

#include <QString>

class QWidget;

// The web pages live in a module of their own (lumora_webpages), loaded the
// first time a page is opened: merely linking the browser engine costs a
// few hundred milliseconds at program start. Empty/nullptr when the module
// is missing (the caller shows a plain pane instead).
namespace WebPageModule {
QWidget* CreatePage(const QString& caption, QWidget* parent);
// Whether the module has been loaded (tests, start-up checks).
bool Loaded();
// The module's file name without suffix, looked for next to the program.
QString BaseName();
} // namespace WebPageModule

// The module's entry point.
using TCreateWebPageFn = QWidget* (*)(const QString& caption, QWidget* parent);
inline constexpr const char* kCreateWebPageSymbol = "LumoraCreateWebPage";
