/*
 * Drives the department window through its own buttons, fields and actions, then reads t_dept back
 * to confirm what was really stored. Each test builds its own window for the Super() context, so
 * no state passes between them except through the fixture. Message boxes are collected in FBoxes
 * and answered with FAnswer; the list keeps growing until a test clears it, which matters wherever
 * the whole list is compared. The starting rows the tests rely on are D001, D002 and D003 with
 * balances 1000, 500 and 0.
 */
#include "DeptFixture.h"
#include "frmDept.h"
#include "frmDeptSms.h"
#include "frmOption.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>

class DeptWindowTest : public TDeptFixture {};

TEST_P(DeptWindowTest, ListsSortsAndCounts) {
    TfrmDept form(Super());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("部门管理"));
    EXPECT_EQ(ColumnTexts(form.Model(), 0), (QStringList{"D001", "D002", "D003"}));
    EXPECT_EQ(ColumnTexts(form.Model(), 2), (QStringList{"1000", "500", "0"}));
    EXPECT_EQ(Field<QLabel>(&form, "lblRowCount")->text(), QStringLiteral("3"));

    // 短信余额: ascending, descending, ascending; only it carries an arrow.
    struct Step {
        QStringList Ids;
        QString Title;
    };
    // The list opens in code order, which is also descending balance order (1000, 500, 0). The
    // first click therefore has to reverse it; a sort that began with descending would leave the
    // ids as they were and fail the first step.
    const QList<Step> steps = {
        {{"D003", "D002", "D001"}, QStringLiteral("↑短信余额")},
        {{"D001", "D002", "D003"}, QStringLiteral("↓短信余额")},
        {{"D003", "D002", "D001"}, QStringLiteral("↑短信余额")},
    };
    for (const Step& step : steps) {
        // Emitting the header's signal directly stands in for a click, so the test needs no pixel
        // position for the section.
        form.Grid()->horizontalHeader()->sectionClicked(2);
        EXPECT_EQ(ColumnTexts(form.Model(), 0), step.Ids);
        EXPECT_EQ(form.Model()->headerData(2, Qt::Horizontal).toString(), step.Title);
        EXPECT_EQ(form.Model()->headerData(0, Qt::Horizontal).toString(),
                  QStringLiteral("部门编码"));
    }
}

TEST_P(DeptWindowTest, AddLocksTheWindowChecksRequiredFieldsAndSaves) {
    TfrmDept form(Super());
    auto* add = Field<QPushButton>(&form, "btnAdd");
    // The same button starts and cancels an addition, so its caption changes with the state and is
    // checked again after the save.
    Click(&form, "btnAdd");
    EXPECT_EQ(form.State(), TfrmDept::TState::Adding);
    EXPECT_EQ(add->text(), QStringLiteral("取消"));
    EXPECT_FALSE(form.Grid()->isEnabled());
    EXPECT_FALSE(Field<QPushButton>(&form, "btnEdit")->isEnabled());
    EXPECT_FALSE(Field<QPushButton>(&form, "btnDelete")->isEnabled());
    EXPECT_TRUE(Field<QPushButton>(&form, "btnSave")->isEnabled());
    EXPECT_TRUE(Field<QLineEdit>(&form, "edDeptID")->isEnabled());

    // The code field drops the hyphen and the quote, so the key that reaches the table is D9x. The
    // later query and CurrentDeptId() depend on that filtered form.
    Type(&form, "edDeptID", QStringLiteral("D9-'x"));
    EXPECT_EQ(Field<QLineEdit>(&form, "edDeptID")->text(), QStringLiteral("D9x"));
    // The name is still blank, so the save stops before writing. The window must stay in Adding
    // with the code kept, because the next save fills in only the name and the room count.
    Click(&form, "btnSave");
    EXPECT_EQ(BoxTexts().value(0), QStringLiteral("部门名称不能为空！"));
    EXPECT_EQ(form.State(), TfrmDept::TState::Adding);

    Type(&form, "edDeptName", QStringLiteral("九部"));
    Field<QSpinBox>(&form, "spChatRoomNums")->setValue(2);
    Click(&form, "btnSave");
    EXPECT_EQ(form.State(), TfrmDept::TState::Browsing);
    EXPECT_EQ(add->text(), QStringLiteral("新增"));
    EXPECT_EQ(form.CurrentDeptId(), QStringLiteral("D9x"));
    EXPECT_EQ(Field<QLabel>(&form, "lblRowCount")->text(), QStringLiteral("4"));
    // DeptEnumModule and SmsNum were never entered here, so their values show what a new
    // department starts with: module list "0" and no balance.
    QSqlQuery row = Run(QStringLiteral("SELECT DeptName, ChatRoomNums, DeptEnumModule, SmsNum "
                                       "FROM t_dept WHERE DeptID = 'D9x'"),
                        {});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("九部"));
    EXPECT_EQ(row.value(1).toInt(), 2);
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("0"));
    EXPECT_EQ(row.value(3).toInt(), 0);

    // A code already taken stays in editing with its own message.
    FBoxes.clear();
    // The list was cleared just before this because the comparison below covers all of it, and the
    // required-field message from the first save would still be there.
    form.StartAdd();
    Type(&form, "edDeptID", QStringLiteral("D001"));
    Type(&form, "edDeptName", QStringLiteral("冒名"));
    Click(&form, "btnSave");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("该部门编码已存在，请重新输入！")});
    EXPECT_EQ(form.State(), TfrmDept::TState::Adding);
    Click(&form, "btnAdd"); // 取消
    EXPECT_EQ(form.State(), TfrmDept::TState::Browsing);
    // Counting by name is what proves the refusal: D001 exists either way, so a count by code
    // would be 1 even if its row had been overwritten.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM t_dept WHERE DeptName = ?"),
                    {QStringLiteral("冒名")}),
              0);
}

TEST_P(DeptWindowTest, EditKeepsTheCodeAndCancelRestoresTheFields) {
    TfrmDept form(Super());
    // Editing works on the current row, so the department has to be selected before the button is
    // clicked.
    ASSERT_TRUE(form.SelectDept(QStringLiteral("D002")));
    Click(&form, "btnEdit");
    EXPECT_EQ(form.State(), TfrmDept::TState::Editing);
    // The code identifies the row being updated, so it is locked during an edit, unlike during an
    // addition.
    EXPECT_FALSE(Field<QLineEdit>(&form, "edDeptID")->isEnabled());
    EXPECT_FALSE(Field<QPushButton>(&form, "btnAdd")->isEnabled());
    Type(&form, "edDeptName", QStringLiteral("不要"));
    // While editing, this button cancels. The name must return to the stored value, and the second
    // edit below then starts from a clean state.
    Click(&form, "btnEdit"); // 取消
    EXPECT_EQ(Field<QLineEdit>(&form, "edDeptName")->text(), QStringLiteral("二部"));

    Click(&form, "btnEdit");
    Type(&form, "edDeptName", QStringLiteral("第二部"));
    // Passes the module list to the form without opening the permissions window; the save button
    // then writes it together with the name.
    form.SetEditedModules(QStringLiteral("0,21,81"));
    Click(&form, "btnSave");
    // Saving must leave the same department current, so that a following action does not land on
    // another row.
    EXPECT_EQ(form.CurrentDeptId(), QStringLiteral("D002"));
    QSqlQuery row =
        Run(QStringLiteral("SELECT DeptName, DeptEnumModule, SmsNum FROM t_dept WHERE DeptID = ?"),
            {QStringLiteral("D002")});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("第二部"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("0,21,81"));
    // The balance is not part of the edit, so it must still be 500 after the update.
    EXPECT_EQ(row.value(2).toInt(), 500);
}

TEST_P(DeptWindowTest, DeleteAsksAndRefusesADepartmentWithUsers) {
    TfrmDept form(Super());
    // One attempt to delete: the answer given to the question, the texts expected in order, and
    // whether the row is still there afterwards.
    struct Case {
        QString Dept;
        QMessageBox::StandardButton Answer;
        QStringList Boxes;
        bool Remains;
    };
    // The order matters: D003 is first declined and then deleted, since SelectDept could not find
    // it once it was gone. D001 gives two boxes because the refusal comes only after the question
    // has been answered with Yes.
    const QList<Case> cases = {
        {QStringLiteral("D001"),
         QMessageBox::Yes,
         {QStringLiteral("您正在删除一条记录!"), QStringLiteral("该部门还有用户，不能删除！")},
         true},
        {QStringLiteral("D003"), QMessageBox::No, {QStringLiteral("您正在删除一条记录!")}, true},
        {QStringLiteral("D003"), QMessageBox::Yes, {QStringLiteral("您正在删除一条记录!")}, false},
    };
    for (const Case& c : cases) {
        FBoxes.clear();
        FAnswer = c.Answer;
        ASSERT_TRUE(form.SelectDept(c.Dept));
        Click(&form, "btnDelete");
        EXPECT_EQ(BoxTexts(), c.Boxes) << c.Dept.toStdString();
        EXPECT_EQ(FBoxes.value(0).Title, QStringLiteral("删除"));
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM t_dept WHERE DeptID = ?"), {c.Dept}),
                  c.Remains ? 1 : 0);
    }
    // Of three departments only D003 went, so the label must show 2 after the two attempts that
    // changed nothing.
    EXPECT_EQ(Field<QLabel>(&form, "lblRowCount")->text(), QStringLiteral("2"));
    // The refused deletion must not have removed or moved the department's staff.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM t_operator WHERE DeptID = 'D001'"), {}),
              5);
}

TEST_P(DeptWindowTest, SmsTopUpFromTheContextMenuUpdatesTheBalanceColumn) {
    TfrmDept form(Super());
    ASSERT_TRUE(form.SelectDept(QStringLiteral("D002")));
    // Triggering the action skips the popup menu. The call returns while the top-up window is
    // open, and that window is then found as a child of the form.
    form.SmsAction()->trigger();
    auto* topUps = form.findChild<TfrmDeptSms*>();
    ASSERT_TRUE(topUps);
    EXPECT_EQ(topUps->windowTitle(), QStringLiteral("部门短信充值"));
    topUps->StartAdd();
    Type(topUps, "edAmount", QStringLiteral("250"));
    Click(topUps, "btnSave");
    // The top-up is added to what D002 already had: 500 + 250 = 750.
    EXPECT_EQ(DeptBalance(QStringLiteral("D002")), 750);
    EXPECT_EQ(form.CurrentDeptId(), QStringLiteral("D002"));
    // Row 1 is D002 in code order and column 2 is the balance. The department window must pick up
    // the new figure by itself, without being reopened.
    EXPECT_EQ(form.Model()->item(1, 2)->text(), QStringLiteral("750"));
}

TEST_P(DeptWindowTest, PermissionsAreEditedForTheRowAndSavedWithIt) {
    TfrmDept form(Super());
    ASSERT_TRUE(form.SelectDept(QStringLiteral("D001")));
    // The permissions button works only during an edit, which is why the edit button is clicked
    // first.
    EXPECT_FALSE(Field<QPushButton>(&form, "btnModules")->isEnabled());
    Click(&form, "btnEdit");
    Click(&form, "btnModules");
    auto* option = form.findChild<TfrmOption*>();
    ASSERT_TRUE(option);
    // The department's modules are ticked; untick everything but "客户管理".
    EXPECT_EQ(option->CheckedModules(), QStringLiteral("0,1,21"));
    option->CheckAll(false);
    for (int row = 0; row < option->List()->count(); ++row) {
        QListWidgetItem* entry = option->List()->item(row);
        if (entry->text().startsWith(QStringLiteral("客户管理")))
            entry->setCheckState(Qt::Checked);
    }
    // This only hands the list back to the form. The 0 stays at the front although a single kind
    // of entry was ticked, so the result is "0,21" and not "21".
    option->Save();
    EXPECT_EQ(form.EditedModules(), QStringLiteral("0,21"));
    // Not written until the department is saved.
    EXPECT_EQ(Column(QStringLiteral("SELECT DeptEnumModule FROM t_dept WHERE DeptID = 'D001'"), {}),
              QStringList{QStringLiteral("0,1,21")});
    Click(&form, "btnSave");
    EXPECT_EQ(Column(QStringLiteral("SELECT DeptEnumModule FROM t_dept WHERE DeptID = 'D001'"), {}),
              QStringList{QStringLiteral("0,21")});
}

// Runs the whole suite once on SQLite and once on PostgreSQL.
CRM_DIALOG_ENGINES(DeptWindowTest);
