/*
 * Gives data entry panels their shared behaviour: locking and colouring fields, checking required
 * ones, moving by Enter and wheel, blank dates, length limits and yes/no questions. The panel
 * functions visit direct children only, so a control inside a group box is not visited itself. Key
 * and wheel handling sits in an event filter owned by its form, which passes on whatever happens
 * outside that form. The question helpers all end in AskYesNo, which takes the answer in a
 * callback.
 */
#include "CrmForms.h"

#include "CrmLookups.h"
#include "MessageBoxService.h"

#include <MessageBoxService.h>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

// Sentinel for "no date"; 1900-01-01 itself can therefore not be held as a real date.
const QDate EmptyDate(1900, 1, 1);

bool IsRadioGroup(const QWidget* w) {
    if (qobject_cast<const QRadioButton*>(w))
        return true;
    return !w->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

QList<QWidget*> DirectControls(QWidget* panel) {
    return panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// The order of the casts matters: TCrmDateEdit is also a QAbstractSpinBox, and in that branch its
// blank would come back as the text " " instead of a null value.
QVariant FilledValue(QWidget* w) {
    if (auto* date = qobject_cast<TCrmDateEdit*>(w))
        return date->IsEmpty() ? QVariant() : QVariant(date->Value());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A picker stores its value in the item data; a plain one its text.
        const QVariant data = combo->currentData();
        return data.isValid() ? data : QVariant(combo->currentText());
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memo->toPlainText();
    if (auto* memo = qobject_cast<QTextEdit*>(w))
        return memo->toPlainText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->text();
    return QStringLiteral("filled");
}

bool TakesEnterAsTab(QObject* w) {
    // Multi-line memos too: Enter there moves on, as in every CRM form.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QTextEdit*>(w);
}

} // namespace

void SetPanelEditable(QWidget* panel, bool editable) {
    if (!panel)
        return;
    for (QWidget* w : DirectControls(panel)) {
        if (qobject_cast<QLabel*>(w))
            continue;
        w->setEnabled(editable);
        if (IsRadioGroup(w))
            continue;
        QPalette palette = w->palette();
        const QColor colour = editable ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0);
        // Without a colour group, setColor covers the disabled state too, so the silver shows on a
        // locked control.
        palette.setColor(QPalette::Base, colour);
        palette.setColor(QPalette::Button, colour);
        // The style's grey for disabled text all but vanishes on silver;
        // a locked panel still shows the current row.
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x50, 0x50, 0x50));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x50, 0x50, 0x50));
        w->setPalette(palette);
    }
}

bool CheckRequired(QWidget* panel) {
    if (!panel)
        return true;
    QList<QWidget*> controls;
    QList<TCrmRequiredField> fields;
    for (QWidget* w : DirectControls(panel)) {
        if (qobject_cast<QLabel*>(w))
            continue;
        const bool required = w->property("crmRequired").toBool();
        controls << w;
        fields.append({w->toolTip(), required ? FilledValue(w) : QVariant(), required});
    }
    // The index fits both lists because they grow together and skip labels: for a label, an edit,
    // a label and a combo, 1 means the combo.
    const int missing = CrmFirstMissing(fields);
    if (missing < 0)
        return true;
    TMessageBoxService::Show(panel, QStringLiteral("提示"), CrmMissingText(fields[missing].Hint),
                             QMessageBox::Information);
    controls[missing]->setFocus(Qt::OtherFocusReason);
    return false;
}

TCrmFormKeys::TCrmFormKeys(QWidget* form) : QObject(form), FForm(form) {
    // Key and wheel events go to the focused control, not to the form, so
    // the filter listens application-wide and keeps to its own form.
    qApp->installEventFilter(this);
}

// Searches direct children only, so the filter of a form nested in this one is not taken for its
// own. The form deletes the filter as its QObject parent.
TCrmFormKeys* TCrmFormKeys::Install(QWidget* form) {
    if (auto* existing = form->findChild<TCrmFormKeys*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TCrmFormKeys(form);
}

// The cast turns away objects that are not widgets, which an application-wide filter also sees.
// The window test leaves out popups, so a combo's drop-down list still scrolls normally.
bool TCrmFormKeys::InForm(QObject* watched) const {
    auto* w = qobject_cast<QWidget*>(watched);
    return FForm && w && w->window() == FForm->window() && (w == FForm || FForm->isAncestorOf(w));
}

bool TCrmFormKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier, so that one is masked out; with
        // Shift, Ctrl or Alt the key passes through.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            TakesEnterAsTab(watched) && InForm(watched)) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // Tab goes to the window, where QWidget moves the focus on; sent to a memo it would by
            // default insert a tab character.
            QCoreApplication::sendEvent(FForm->window(), &tab);
            return true;
        }
    } else if (event->type() == QEvent::Wheel && InForm(watched)) {
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        if (!view && watched->parent())
            view = qobject_cast<QAbstractItemView*>(watched->parent());
        if (view && (watched == view || watched == view->viewport())) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            // One wheel event moves at most one row: deltas of -120 and -360 both send a single
            // Down. Without focus, or on a purely horizontal turn, no row moves, yet the event is
            // still consumed, so the grid does not scroll either.
            if (view->hasFocus() && delta != 0) {
                QKeyEvent step(QEvent::KeyPress, delta < 0 ? Qt::Key_Down : Qt::Key_Up,
                               Qt::NoModifier);
                QCoreApplication::sendEvent(view, &step);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

TCrmDateEdit::TCrmDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(EmptyDate);
    // The minimum stands for "no date" and shows as a blank.
    setSpecialValueText(QStringLiteral(" "));
    setDate(EmptyDate);
}

QDate TCrmDateEdit::Value() const {
    return date() == EmptyDate ? QDate() : date();
}

void TCrmDateEdit::SetValue(const QDate& value) {
    // Dates before the sentinel become blank too: 1899-12-31 empties the field, 1900-01-02 is
    // kept.
    setDate(value.isValid() && value > EmptyDate ? value : EmptyDate);
}

void TCrmDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        SetValue({});
        return;
    }
    QDateEdit::keyPressEvent(event);
}

// Cuts at the end of the text, not at the cursor: with a limit of 5, typing X after "ab" in
// "abcde" gives "abXcd" with the cursor at 3.
void LimitPlainTextLength(QPlainTextEdit* edit, int maxLength) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxLength] {
        const QString text = edit->toPlainText();
        if (text.size() <= maxLength)
            return;
        QTextCursor cursor = edit->textCursor();
        const int position = qMin(cursor.position(), maxLength);
        // This emits textChanged again, and the nested call stops at the length test. It also
        // resets the cursor and the undo history, so the position is read beforehand and restored
        // below.
        edit->setPlainText(text.left(maxLength));
        cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    });
}

QPushButton* CrmButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

// Does not wait for the answer, so whatever onYes captures must still be alive when it comes. An
// empty onYes would throw on Yes.
void AskYesNo(QWidget* parent, const QString& title, const QString& question,
              std::function<void()> onYes) {
    TMessageBoxService::Open(
        parent, {title, question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        [onYes = std::move(onYes)](QMessageBox::StandardButton answer) {
            if (answer == QMessageBox::Yes)
                onYes();
        });
}

void AskDelete(QWidget* parent, const QString& question, std::function<void()> onYes) {
    AskYesNo(parent, QStringLiteral("删除"), question, std::move(onYes));
}

void AskConfirmSave(QWidget* parent, std::function<void()> onYes) {
    AskYesNo(parent, QStringLiteral("保存"), QStringLiteral("确认保存？"), std::move(onYes));
}

void AskDeleteRecord(QWidget* parent, std::function<void()> onYes) {
    AskDelete(parent, QStringLiteral("您正在删除一条记录!"), std::move(onYes));
}
