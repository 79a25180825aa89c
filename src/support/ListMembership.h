#pragma once

#include <QString>

// Whether userId is one of the entries of a list split at "|" and spaces;
// compared in lower case (assistant and black lists).
bool IsInBarList(const QString& barList, const QString& userId);
// Whether item is one of the entries of a list split at commas and blanks;
// compared without regard to case. Used for module rights and goods codes.
bool HasModule(const QString& item, const QString& commaList);
