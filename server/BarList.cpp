/*
 * Edits bar lists by splitting the text with Ids, changing the ID list and writing it back through
 * Make, so results are canonical even when the input was not.
 */
#include "BarList.h"

#include <QRegularExpression>

QStringList TBarList::Ids(const QString& list) {
    static const QRegularExpression separators(QStringLiteral("[|\\s]+"));
    QStringList ids;
    // The first spelling wins: "|a|B||b|" yields a and B.
    for (const QString& part : list.split(separators, Qt::SkipEmptyParts)) {
        if (!ids.contains(part, Qt::CaseInsensitive))
            ids.append(part);
    }
    return ids;
}

QString TBarList::Make(const QStringList& ids) {
    if (ids.isEmpty())
        return {};
    return QLatin1Char('|') + ids.join(QLatin1Char('|')) + QLatin1Char('|');
}

bool TBarList::Contains(const QString& list, const QString& userId) {
    return !userId.isEmpty() && Ids(list).contains(userId, Qt::CaseInsensitive);
}

QString TBarList::Add(const QString& list, const QString& userId) {
    QStringList ids = Ids(list);
    // Split as well, so "c|d" adds two IDs and a blank adds none.
    const QStringList added = Ids(userId);
    for (const QString& id : added) {
        if (!ids.contains(id, Qt::CaseInsensitive))
            ids.append(id);
    }
    return Make(ids);
}

QString TBarList::Remove(const QString& list, const QString& userId) {
    QStringList ids = Ids(list);
    // Compared whole, so this takes one ID, not a list.
    ids.removeIf([&](const QString& id) { return id.compare(userId, Qt::CaseInsensitive) == 0; });
    return Make(ids);
}
