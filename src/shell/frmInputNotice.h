#pragma once

#include <QColor>
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class TZelAppClient;

// Administrators' notice input: a department administrator sends system
// notices ("发送公告"), the super administrator system hints (captioned
// "系统提示"). The text goes out as an HTML fragment in the box's font.
class TfrmInputNotice : public QDialog {
    Q_OBJECT

public:
    TfrmInputNotice(TZelAppClient& client, int currentUserType, QWidget* parent = nullptr);

    QPlainTextEdit* Editor() const { return FEditor; }
    QPushButton* SendButton() const { return FSend; }
    QPushButton* FontButton() const { return FFont; }
    QPushButton* CancelButton() const { return FCancel; }

    void DoSend();
    // "设置字体": the font and colour dialog, opened without a nested loop;
    // OK gives the box its font and text colour.
    void DoChooseFont();
    QColor TextColor() const;

    // The fragment sent for a text in a font: the text as HTML inside a DIV
    // with line height 150% and the font's style.
    static QString MakeNoticeFragment(const QString& text, const QFont& font, const QColor& color);

private:
    TZelAppClient& FClient;
    int FUserType;
    QPlainTextEdit* FEditor = nullptr;
    QPushButton* FFont = nullptr;
    QPushButton* FSend = nullptr;
    QPushButton* FCancel = nullptr;
};
