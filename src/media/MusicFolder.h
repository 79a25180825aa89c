#pragma once

#include <QString>
#include <QStringList>

// The room music folder. Music itself never travels: a room command names a
// file and every client plays its own copy, so a received name must only ever
// pick a file inside this folder.
class TMusicFolder {
public:
    explicit TMusicFolder(QString folder);

    QString Path() const { return FFolder; }

    // The full path of the file a received name means, or empty. The name
    // must be a bare file name (no folder part, not "." or "..", no control
    // characters) of a regular file inside the folder. A name typed on a
    // system that ignores letter case, or a file kept in a sub-folder (the
    // list shows them by bare name), is found by a case-insensitive search of
    // the whole folder when exactly one file matches.
    QString Resolve(const QString& receivedName) const;

    // Every file under the folder and its sub-folders, sorted by bare name
    // (case-insensitive), then by path. Files whose real location lies
    // outside the folder (links out) are left out.
    QStringList List() const;

    // Whether a received name is acceptable as a bare file name at all.
    static bool IsBareName(const QString& name);

private:
    bool Inside(const QString& path) const;

    QString FFolder;
};
