#pragma once

#include <QString>
#include <QStringList>

// Assistant lists and black lists travel as "bar lists": user IDs each
// followed by "|", the whole starting with "|" ("|a|b|"). Membership ignores
// letter case, as user IDs do everywhere.
class TBarList {
public:
    // The IDs of a list; blanks and duplicates (ignoring case) are dropped.
    // Spaces separate IDs too, as they do in the client's list dialogs.
    static QStringList Ids(const QString& list);
    // The canonical text of a list; an empty list is the empty string.
    static QString Make(const QStringList& ids);
    static QString Normalize(const QString& list) { return Make(Ids(list)); }
    static bool Contains(const QString& list, const QString& userId);
    static QString Add(const QString& list, const QString& userId);
    static QString Remove(const QString& list, const QString& userId);
};
