#pragma once

#include <QString>
#include <QStringView>

// The words of a stored message as a reader sees them: markup removed
// (script and style with their content, comments), entities decoded, every
// run of white space (a line break, a block boundary, "&nbsp;") one space,
// nothing at either end. The search index holds this text, so a search
// never matches a tag, an attribute or a picture address.
//
// One pass over the input whatever it holds: a stored message may come
// from another client and hold anything.
QString HistoryPlainText(QStringView html);
