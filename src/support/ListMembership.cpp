/*
 * Tests whether a text equals one whole entry of a separated list, ignoring case and blanks around
 * the wanted text; an empty wanted text is never a member.
 */
#include "ListMembership.h"

#include <QRegularExpression>

bool IsInBarList(const QString& barList, const QString& userId) {
    const QString id = userId.trimmed().toLower();
    if (id.isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[| ]"));
    // Whole entries are compared, so "12" is not found in "112|120". An ID with a space inside can
    // never match, because the list is split there.
    for (const QString& entry : barList.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (entry == id)
            return true;
    }
    return false;
}

bool HasModule(const QString& item, const QString& commaList) {
    const QString wanted = item.trimmed();
    if (wanted.isEmpty())
        return false;
    // Unlike the bar list, tabs and line breaks separate entries here too.
    static const QRegularExpression separators(QStringLiteral("[,\\s]"));
    for (const QString& entry : commaList.split(separators, Qt::SkipEmptyParts)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
