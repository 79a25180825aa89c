#pragma once

#include <QString>

// Opens an http or https address in the user's web browser; any other
// address (file:, javascript:, a program) is refused. Returns whether the
// browser was asked to open it.
bool OpenInBrowser(const QString& address);
// Plays a sound file asynchronously when it exists; failures are ignored.
void PlaySoundFile(const QString& fileName);
