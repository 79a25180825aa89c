#pragma once

#include <QDateEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QWidget;

// Switches every control lying directly on the panel (labels excepted)
// between editable and locked; fields turn white when editable and silver
// when locked, radio groups keep their colour.
void SetPanelEditable(QWidget* panel, bool editable);

// Checks the controls lying directly on the panel, in order: one with the
// dynamic property "crmRequired" set to true must not be blank. The first
// blank one is reported as its tool tip followed by "不能为空！" (title
// "提示") and gets the focus. True when every required control is filled.
bool CheckRequired(QWidget* panel);

// Enter moves to the next field, and the wheel over a grid moves its
// current row, in one CRM form only. Staff type many fields in a row;
// other windows keep Enter for their default button.
class TCrmFormKeys : public QObject {
    Q_OBJECT
public:
    static TCrmFormKeys* Install(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TCrmFormKeys(QWidget* form);
    bool InForm(QObject* watched) const;

    QPointer<QWidget> FForm;
};

// A date field that may be empty (a NULL column): shown blank and reading
// back an invalid date until a day is chosen; Delete empties it again.
class TCrmDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TCrmDateEdit(QWidget* parent = nullptr);

    QDate Value() const; // invalid when empty
    void SetValue(const QDate& date);
    bool IsEmpty() const { return !Value().isValid(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A memo cut to a maximum length as it is typed or pasted.
void LimitPlainTextLength(QPlainTextEdit* edit, int maxLength);

// A button of a CRM form, named for the tests; it never becomes the
// default button, since Enter moves between fields in these forms.
QPushButton* CrmButton(const QString& text, const QString& objectName, QWidget* parent);

// Asks a Yes/No question without waiting; onYes runs only on Yes.
void AskYesNo(QWidget* parent, const QString& title, const QString& question,
              std::function<void()> onYes);
// A delete question (title "删除").
void AskDelete(QWidget* parent, const QString& question, std::function<void()> onYes);
// "确认保存？" (title "保存").
void AskConfirmSave(QWidget* parent, std::function<void()> onYes);
// The same with "您正在删除一条记录!".
void AskDeleteRecord(QWidget* parent, std::function<void()> onYes);
