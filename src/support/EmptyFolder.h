#pragma once

#include <QString>

// Deletes everything inside folder and keeps the folder itself: every entry
// is made writable, files are deleted, subfolders are emptied and removed.
// A symbolic link is removed as a link; what it points to is never touched,
// so a link can never lead the deletion out of the folder.
// A protected folder (see below) is ignored. Returns whether the folder is
// empty afterwards.
bool EmptyFolder(const QString& folder);

// The folders EmptyFolder never touches, for safety: "/" (or "\\"), an
// empty string, the user's home folder and the folders above it, and a
// folder that is itself a link.
bool IsProtectedFolder(const QString& folder);
