// The user window, the permission editor and the password dialog offscreen
// on SQLite and PostgreSQL: the role rule, the add/edit locking, the unique
// ID and mobile checks, deleting, the reset password and login restriction.
#include "../dialogs/CrmDialogFixture.h"
#include "CrmUserTypes.h"
#include "frmOperator.h"
#include "frmOperatorSms.h"
#include "frmOption.h"
#include "frmPwdModify.h"
#include "frmSmsChargeLog.h"

#include <CommandCatalog.h>
#include <LaterFeature.h>
#include <PasswordHash.h>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#if __has_include("frmExpList.h") && __has_include("frmCantCust.h")
#include "frmCantCust.h"
#include "frmExpList.h"
#endif

namespace {

// The relation editors are another window library's; until they are built
// their buttons say so.
#if __has_include("frmExpList.h") && __has_include("frmCantCust.h")
constexpr bool RelationEditors = true;
#else
// With this value the tests expect the relation buttons to stay disabled even for a user whose
// type would have relations.
constexpr bool RelationEditors = false;
#endif

// The fixture's staff plus user types, departments D001 (modules 0,1,21,23)
// and D002, a super administrator and a mobile number.
class UserWindowTest : public TCrmDialogFixture {
protected:
    void SetUp() override {
        TCrmDialogFixture::SetUp();
        // The seeding below needs the database of the base fixture, which cannot be counted on
        // after a skip or a fatal failure.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(SeedCrmUserTypes(*FDb)) << FDb->Error().toStdString();
        // The SMS number 1234 is what the window's SMS label must show to an administrator of
        // D001.
        ASSERT_TRUE(FDb->Exec(
            QStringLiteral("INSERT INTO t_dept (DeptID, DeptName, "
                           "DeptEnumModule, SmsNum) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("D001"), QStringLiteral("一部"), QStringLiteral("0,1,21,23"), 1234}));
        // Module 8 belongs to D002 and not to D001, which the permission editor test uses to show
        // that a foreign module is left out.
        ASSERT_TRUE(
            FDb->Exec(QStringLiteral(
                          "INSERT INTO t_dept (DeptID, DeptName, DeptEnumModule) VALUES (?, ?, ?)"),
                      {QStringLiteral("D002"), QStringLiteral("二部"), QStringLiteral("0,8")}));
        // The super administrator sits in D001 on purpose of the role rule: a filter by department
        // alone would list him to the department administrator.
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, "
                                             "DeptID) VALUES ('root', '超管', 99, 'D001')")));
        // The duplicate checks for new and edited users collide with this number of c01.
        ASSERT_TRUE(FDb->Exec(
            QStringLiteral("UPDATE t_operator SET Mobile1 = '13900000001' WHERE OperID = 'c01'")));
    }
    // The window works on the fixture's database, so it is destroyed before the base class cleans
    // up.
    void TearDown() override {
        FWindow.reset();
        TCrmDialogFixture::TearDown();
    }

    // Type 99 opens the window as root, any other type as adm1. Each call replaces the window, so
    // a reference returned by an earlier call is dangling afterwards.
    TfrmOperator& Open(int type, const QString& dept, const QString& reset = QString()) {
        FWindow = std::make_unique<TfrmOperator>(
            Context(type == 99 ? QStringLiteral("root") : QStringLiteral("adm1"), type, dept),
            reset);
        return *FWindow;
    }
    // Fetches until the model has no more rows, since rowCount counts only those loaded so far.
    // The IDs are sorted, so callers compare which users are listed and not their order on screen.
    QStringList ListedIds() {
        QStringList ids;
        TOperatorListModel* model = FWindow->Model();
        while (model->canFetchMore())
            model->fetchMore();
        for (int row = 0; row < model->rowCount(); ++row)
            ids << model->Text(row, QStringLiteral("OperID"));
        ids.sort();
        return ids;
    }
    QStringList TypeNames(const QComboBox* box) {
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }
    // Reads the table directly, past the window's model. A user who does not exist gives an empty
    // string, the same as an empty column.
    QString Stored(const QString& column, const QString& operId) {
        return Column(QStringLiteral("SELECT %1 FROM t_operator WHERE OperID = ?").arg(column),
                      {operId})
            .value(0);
    }
    // Fills the form of a new user and saves it.
    void SaveNew(const QString& id, const QString& mobile) {
        // This call toggles, so SaveNew must start while browsing; during an add it would cancel
        // the open form instead of beginning a new one.
        FWindow->AddOrCancel();
        FWindow->OperIdEdit()->setText(id);
        FWindow->TypePicker()->setCurrentIndex(
            FWindow->TypePicker()->findText(QStringLiteral("客户")));
        FWindow->NameEdit()->setText(QStringLiteral("新客户"));
        FWindow->MobileEdit()->setText(mobile);
        FWindow->Save();
    }

    // Set by Open; ListedIds and SaveNew use it unchecked, so a test has to call Open before them.
    std::unique_ptr<TfrmOperator> FWindow;
};

TEST_P(UserWindowTest, DepartmentAdministratorSeesHisDepartmentWithoutSuperAdministrators) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    // root is missing although his department is D001, and c09 is missing because he is not one of
    // its users.
    EXPECT_EQ(ListedIds(),
              (QStringList{QStringLiteral("adm1"), QStringLiteral("c01"), QStringLiteral("c02"),
                           QStringLiteral("cta1"), QStringLiteral("exp1")}));
    EXPECT_EQ(window.RowCountLabel()->text(), QStringLiteral("5"));
    EXPECT_EQ(window.SmsLabel()->text(), QStringLiteral("1234"));
    EXPECT_FALSE(TypeNames(window.TypePicker()).contains(QStringLiteral("超级管理员")));
    EXPECT_TRUE(TypeNames(window.TypePicker()).contains(QStringLiteral("CTA-IB")));
    // isHidden tells whether the widget itself was hidden. isVisible would be false in any case,
    // as the window is never shown in this test.
    EXPECT_TRUE(window.DeptPicker()->isHidden());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("用户管理"));
}

TEST_P(UserWindowTest, SuperAdministratorSeesEveryUserAndChoosesTheDepartment) {
    TfrmOperator& window = Open(99, QString());
    // Eight rows against the five a department administrator of D001 gets; c09 is one of the
    // additional ones.
    EXPECT_EQ(ListedIds().size(), 8);
    EXPECT_TRUE(ListedIds().contains(QStringLiteral("c09")));
    EXPECT_TRUE(TypeNames(window.TypePicker()).contains(QStringLiteral("超级管理员")));
    EXPECT_FALSE(window.DeptPicker()->isHidden());
    EXPECT_GE(window.DeptPicker()->findData(QStringLiteral("D002")), 0);

    window.AddOrCancel();
    EXPECT_TRUE(window.DeptPicker()->isEnabled());
    // D002 differs from root's own department D001, so the stored value proves that the choice was
    // used and not the department of the person adding.
    window.DeptPicker()->setCurrentIndex(window.DeptPicker()->findData(QStringLiteral("D002")));
    window.OperIdEdit()->setText(QStringLiteral("c10"));
    window.TypePicker()->setCurrentIndex(window.TypePicker()->findText(QStringLiteral("客户")));
    window.NameEdit()->setText(QStringLiteral("客十"));
    window.Save();
    EXPECT_EQ(Stored(QStringLiteral("DeptID"), QStringLiteral("c10")), QStringLiteral("D002"));
}

TEST_P(UserWindowTest, SearchMatchesTheStartAndUpdatesTheCount) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    // The prefix c0 takes c01 and c02 but not cta1, which shares only the first letter.
    window.SearchId()->setText(QStringLiteral("c0"));
    window.Search();
    EXPECT_EQ(ListedIds(), (QStringList{QStringLiteral("c01"), QStringLiteral("c02")}));
    EXPECT_EQ(window.RowCountLabel()->text(), QStringLiteral("2"));
    // The ID filter is emptied so that the mobile filter alone decides the next result.
    window.SearchId()->clear();
    // These digits occur inside c01's number 13900000001 but not at its start, so a count of 0
    // shows that the search does not match in the middle.
    window.SearchMobile()->setText(QStringLiteral("0000"));
    window.Search();
    EXPECT_EQ(window.RowCountLabel()->text(), QStringLiteral("0"));
}

TEST_P(UserWindowTest, AddingLocksTheGridAndTheOtherButtonsUntilCancelled) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    // While browsing, the form is locked and there is nothing to save; adding reverses both.
    EXPECT_FALSE(window.SaveButton()->isEnabled());
    EXPECT_FALSE(window.OperIdEdit()->isEnabled());
    window.AddOrCancel();
    EXPECT_EQ(window.AddButton()->text(), QStringLiteral("取消"));
    EXPECT_FALSE(window.Grid()->isEnabled());
    EXPECT_FALSE(window.EditButton()->isEnabled());
    EXPECT_FALSE(window.DeleteButton()->isEnabled());
    EXPECT_TRUE(window.SaveButton()->isEnabled());
    EXPECT_TRUE(window.ModulesButton()->isEnabled());
    EXPECT_TRUE(window.OperIdEdit()->isEnabled());
    EXPECT_TRUE(window.OperIdEdit()->text().isEmpty());
    // A department administrator cannot choose the department even for a new user, who is given
    // the administrator's own.
    EXPECT_FALSE(window.DeptPicker()->isEnabled());
    // The second call takes the cancel branch, because the same button serves for adding and
    // cancelling.
    window.AddOrCancel();
    EXPECT_EQ(window.State(), TfrmOperator::TState::Browsing);
    EXPECT_EQ(window.AddButton()->text(), QStringLiteral("新增"));
    EXPECT_TRUE(window.Grid()->isEnabled());
    // The abandoned form must not leave an empty row behind.
    EXPECT_EQ(ListedIds().size(), 5);
}

TEST_P(UserWindowTest, NewUserWithATakenIdOrAnotherUsersMobileIsRefused) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    SaveNew(QStringLiteral("c02"), QString());
    EXPECT_EQ(BoxTexts().value(0),
              QStringLiteral("该用户账号已被注册过，请重新设置一个新的用户账号！"));
    // A refused save keeps the form open with its input, so the steps below correct the fields and
    // call Save directly. Calling SaveNew here would cancel the add.
    EXPECT_EQ(window.State(), TfrmOperator::TState::Adding);

    window.OperIdEdit()->setText(QStringLiteral("c03"));
    window.MobileEdit()->setText(QStringLiteral("13900000001"));
    window.Save();
    // The boxes are not cleared in this test, so this refusal is the second entry, after the one
    // for the taken ID.
    EXPECT_EQ(BoxTexts().value(1), QStringLiteral("用户手机号码不允许重复，请重新输入！"));
    EXPECT_FALSE(ListedIds().contains(QStringLiteral("c03")));

    // Blank mobiles may repeat.
    window.MobileEdit()->clear();
    window.Save();
    EXPECT_EQ(window.State(), TfrmOperator::TState::Browsing) << BoxTexts().join('|').toStdString();
    // c03 was just saved without a mobile, so c04 is the second user with a blank one and would
    // fail if blanks counted as duplicates.
    SaveNew(QStringLiteral("c04"), QString());
    EXPECT_EQ(window.State(), TfrmOperator::TState::Browsing) << BoxTexts().join('|').toStdString();
    // After saving, the new user is the current row, so a following action applies to him.
    EXPECT_EQ(window.CurrentOperId(), QStringLiteral("c04"));
    // Department, modules and sex were never entered in the form; these are the values the window
    // fills in by itself for a new user.
    EXPECT_EQ(Stored(QStringLiteral("DeptID"), QStringLiteral("c04")), QStringLiteral("D001"));
    EXPECT_EQ(Stored(QStringLiteral("EnumModule"), QStringLiteral("c04")), QStringLiteral("0"));
    EXPECT_EQ(Stored(QStringLiteral("OperSex"), QStringLiteral("c04")), QStringLiteral("1"));
    // Still the two refusals from above: neither successful save shows a box.
    EXPECT_EQ(BoxTexts().size(), 2);
}

TEST_P(UserWindowTest, RequiredFieldsAreCheckedBeforeAnything) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    window.AddOrCancel();
    // The type is left unchosen and no name is typed, yet exactly one box is expected, so checking
    // stops at the first missing field.
    window.OperIdEdit()->setText(QStringLiteral("c05"));
    window.Save();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("用户类别不能为空！")});
    EXPECT_EQ(window.State(), TfrmOperator::TState::Adding);
}

TEST_P(UserWindowTest, EditingKeepsTheIdLockedForADepartmentAdministrator) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    ASSERT_TRUE(window.MoveTo(QStringLiteral("c02")));
    window.EditOrCancel();
    EXPECT_EQ(window.EditButton()->text(), QStringLiteral("取消"));
    EXPECT_FALSE(window.OperIdEdit()->isEnabled());
    EXPECT_EQ(window.ExpertsButton()->isEnabled(), RelationEditors); // a customer has experts
    EXPECT_FALSE(window.UsersButton()->isEnabled());
    window.MobileEdit()->setText(QStringLiteral("13900000001"));
    // The number belongs to c01, so the uniqueness check applies to edits as well. The edit stays
    // open after the refusal, and the next Save continues it.
    window.Save();
    EXPECT_EQ(BoxTexts().value(0), QStringLiteral("用户手机号码不允许重复，请重新输入！"));
    window.MobileEdit()->setText(QStringLiteral("13900000002"));
    window.NameEdit()->setText(QStringLiteral("客二改"));
    window.Save();
    EXPECT_EQ(Stored(QStringLiteral("OperName"), QStringLiteral("c02")), QStringLiteral("客二改"));
    // The department is not shown to this administrator, so saving must carry the old value
    // through unchanged.
    EXPECT_EQ(Stored(QStringLiteral("DeptID"), QStringLiteral("c02")), QStringLiteral("D001"));
    EXPECT_EQ(window.CurrentOperId(), QStringLiteral("c02"));

    ASSERT_TRUE(window.MoveTo(QStringLiteral("exp1")));
    window.EditOrCancel();
    // The two buttons follow the type of the edited user: for an expert the experts button is off
    // and the users button takes its place.
    EXPECT_FALSE(window.ExpertsButton()->isEnabled());
    EXPECT_EQ(window.UsersButton()->isEnabled(), RelationEditors); // an expert has followers
    // Where the relation editors are not built, the disabled button explains itself through its
    // tooltip.
    if (!RelationEditors)
        EXPECT_EQ(window.UsersButton()->toolTip(), NotInEditionText());
}

#if __has_include("frmExpList.h") && __has_include("frmCantCust.h")
TEST_P(UserWindowTest, RelationButtonsOpenTheEditedUsersRelations) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    ASSERT_TRUE(window.MoveTo(QStringLiteral("c02")));
    window.EditOrCancel();
    window.ExpertsButton()->click();
    // The editor is opened as a child of the user window, so findChild reaches it; null means that
    // the click opened nothing.
    auto* experts = window.findChild<TfrmExpList*>();
    ASSERT_NE(experts, nullptr);
    EXPECT_TRUE(experts->isVisible());
    experts->close();
    // Ends the edit of c02 through the cancel branch, so that another user can be made current and
    // edited.
    window.EditOrCancel();
    ASSERT_TRUE(window.MoveTo(QStringLiteral("exp1")));
    window.EditOrCancel();
    window.UsersButton()->click();
    auto* followers = window.findChild<TfrmCantCust*>();
    ASSERT_NE(followers, nullptr);
    EXPECT_TRUE(followers->isVisible());
    followers->close();
}
#endif

TEST_P(UserWindowTest, TheUserIdTakesOnlyLettersDigitsAndThePoint) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    window.show();
    window.AddOrCancel();
    // Typed one key at a time, as a keyboard (or an input method) does.
    for (const QChar c : QStringLiteral("ab#1 .x中")) {
        // Qt's key codes for ASCII letters are those of the capitals, so a becomes 0x41,
        // Qt::Key_A. A character beyond ASCII has no such code and is sent as an unknown key, with
        // the character only in the event's text.
        const int key = c.unicode() < 0x80 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(window.OperIdEdit(), &press);
    }
    // The number sign, the space and the Chinese character are dropped one by one, while what was
    // typed around them stays.
    EXPECT_EQ(window.OperIdEdit()->text(), QStringLiteral("ab1.x"));
    // The filter must let editing keys through, although they carry no letter, digit or point.
    QTest::keyClick(window.OperIdEdit(), Qt::Key_Backspace);
    EXPECT_EQ(window.OperIdEdit()->text(), QStringLiteral("ab1."));
}

TEST_P(UserWindowTest, CustomerAccountWithoutACustomerRowIsPaleYellow) {
    // Gives c01 a customer row under his own account, while c02 stays without one.
    AddCustomer({QStringLiteral("OperID"), QStringLiteral("BOperID"), QStringLiteral("CustName")},
                {QStringLiteral("c01"), QStringLiteral("exp1"), QStringLiteral("客户一")});
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    TOperatorListModel* model = window.Model();
    // An unpainted row returns an invalid QVariant, so isValid separates "no colour" from any
    // colour set.
    const auto background = [&](const QString& id) {
        return model->index(model->RowOf(id), 0).data(Qt::BackgroundRole);
    };
    EXPECT_FALSE(background(QStringLiteral("c01")).isValid());
    EXPECT_EQ(background(QStringLiteral("c02")).value<QColor>(), QColor(0xFF, 0xFF, 0x9B));
    // exp1 has no customer row under his account either, but he is not a customer, so the mark
    // does not apply to him.
    EXPECT_FALSE(background(QStringLiteral("exp1")).isValid());
}

TEST_P(UserWindowTest, DeletingAnOwnerIsRefusedAndOtherwiseTakesHisRelations) {
    // Makes exp1 the owner of a customer through BOperID, which is what blocks his deletion.
    AddCustomer({QStringLiteral("BOperID"), QStringLiteral("CustName")},
                {QStringLiteral("exp1"), QStringLiteral("王五")});
    // c01 follows two experts and cta1 follows one, so deleting c01 has to remove two rows and
    // leave one.
    for (const auto& [expert, follower] :
         QList<QPair<QString, QString>>{{QStringLiteral("exp1"), QStringLiteral("c01")},
                                        {QStringLiteral("exp1"), QStringLiteral("cta1")},
                                        {QStringLiteral("exp9"), QStringLiteral("c01")}})
        ASSERT_TRUE(
            FDb->Exec(QStringLiteral("INSERT INTO t_userrel (expertid, custid) VALUES (?, ?)"),
                      {expert, follower}));
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    ASSERT_TRUE(window.MoveTo(QStringLiteral("exp1")));
    window.DeleteCurrent();
    // The confirmation comes first and the check for owned customers only after it was accepted,
    // so the refusal is the second box.
    EXPECT_EQ(FBoxes.value(0).Text, QStringLiteral("您正在删除一条记录!"));
    EXPECT_EQ(FBoxes.value(0).Title, QStringLiteral("删除"));
    EXPECT_EQ(BoxTexts().value(1),
              QStringLiteral("该用户名下还有客户，请先更换客户所属人员后再删除！"));
    EXPECT_TRUE(ListedIds().contains(QStringLiteral("exp1")));

    ASSERT_TRUE(window.MoveTo(QStringLiteral("c01")));
    window.DeleteCurrent();
    EXPECT_FALSE(ListedIds().contains(QStringLiteral("c01")));
    // Both relations of c01 are gone, the one with exp9 included, while that of cta1 with the same
    // expert exp1 remains.
    EXPECT_EQ(Column(QStringLiteral("SELECT expertid || '>' || custid FROM t_userrel"), {}),
              QStringList{QStringLiteral("exp1>cta1")});

    // Declines the confirmation that the fixture's prepared answer accepted until now; the user
    // must then stay.
    FAnswer = QMessageBox::No;
    ASSERT_TRUE(window.MoveTo(QStringLiteral("c02")));
    window.DeleteCurrent();
    EXPECT_TRUE(ListedIds().contains(QStringLiteral("c02")));
}

TEST_P(UserWindowTest, ResetPasswordStoresTheConfiguredPasswordHashed) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"), QStringLiteral("Reset-77"));
    ASSERT_TRUE(window.MoveTo(QStringLiteral("c02")));
    window.ResetPassword();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral(
                              "密码已被初始化为 Reset-77，请重新登录后修改为新的密码！")});
    const QString stored = Stored(QStringLiteral("password"), QStringLiteral("c02"));
    // The stored text is a hash, so it is checked with Verify and cannot be compared with the
    // password itself.
    EXPECT_TRUE(TPasswordHash::Verify(stored, QStringLiteral("Reset-77")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Reset-77")));

    FBoxes.clear();
    // Opened without a reset password, the window falls back to its built-in one. This call also
    // destroys the window that the earlier reference names.
    TfrmOperator& plain = Open(3, QStringLiteral("D001"));
    ASSERT_TRUE(plain.MoveTo(QStringLiteral("c02")));
    plain.ResetPassword();
    EXPECT_EQ(BoxTexts(),
              QStringList{QStringLiteral("密码已被初始化为 4629，请重新登录后修改为新的密码！")});
    EXPECT_TRUE(TPasswordHash::Verify(Stored(QStringLiteral("password"), QStringLiteral("c02")),
                                      QStringLiteral("4629")));
}

TEST_P(UserWindowTest, LoginRestrictionAndTeacherMarkFromTheContextMenu) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    QStringList captions;
    for (QAction* action : window.MenuActions())
        captions << action->text();
    // The order matters beyond the looks: the tests trigger these entries by position, with 2 and
    // 3 for the login restriction, 4 and 5 for the SMS windows, 6 and 7 for the teacher mark.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("重置密码"), QStringLiteral("删除"),
                                     QStringLiteral("限制登录"), QStringLiteral("解除限制"),
                                     QStringLiteral("短信充值"), QStringLiteral("充值记录"),
                                     QStringLiteral("设为IB老师"), QStringLiteral("取消IB老师")}));
    ASSERT_TRUE(window.MoveTo(QStringLiteral("cta1")));
    window.MenuActions()[2]->trigger();
    EXPECT_EQ(Stored(QStringLiteral("UseFlag"), QStringLiteral("cta1")), QStringLiteral("0"));
    EXPECT_EQ(BoxTexts().last(), QStringLiteral("该账户已被限制登录！"));
    // The change of the flag must not move the selection, or the next menu entry would act on
    // another user.
    EXPECT_EQ(window.CurrentOperId(), QStringLiteral("cta1"));
    // The position comes from the query's column list, so the check survives a change of the
    // column order. The grid shows a word for the stored 0.
    const int useFlag = TOperatorQuery::Columns().indexOf(QStringLiteral("UseFlag"));
    EXPECT_EQ(window.Model()->index(window.Model()->RowOf(QStringLiteral("cta1")), useFlag).data(),
              QStringLiteral("否"));
    window.MenuActions()[3]->trigger();
    EXPECT_EQ(Stored(QStringLiteral("UseFlag"), QStringLiteral("cta1")), QStringLiteral("1"));
    EXPECT_EQ(BoxTexts().last(), QStringLiteral("该账户登录限制已被解除！"));
    // Taken before the two teacher entries run, so that an unchanged count shows they added no
    // box.
    const qsizetype boxes = FBoxes.size();
    window.MenuActions()[6]->trigger();
    EXPECT_EQ(Stored(QStringLiteral("IBTeach"), QStringLiteral("cta1")), QStringLiteral("1"));
    window.MenuActions()[7]->trigger();
    EXPECT_EQ(Stored(QStringLiteral("IBTeach"), QStringLiteral("cta1")), QStringLiteral("0"));
    EXPECT_EQ(FBoxes.size(), boxes); // no message for the teacher mark
}

TEST_P(UserWindowTest, PermissionEditorForAUserOffersOnlyHisDepartmentsModules) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    // Of these modules, 21 belongs to D001, 8 does not, and 0 has no entry of its own in the
    // editor.
    ASSERT_TRUE(FDb->Exec(
        QStringLiteral("UPDATE t_operator SET EnumModule = '0,21,8' WHERE OperID = 'c02'")));
    // The row was changed behind the window's back, so it is read again before the edit starts.
    window.Refresh();
    ASSERT_TRUE(window.MoveTo(QStringLiteral("c02")));
    window.EditOrCancel();
    window.EditModules();
    auto* editor = window.findChild<TfrmOption*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("权限设置"));
    QStringList offered;
    QStringList checked;
    for (int row = 0; row < editor->List()->count(); ++row) {
        const QListWidgetItem* item = editor->List()->item(row);
        offered << item->text();
        if (item->checkState() == Qt::Checked)
            checked << item->text();
    }
    // From the department's 0,1,21,23 the editor offers 1, 21 and 23. The user's module 8 does not
    // appear, because the department lacks it.
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("用户管理  (1)"), QStringLiteral("客户管理  (21)"),
                           QStringLiteral("专家管理  (23)")}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("客户管理  (21)")});
    editor->CheckAll(false);
    editor->Save();
    // With everything unchecked, 0 remains, since it is always part of the result here though the
    // user cannot tick it. The result waits in the user window, and the database changes only with
    // that window's own Save.
    EXPECT_EQ(window.EditedModules(), QStringLiteral("0"));
    window.Save();
    EXPECT_EQ(Stored(QStringLiteral("EnumModule"), QStringLiteral("c02")), QStringLiteral("0"));
}

TEST_P(UserWindowTest, PermissionEditorForADepartmentOffersEveryCodedMenuEntry) {
    TfrmOption editor(Context(QStringLiteral("root"), 99, QString()));
    editor.EditForDepartment(QStringLiteral("0,9,90"));
    QList<int> codes;
    // Separators and entries with code 0 cannot be granted, so they are left out of the expected
    // count.
    for (const TCommandItem& item : MenuCommands())
        if (!item.IsSeparator() && item.Code != 0)
            codes << item.Code;
    ASSERT_EQ(editor.List()->count(), codes.size());
    // The codes come back in the order of the list, not in that of the input: 0,9,90 goes in and
    // 0,90,9 comes out.
    EXPECT_EQ(editor.CheckedModules(), QStringLiteral("0,90,9"));
    editor.CheckAll(true);
    EXPECT_TRUE(editor.CheckedModules().startsWith(QStringLiteral("0,90,1,9,91,2,")));
    editor.close();
}

TEST_P(UserWindowTest, PasswordChangeAsksForTheCurrentPasswordFirst) {
    ASSERT_TRUE(FDb->Exec(QStringLiteral("UPDATE t_operator SET password = ? WHERE OperID = 'c01'"),
                          {TPasswordHash::Make(QStringLiteral("old-pw"), 1000)}));
    TfrmPwdModify dialog(Context(QStringLiteral("c01"), 1, QStringLiteral("D001")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("朗川   修改密码"));
    struct Case {
        QString Current, New, Confirm, Box;
    };
    // Each case must end in exactly one box. The first has two faults, a blank new password and a
    // repeat that differs, and the blank one is reported. In the last, an empty current password
    // counts as a wrong one.
    const QList<Case> refused = {
        {QStringLiteral("old-pw"), QStringLiteral("  "), QStringLiteral("x"),
         QStringLiteral("密码不能为空，请重新输入！")},
        {QStringLiteral("old-pw"), QStringLiteral("new-pw"), QStringLiteral("new-px"),
         QStringLiteral("您两次输入的新密码不一致，请重新输入！")},
        {QStringLiteral("wrong"), QStringLiteral("new-pw"), QStringLiteral("new-pw"),
         QStringLiteral("当前密码不正确，请重新输入！")},
        {QString(), QStringLiteral("new-pw"), QStringLiteral("new-pw"),
         QStringLiteral("当前密码不正确，请重新输入！")},
    };
    for (const Case& c : refused) {
        FBoxes.clear();
        dialog.Current()->setText(c.Current);
        dialog.NewPassword()->setText(c.New);
        dialog.Confirm()->setText(c.Confirm);
        dialog.Modify();
        ASSERT_EQ(FBoxes.size(), 1);
        EXPECT_EQ(FBoxes[0].Text, c.Box);
        EXPECT_EQ(FBoxes[0].Title, QStringLiteral("错误"));
        EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Warning);
        // Checked after every refusal, so no rejected attempt can have replaced the password
        // before complaining.
        EXPECT_TRUE(TPasswordHash::Verify(Stored(QStringLiteral("password"), QStringLiteral("c01")),
                                          QStringLiteral("old-pw")));
    }
    FBoxes.clear();
    dialog.Current()->setText(QStringLiteral("old-pw"));
    // Surrounding spaces are dropped before the comparison: the padded entry agrees with the plain
    // repeat, and the stored hash matches the text without spaces.
    dialog.NewPassword()->setText(QStringLiteral(" new-pw "));
    dialog.Confirm()->setText(QStringLiteral("new-pw"));
    dialog.Modify();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("密码修改成功！")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QString stored = Stored(QStringLiteral("password"), QStringLiteral("c01"));
    EXPECT_TRUE(TPasswordHash::IsHash(stored));
    EXPECT_TRUE(TPasswordHash::Verify(stored, QStringLiteral("new-pw")));
}

TEST_P(UserWindowTest, TitleClickSortsUpThenDownWithOneArrow) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    QStringList titles;
    // The first 14 columns, 0 to 13, are the ones with a title for the user; those from 14 on must
    // be hidden in the grid.
    for (int c = 0; c < 14; ++c)
        titles << window.Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("用户账号"), QStringLiteral("用户昵称"),
                                   QStringLiteral("注册时间"), QStringLiteral("登录标志"),
                                   QStringLiteral("IB老师"), QStringLiteral("短信余额"),
                                   QStringLiteral("登录次数"), QStringLiteral("登录时间"),
                                   QStringLiteral("性别"), QStringLiteral("手机号码"),
                                   QStringLiteral("所属上级"), QStringLiteral("用户类别"),
                                   QStringLiteral("单位名称"), QStringLiteral("备注")}));
    for (int c = 14; c < window.Model()->columnCount(); ++c)
        EXPECT_TRUE(window.Grid()->isColumnHidden(c)) << c;
    // Keeps the model's row order, unlike ListedIds, because the order is what this test is about.
    // The first two rows are enough to tell the directions apart.
    const auto firstIds = [&] {
        QStringList ids;
        for (int row = 0; row < 2; ++row)
            ids << window.Model()->Text(row, QStringLiteral("OperID"));
        return ids;
    };
    // Emitting the header's signal stands in for a mouse click on the title, so the window need
    // not be shown.
    emit window.Grid()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(firstIds(), (QStringList{QStringLiteral("adm1"), QStringLiteral("c01")}));
    EXPECT_EQ(window.Model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("\u2191用户账号"));
    emit window.Grid()->horizontalHeader()->sectionClicked(0);
    // A second click on the same title reverses the order: the list that began with adm1 and c01
    // now begins with its last two IDs.
    EXPECT_EQ(firstIds(), (QStringList{QStringLiteral("exp1"), QStringLiteral("cta1")}));
    EXPECT_EQ(window.Model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("\u2193用户账号"));
    emit window.Grid()->horizontalHeader()->sectionClicked(1);
    // Sorting by another column has to take the arrow off the first title, so that only one title
    // carries it.
    EXPECT_EQ(window.Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("用户账号"));
}

TEST_P(UserWindowTest, TopUpEntriesOpenTheSmsWindowsOfTheCurrentUser) {
    TfrmOperator& window = Open(3, QStringLiteral("D001"));
    // The SMS entries work on the current user, so one has to be chosen before they are triggered.
    ASSERT_TRUE(window.MoveTo(QStringLiteral("c02")));
    window.MenuActions()[4]->trigger();
    auto* topUp = window.findChild<TfrmOperatorSms*>();
    ASSERT_NE(topUp, nullptr);
    EXPECT_TRUE(topUp->isVisible());
    EXPECT_EQ(topUp->windowTitle(), QStringLiteral("用户短信充值"));
    topUp->close();
    window.MenuActions()[5]->trigger();
    auto* log = window.findChild<TfrmSmsChargeLog*>();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->windowTitle(), QStringLiteral("短信充值记录"));
    log->close();
}

CRM_DIALOG_ENGINES(UserWindowTest);

} // namespace
