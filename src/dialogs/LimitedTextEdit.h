#pragma once

#include <QPlainTextEdit>

// A plain text box with a maximum length in UTF-16 units (the way the SMS
// gateway counts). The limit holds for everything that inserts text: typing,
// pasting, dropping and input methods. What does not fit is cut from the
// end of the inserted piece, as a line edit does with its maxLength.
class TLimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TLimitedTextEdit(QWidget* parent = nullptr);

    void SetMaxLength(int maxLength);
    int MaxLength() const { return FMaxLength; }
    int Length() const;

private:
    void Trim(int position, int added);

    int FMaxLength = 0;
    bool FTrimming = false;
};
