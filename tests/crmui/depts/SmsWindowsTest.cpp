/*
 * Checks that SMS top-ups for departments and users keep the balances right when they are added,
 * changed, deleted or refused, and that the charge log shows the right rows. A department's
 * balance is the quota for its users: the sum handed out may reach it but not pass it. The tests
 * start from D001 with 1000, of which 900 went to c01, D002 with 500 and D003 with nothing.
 * Admin() works within D001 and cannot change saved top-ups, while Super() can.
 */
#include "DeptFixture.h"
#include "frmDeptSms.h"
#include "frmOperatorSms.h"
#include "frmSmsChargeLog.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTableView>

class SmsWindowsTest : public TDeptFixture {};

TEST_P(SmsWindowsTest, DepartmentTopUpsAddEditAndDeleteMoveTheBalance) {
    // D003 begins with no balance, so each figure below comes from this test's own steps.
    TfrmDeptSms form(Super(), QStringLiteral("D003"));
    // The spy is attached before the first click so that the count at the end covers the whole
    // run, including the refused saves.
    QSignalSpy changed(&form, &TSmsTopUpForm::BalanceChanged);
    EXPECT_FALSE(Field<QPushButton>(&form, "btnSave")->isEnabled());
    EXPECT_FALSE(Field<QLineEdit>(&form, "edAmount")->isEnabled());

    Click(&form, "btnAdd");
    EXPECT_EQ(Field<QPushButton>(&form, "btnAdd")->text(), QStringLiteral("取消"));
    Click(&form, "btnSave");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("请输入充值数量！")});
    // The field takes digits only: a sign, letters and an eighth digit stay out.
    Type(&form, "edAmount", QStringLiteral("-3x00"));
    EXPECT_EQ(Field<QLineEdit>(&form, "edAmount")->text(), QStringLiteral("300"));
    // The field keeps the first seven digits, giving 1234567. That is still above the limit of
    // 1000000, so the length alone does not enforce the range and the save has to check it.
    Type(&form, "edAmount", QStringLiteral("123456789"));
    EXPECT_EQ(Field<QLineEdit>(&form, "edAmount")->text(), QStringLiteral("1234567"));
    FBoxes.clear();
    Click(&form, "btnSave");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("充值数量必须是1到1000000之间的整数！")});
    // Zero passes the digit filter but lies under the lower bound of 1, so it must be refused on
    // saving as well.
    Type(&form, "edAmount", QStringLiteral("0"));
    FBoxes.clear();
    Click(&form, "btnSave");
    EXPECT_EQ(BoxTexts().size(), 1);
    // None of the refused saves may have touched the balance.
    EXPECT_EQ(DeptBalance(QStringLiteral("D003")), 0);

    Type(&form, "edAmount", QStringLiteral("300"));
    Type(&form, "edRemark", QStringLiteral("购买"));
    Click(&form, "btnSave");
    EXPECT_FALSE(form.IsEditing());
    EXPECT_EQ(DeptBalance(QStringLiteral("D003")), 300);
    ASSERT_EQ(form.Model()->rowCount(), 1);
    EXPECT_EQ(form.Model()->item(0, 1)->text(), QStringLiteral("D003"));
    EXPECT_EQ(form.Model()->item(0, 3)->text(), QStringLiteral("购买"));

    // An edit replaces the old amount instead of adding to it: 300 becomes 120, so the balance
    // drops by 180 and does not rise to 420.
    Click(&form, "btnEdit");
    Type(&form, "edAmount", QStringLiteral("120"));
    Click(&form, "btnSave");
    EXPECT_EQ(DeptBalance(QStringLiteral("D003")), 120);
    EXPECT_EQ(form.Model()->item(0, 2)->text(), QStringLiteral("120"));

    FAnswer = QMessageBox::Yes;
    Click(&form, "btnDelete");
    EXPECT_EQ(DeptBalance(QStringLiteral("D003")), 0);
    EXPECT_EQ(form.Model()->rowCount(), 0);
    // One signal each for the add, the edit and the delete; the three refused saves sent none.
    EXPECT_EQ(changed.count(), 3);
}

TEST_P(SmsWindowsTest, DepartmentAdministratorHandsOutWithinTheQuotaAndCannotChangeSaved) {
    // D001 has 1000 - 900 = 100 left to hand out, which makes 101 the smallest amount refused and
    // 100 the largest accepted.
    TfrmOperatorSms form(Admin(), QStringLiteral("c02"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("用户短信充值"));
    EXPECT_EQ(Field<QLabel>(&form, "lblSmsBalance")->text(), QStringLiteral("1000"));
    EXPECT_EQ(Field<QLabel>(&form, "lblSmsHandedOut")->text(), QStringLiteral("900"));

    Click(&form, "btnAdd");
    Type(&form, "edAmount", QStringLiteral("101"));
    Click(&form, "btnSave");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("可用余额不足，请尽快充值！")});
    // The entry stays open after a refusal, so the next amount is typed without clicking add
    // again.
    EXPECT_TRUE(form.IsEditing());
    EXPECT_EQ(UserBalance(QStringLiteral("c02")), 0);

    Type(&form, "edAmount", QStringLiteral("100"));
    Click(&form, "btnSave");
    EXPECT_EQ(UserBalance(QStringLiteral("c02")), 100);
    EXPECT_EQ(Field<QLabel>(&form, "lblSmsHandedOut")->text(), QStringLiteral("1000"));
    ASSERT_EQ(form.Model()->rowCount(), 1);
    EXPECT_EQ(form.Model()->item(0, 1)->text(), QStringLiteral("c02"));
    EXPECT_FALSE(Field<QPushButton>(&form, "btnEdit")->isEnabled());
    EXPECT_FALSE(Field<QPushButton>(&form, "btnDelete")->isEnabled());
    // Calls the method directly, past the disabled button: the form itself must refuse, and c02
    // keeps its 100.
    form.DeleteCurrent();
    EXPECT_EQ(UserBalance(QStringLiteral("c02")), 100);
}

TEST_P(SmsWindowsTest, SuperAdministratorUsesTheTargetsDepartmentAndMayEditAndDelete) {
    TfrmOperatorSms form(Super(), QStringLiteral("c01"));
    // The super administrator's quota comes from the department of the user being topped up, here
    // c01 in D001.
    EXPECT_EQ(form.QuotaDept(), QStringLiteral("D001"));
    EXPECT_EQ(Field<QLabel>(&form, "lblSmsBalance")->text(), QStringLiteral("1000"));
    ASSERT_EQ(form.Model()->rowCount(), 1);
    EXPECT_TRUE(Field<QPushButton>(&form, "btnEdit")->isEnabled());

    // The edited top-up counts once: 900 may rise to 1,000 but not to 1,001.
    Click(&form, "btnEdit");
    Type(&form, "edAmount", QStringLiteral("1001"));
    Click(&form, "btnSave");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("可用余额不足，请尽快充值！")});
    // 850 replaces the 900 saved before, so c01's balance and the handed-out total both fall by
    // 50.
    Type(&form, "edAmount", QStringLiteral("850"));
    Click(&form, "btnSave");
    EXPECT_EQ(UserBalance(QStringLiteral("c01")), 850);
    EXPECT_EQ(Field<QLabel>(&form, "lblSmsHandedOut")->text(), QStringLiteral("850"));

    FAnswer = QMessageBox::Yes;
    // This was the only top-up counted against D001, so the handed-out total returns to 0.
    Click(&form, "btnDelete");
    EXPECT_EQ(UserBalance(QStringLiteral("c01")), 0);
    EXPECT_EQ(Field<QLabel>(&form, "lblSmsHandedOut")->text(), QStringLiteral("0"));

    // c09 belongs to D002, so the quota is now 500, and using it up exactly is allowed.
    TfrmOperatorSms other(Super(), QStringLiteral("c09"));
    EXPECT_EQ(Field<QLabel>(&other, "lblSmsBalance")->text(), QStringLiteral("500"));
    other.StartAdd();
    Type(&other, "edAmount", QStringLiteral("500"));
    Click(&other, "btnSave");
    EXPECT_EQ(UserBalance(QStringLiteral("c09")), 500);
}

TEST_P(SmsWindowsTest, ChargeLogShowsTheDepartmentsTopUpsOrEveryOneForTheSuperAdministrator) {
    // The rows are inserted before the windows are built, as nothing below asks a window to
    // reload. c09 is in D002 and c02 in D001, so only the second row belongs in the
    // administrator's log.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO T_SmsManage_Operator (IDate, IOperID, INums) "
                                         "VALUES ('2026-02-01 09:00:00', 'c09', 40)")));
    ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO T_SmsManage_Operator (IDate, IOperID, INums) "
                                         "VALUES ('2026-02-02 09:00:00', 'c02', 60)")));
    TfrmSmsChargeLog own(Admin());
    EXPECT_EQ(own.windowTitle(), QStringLiteral("短信充值记录"));
    // The newest top-up comes first. The c09 row lies between these two in time and is left out
    // for the administrator, but appears in the middle for the super administrator.
    EXPECT_EQ(ColumnTexts(own.Model(), 1), (QStringList{"c02", "c01"}));
    EXPECT_EQ(ColumnTexts(own.Model(), 0).first(), QStringLiteral("2026-02-02 09:00:00"));
    TfrmSmsChargeLog all(Super());
    EXPECT_EQ(ColumnTexts(all.Model(), 1), (QStringList{"c02", "c09", "c01"}));
    EXPECT_EQ(own.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

CRM_DIALOG_ENGINES(SmsWindowsTest);
