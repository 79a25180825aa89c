#include "LimitedTextEdit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TLimitedTextEdit::TLimitedTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { Trim(position, added); });
}

void TLimitedTextEdit::SetMaxLength(int maxLength) {
    FMaxLength = qMax(0, maxLength);
    const int excess = Length() - FMaxLength;
    if (excess > 0) {
        QTextCursor cut(document());
        cut.setPosition(FMaxLength);
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
}

int TLimitedTextEdit::Length() const {
    // The document counts a closing paragraph mark that the text lacks.
    return qMax(0, document()->characterCount() - 1);
}

void TLimitedTextEdit::Trim(int position, int added) {
    if (FTrimming || added <= 0)
        return;
    const int length = Length();
    int excess = length - FMaxLength;
    if (excess <= 0)
        return;
    // A whole-document change counts the closing paragraph mark too.
    const int end = qMin(position + added, length);
    int from = qMax(position, end - excess);
    // Never keep half of a surrogate pair.
    if (from > position && document()->characterAt(from - 1).isHighSurrogate())
        --from;
    FTrimming = true;
    QTextCursor cut(document());
    cut.setPosition(from);
    cut.setPosition(end, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    FTrimming = false;
    // Whatever is still over (a change that cut nothing in its own range)
    // goes from the end.
    if (Length() > FMaxLength)
        SetMaxLength(FMaxLength);
}
