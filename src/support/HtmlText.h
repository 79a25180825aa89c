#pragma once

#include <QString>
#include <QStringView>

// Which quotes become entities besides "&", "<" and ">": none for element
// text, the double quote for attribute values, both where the text may end
// up in either.
enum class THtmlQuotes { None, Double, Both };

// Text as HTML that shows it literally.
QString EscapeHtmlText(QStringView text, THtmlQuotes quotes = THtmlQuotes::None);

// Reading HTML as text.
// The end of the tag starting at `from` ('<'): the index of its '>' (quoted
// attribute values may hold '>'), or -1 when the text ends first.
qsizetype HtmlTagEnd(QStringView html, qsizetype from);

// The entity at `from` ('&'): its character and length, or length 0 when
// the '&' is a plain character. Numeric entities that name no character
// read as U+FFFD, as browsers do.
struct THtmlEntity {
    char32_t Char = 0;
    qsizetype Length = 0;
};
THtmlEntity HtmlEntityAt(QStringView html, qsizetype from);
