/*
 * Tests the shared form helpers on widgets built by hand, with no database and so without the
 * engine parameter. The helpers cover locking a panel, checking required fields, moving with Enter
 * and the wheel, dates that may be empty, and memo length. Key and wheel events are sent to real
 * widgets, and tests that depend on the active window wait for it before sending them.
 */
#include "CrmForms.h"

#include "MessageBoxService.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Names the Active group explicitly. Without it the palette of a disabled widget would answer with
// its Disabled colour, and the checks below could not see which colour the helper had set.
QColor BaseOf(const QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace

TEST(CrmForms, PanelEditableSwitchesOnlyItsOwnControls) {
    QWidget panel;
    auto* label = new QLabel(QStringLiteral("姓名"), &panel);
    auto* edit = new QLineEdit(&panel);
    auto* combo = new QComboBox(&panel);
    auto* radios = new QGroupBox(&panel);
    new QRadioButton(QStringLiteral("男"), radios);
    // Taken before the switch, because a group box is disabled like the other controls but must
    // keep its own background.
    const QColor radioColour = BaseOf(radios);
    auto* holder = new QWidget(&panel);
    // This edit is a grandchild of the panel. It is later checked with isEnabledTo(holder), which
    // ignores the state of the holder itself; isEnabled() would also be false if only the holder
    // were disabled.
    auto* nested = new QLineEdit(holder);

    SetPanelEditable(&panel, false);
    // Labels stay enabled so that the captions of a locked panel remain readable.
    EXPECT_TRUE(label->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(radios->isEnabled());
    EXPECT_EQ(BaseOf(edit), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(BaseOf(combo), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(BaseOf(radios), radioColour);
    // Only the panel's direct controls: the nested edit is its holder's.
    EXPECT_TRUE(nested->isEnabledTo(holder));

    SetPanelEditable(&panel, true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(radios->isEnabled());
    EXPECT_EQ(BaseOf(edit), QColor(Qt::white));
    EXPECT_EQ(BaseOf(radios), radioColour);
}

TEST(CrmForms, CheckRequiredNamesTheFirstBlankRequiredControlAndFocusesIt) {
    QList<TMessageBoxRequest> boxes;
    // The presenter keeps a reference to the local list, so it is removed again at the end of the
    // test.
    TMessageBoxService::SetPresenter([&](QWidget*, const TMessageBoxRequest& r) {
        boxes << r;
        return QMessageBox::Ok;
    });
    QDialog panel;
    auto* optional = new QLineEdit(&panel);
    auto* name = new QLineEdit(&panel);
    // This property marks a control as required, and its tooltip supplies the name used in the
    // message. The first edit has no such mark and may stay blank.
    name->setProperty("crmRequired", true);
    name->setToolTip(QStringLiteral("用户昵称"));
    auto* type = new QComboBox(&panel);
    type->setProperty("crmRequired", true);
    type->setToolTip(QStringLiteral("用户类别"));
    // Index 0 has an empty text, so choosing it counts as leaving the field blank.
    type->addItems({QString(), QStringLiteral("专家")});
    auto* notes = new QPlainTextEdit(&panel);
    notes->setProperty("crmRequired", true);
    notes->setToolTip(QStringLiteral("备注"));
    auto* layout = new QVBoxLayout(&panel);
    for (QWidget* w : std::initializer_list<QWidget*>{optional, name, type, notes})
        layout->addWidget(w);
    panel.show();

    struct Case {
        QString Name;
        int Type;
        QString Notes;
        QString Message; // empty: passes
        QWidget* Focus;
    };
    // Each of the first three rows leaves one required control blank in its own way: spaces only,
    // the empty entry, and a line break with a space. The last row fills them all and must pass
    // without a box.
    const QList<Case> cases = {
        {QStringLiteral("   "), 1, QStringLiteral("x"), QStringLiteral("用户昵称不能为空！"), name},
        {QStringLiteral("张"), 0, QStringLiteral("x"), QStringLiteral("用户类别不能为空！"), type},
        {QStringLiteral("张"), 1, QStringLiteral("\n "), QStringLiteral("备注不能为空！"), notes},
        {QStringLiteral("张"), 1, QStringLiteral("x"), QString(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        boxes.clear();
        // Moves the focus away first, so that focus left over from the previous case cannot
        // satisfy the check.
        optional->setFocus();
        name->setText(c.Name);
        type->setCurrentIndex(c.Type);
        notes->setPlainText(c.Notes);
        EXPECT_EQ(CheckRequired(&panel), c.Message.isEmpty());
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Text, c.Message);
        EXPECT_EQ(boxes[0].Title, QStringLiteral("提示"));
        // focusWidget() reports the child that would have the focus even if the window is not
        // active, so this test does not wait for activation.
        EXPECT_EQ(panel.focusWidget(), c.Focus);
    }
    TMessageBoxService::SetPresenter({});
}

// A CRM form and a plain dialog side by side: Enter moves on in the first
// and presses the default button in the second.
TEST(CrmForms, EnterMovesToTheNextFieldInACrmFormOnly) {
    QDialog form;
    auto* first = new QLineEdit(&form);
    auto* memo = new QPlainTextEdit(&form);
    auto* last = new QLineEdit(&form);
    auto* formOk = new QPushButton(QStringLiteral("确定"), &form);
    // In an ordinary dialog Enter in a line edit would press this button. Making it the default
    // shows that the installed handling comes first.
    formOk->setDefault(true);
    auto* formLayout = new QVBoxLayout(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{first, memo, last, formOk})
        formLayout->addWidget(w);
    TCrmFormKeys::Install(&form);
    TCrmFormKeys::Install(&form); // a second install changes nothing
    QSignalSpy formPressed(formOk, &QPushButton::clicked);

    QDialog plain;
    auto* plainEdit = new QLineEdit(&plain);
    auto* plainOk = new QPushButton(QStringLiteral("OK"), &plain);
    plainOk->setDefault(true);
    QSignalSpy plainPressed(plainOk, &QPushButton::clicked);
    auto* plainLayout = new QVBoxLayout(&plain);
    plainLayout->addWidget(plainEdit);
    plainLayout->addWidget(plainOk);

    form.show();
    form.activateWindow();
    // The key handling is tested through focus changes, so the window must be active before the
    // first key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), memo);
    // The keypad's Enter has to work like Return. It must leave the memo without adding a line
    // break, which the check on the empty text confirms.
    QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.focusWidget(), last);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    QTest::keyClick(last, Qt::Key_Return);
    // From the last field the focus moves onto the button but does not press it, so the spy has
    // recorded nothing.
    EXPECT_EQ(form.focusWidget(), formOk);
    EXPECT_TRUE(formPressed.isEmpty());

    plain.show();
    plain.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
    plainEdit->setFocus();
    QTest::keyClick(plainEdit, Qt::Key_Return);
    // Nothing was installed on this dialog, so the usual behaviour must remain: the default button
    // is pressed once and the focus stays where it was.
    EXPECT_EQ(plainPressed.size(), 1);
    EXPECT_EQ(plain.focusWidget(), plainEdit);
}

TEST(CrmForms, WheelOverAGridOfACrmFormMovesTheCurrentRow) {
    QDialog form;
    auto* grid = new QTableWidget(20, 1, &form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(grid);
    TCrmFormKeys::Install(&form);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    grid->setCurrentCell(5, 0);

    auto wheel = [&](int delta) {
        const QPointF at(10, 10);
        // The event goes to the viewport, which is where a scroll area receives the wheel. A delta
        // of 120 is one notch of an ordinary mouse wheel.
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    };
    // One notch down moves from row 5 to 6, and two notches up lead to 4. These rows are far from
    // both ends of the 20, so no limit plays a part.
    wheel(-120); // towards the user
    EXPECT_EQ(grid->currentRow(), 6);
    wheel(120);
    wheel(120);
    EXPECT_EQ(grid->currentRow(), 4);
}

TEST(CrmForms, ADateFieldCanBeEmpty) {
    TCrmDateEdit date;
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_FALSE(date.Value().isValid());
    date.SetValue(QDate(2026, 2, 3));
    EXPECT_EQ(date.Value(), QDate(2026, 2, 3));
    // A filled field can be emptied in two ways: by the user with the Delete key, and by code with
    // an invalid date, as tested below.
    QTest::keyClick(&date, Qt::Key_Delete);
    EXPECT_TRUE(date.IsEmpty());
    date.SetValue(QDate());
    EXPECT_TRUE(date.IsEmpty());
}

TEST(CrmForms, AMemoIsCutAtItsMaximumLength) {
    QPlainTextEdit memo;
    LimitPlainTextLength(&memo, 10);
    // The limit also applies to text set by code: of 13 characters the first 10 remain. A shorter
    // text is left alone.
    memo.setPlainText(QStringLiteral("0123456789abc"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("0123456789"));
    memo.setPlainText(QStringLiteral("short"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("short"));
}
