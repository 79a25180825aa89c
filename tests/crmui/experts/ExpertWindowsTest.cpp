/*
 * Drives the expert windows against a seeded database, run through TEST_P, and checks both what a
 * window shows and what it leaves in the tables. A test seeds rows first and then builds a window,
 * because the window's content is compared straight after construction. Input goes through named
 * child widgets, header signals or actions. Results are read back from widgets, from the recorded
 * message boxes in FBoxes, or from t_expert and t_userrel. FBoxes is shared within a test, so it
 * is cleared between steps that expect different boxes.
 */
#include "ExpertFixture.h"
#include "frmCantCust.h"
#include "frmExpAdd.h"
#include "frmExpInfo.h"
#include "frmExpList.h"
#include "frmExpert.h"
#include "frmExpertSms.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

class ExpertWindowsTest : public TExpertFixture {
protected:
    // Keeps the grid's row order, so comparing the result also checks sorting. Every row must have
    // an item in column 0, since the pointer is used directly.
    static QStringList Column0(QTableWidget* grid) {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts << grid->item(r, 0)->text();
        return texts;
    }
    static QString Count(QWidget* form) {
        return form->findChild<QLabel*>(QStringLiteral("lblCount"))->text();
    }
    // Adds " ✓" only for a fully checked entry, so one comparison covers text, order and tick: a
    // ticked exp1 ends in "】 ✓", an unticked one in "】".
    static QStringList Texts(QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked
                                                  ? QStringLiteral(" ✓")
                                                  : QString());
        return texts;
    }
    // Finds an entry by its ID inside full-width brackets, so "exp1" cannot match an entry for
    // "exp10". Without a match the test is marked failed and null comes back.
    static QListWidgetItem* Entry(QListWidget* list, const QString& id) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().contains(QStringLiteral("（") + id + QStringLiteral("）")))
                return list->item(i);
        ADD_FAILURE() << "no entry " << id.toStdString();
        return nullptr;
    }
    // Sends a mouse click rather than calling a slot, so a disabled button would not react. The
    // ASSERT leaves only this helper; the calling test goes on after a missing button.
    static void Click(QWidget* form, const char* name) {
        auto* button = form->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Writes the relation straight to the table, bypassing the dialogs, so a test can start from a
    // known GetSms of 0 or 1.
    void Relate(const QString& expert, const QString& follower, int sms) {
        ASSERT_TRUE(FDb->Exec(
            QStringLiteral("INSERT INTO t_userrel (expertid, custid, GetSms) VALUES (?, ?, ?)"),
            {expert, follower, sms}));
    }
    // Gives each relation as "expert>follower:GetSms", for example "exp1>c01:1". The sort makes
    // the result independent of the order in which rows were written.
    QStringList RelationRows() {
        return Column(QStringLiteral("SELECT expertid || '>' || custid || ':' || "
                                     "CAST(GetSms AS VARCHAR(4)) FROM t_userrel "
                                     "ORDER BY expertid, custid"),
                      {});
    }
};

TEST_P(ExpertWindowsTest,
       TheDepartmentAdministratorSeesHisDepartmentAndTheSuperAdministratorChooses) {
    // One expert in each department, so a missing department restriction would show up as a second
    // row.
    AddExpert(QStringLiteral("exp1"), QStringLiteral("D001"));
    AddExpert(QStringLiteral("exp9"), QStringLiteral("D002"));
    ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName) VALUES "
                                         "('D001', '一部'), ('D002', '二部')")));

    TfrmExpert admin(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")), Place(21));
    EXPECT_EQ(admin.windowTitle(), QStringLiteral("朗川 专家管理"));
    EXPECT_EQ(Column0(admin.Grid()), QStringList{QStringLiteral("专家一")});
    EXPECT_EQ(Count(&admin), QStringLiteral("1"));
    // isHidden reads the widget's own hide flag, so it tells the two roles apart even though the
    // window is not on screen; isVisible would be false for both.
    EXPECT_TRUE(admin.findChild<QComboBox*>(QStringLiteral("cbDept"))->isHidden());

    TfrmExpert super(Context(QStringLiteral("root"), 99, QStringLiteral("D001")), Place(21));
    EXPECT_EQ(Column0(super.Grid()),
              (QStringList{QStringLiteral("专家一"), QStringLiteral("专家九")}));
    EXPECT_EQ(Count(&super), QStringLiteral("2"));
    auto* dept = super.findChild<QComboBox*>(QStringLiteral("cbDept"));
    EXPECT_FALSE(dept->isHidden());
    // findData looks the department up by its ID, not by the name shown. The grid is compared only
    // after the search button has been clicked.
    dept->setCurrentIndex(dept->findData(QStringLiteral("D002")));
    Click(&super, "btnSearch");
    EXPECT_EQ(Column0(super.Grid()), QStringList{QStringLiteral("专家九")});
    EXPECT_EQ(Count(&super), QStringLiteral("1"));

    // Nickname prefix.
    dept->setCurrentIndex(0);
    // With the department back on its first entry both experts qualify again, so only the nickname
    // filter can drop 专家九.
    super.findChild<QLineEdit*>(QStringLiteral("edNick"))->setText(QStringLiteral("专家一"));
    Click(&super, "btnSearch");
    EXPECT_EQ(Column0(super.Grid()), QStringList{QStringLiteral("专家一")});

    // A click on a title sorts by it; the title carries the arrow.
    super.findChild<QLineEdit*>(QStringLiteral("edNick"))->clear();
    Click(&super, "btnSearch");
    // The header signal is emitted directly, with 1 as the column. The ascending order equals the
    // unsorted one seen earlier, so the arrow and the reversed order after the second click are
    // what prove the sort.
    emit super.Grid()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Column0(super.Grid()),
              (QStringList{QStringLiteral("专家一"), QStringLiteral("专家九")}));
    EXPECT_EQ(super.Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("↑专家姓名"));
    emit super.Grid()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Column0(super.Grid()),
              (QStringList{QStringLiteral("专家九"), QStringLiteral("专家一")}));
    EXPECT_EQ(super.Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("↓专家姓名"));
    EXPECT_EQ(super.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("专家昵称"));
}

TEST_P(ExpertWindowsTest, ANewExpertNeedsANameAndIsSavedWithTheChosenAccount) {
    const auto ctx = Context(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    TfrmExpert window(ctx, Place(21));
    TfrmExpAdd dialog(ctx, Place(21), &window);
    // The spy has to be connected before the first click, or an early Saved would go unnoticed.
    QSignalSpy saved(&dialog, &TfrmExpAdd::Saved);
    dialog.OpenNew();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("专家信息"));
    EXPECT_TRUE(dialog.PhotoButton()->isHidden());
    auto* cta = dialog.findChild<QComboBox*>(QStringLiteral("operid"));
    // The first entry carries an empty ID, so index 1 is the first real account; the selection
    // further down relies on that.
    QStringList ids;
    for (int i = 0; i < cta->count(); ++i)
        ids << cta->itemData(i).toString();
    // Experts of the department without a profile (exp9 is of D002).
    EXPECT_EQ(ids, (QStringList{QString(), QStringLiteral("exp1")}));

    // With no name the check comes before the confirmation: one box appears, not two, and the
    // dialog stays usable for the next attempt.
    Click(&dialog, "okButton");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("姓名必须填写！")});
    EXPECT_TRUE(saved.isEmpty());

    FBoxes.clear();
    cta->setCurrentIndex(1);
    // The quotes in the name must reach the table unchanged, which would fail if the name were
    // pasted into the SQL text.
    dialog.findChild<QLineEdit*>(QStringLiteral("ExpName"))->setText(QStringLiteral("王 'x'"));
    // Index 2 is stored as 1, as the row below shows, so the column holds the entry's code and not
    // its position. Sex is not touched here and is stored as 1.
    dialog.findChild<QComboBox*>(QStringLiteral("TradeMethod"))->setCurrentIndex(2);
    Click(&dialog, "okButton");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("确认保存？")});
    // Must be fatal, because the next line reads the first signal's first argument, the No of the
    // saved profile.
    ASSERT_EQ(saved.size(), 1);
    const qint64 no = saved[0][0].toLongLong();
    EXPECT_EQ(Column(QStringLiteral("SELECT operid || '|' || DeptID || '|' || ExpName || '|' || "
                                    "CAST(TradeMethod AS VARCHAR(4)) || '|' || "
                                    "CAST(Sex AS VARCHAR(4)) FROM t_expert WHERE No = ?"),
                     {no}),
              QStringList{QStringLiteral("exp1|D001|王 'x'|1|1")});

    // Its own account stays offered when the expert is edited again.
    TfrmExpAdd again(ctx, Place(21));
    // exp1 now has a profile, so the rule for new experts alone would drop the account and editing
    // would lose it. The photo button, hidden for a new expert, shows once there is a stored one.
    again.OpenExisting(no);
    EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("operid"))->currentData().toString(),
              QStringLiteral("exp1"));
    EXPECT_FALSE(again.PhotoButton()->isHidden());
}

TEST_P(ExpertWindowsTest, ASuperAdministratorChoosesTheDepartmentAndItsAccounts) {
    ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName) VALUES "
                                         "('D001', '一部'), ('D002', '二部')")));
    TfrmExpAdd dialog(Context(QStringLiteral("root"), 99, QStringLiteral("D001")), Place(21));
    QSignalSpy saved(&dialog, &TfrmExpAdd::Saved);
    dialog.OpenNew();
    auto* dept = dialog.findChild<QComboBox*>(QStringLiteral("DeptID"));
    auto* cta = dialog.findChild<QComboBox*>(QStringLiteral("operid"));
    EXPECT_FALSE(dept->isHidden());
    // The box starts on the signed-in user's own department, and the accounts offered match it.
    EXPECT_EQ(dept->currentData().toString(), QStringLiteral("D001"));
    EXPECT_GE(cta->findData(QStringLiteral("exp1")), 0);
    dept->setCurrentIndex(dept->findData(QStringLiteral("D002")));
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to have the accounts reloaded.
    emit dept->activated(dept->currentIndex());
    EXPECT_LT(cta->findData(QStringLiteral("exp1")), 0);
    cta->setCurrentIndex(cta->findData(QStringLiteral("exp9")));
    // A missing exp9 would give -1 and the empty entry is 0, so only a positive index means a real
    // account was chosen.
    ASSERT_GT(cta->currentIndex(), 0);
    dialog.findChild<QLineEdit*>(QStringLiteral("ExpName"))->setText(QStringLiteral("九"));
    Click(&dialog, "okButton");
    ASSERT_EQ(saved.size(), 1);
    // Reads the whole table without a condition, so it also shows that exactly one profile was
    // written.
    EXPECT_EQ(Column(QStringLiteral("SELECT operid || '|' || DeptID FROM t_expert"), {}),
              QStringList{QStringLiteral("exp9|D002")});
}

TEST_P(ExpertWindowsTest, TheProfileShowsTheCardOnlyWhenThereIsOne) {
    const qint64 no = AddExpert(QStringLiteral("exp1"), QStringLiteral("D001"));
    const auto ctx = Context(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    TfrmExpInfo plain(ctx, Place(21), no);
    EXPECT_EQ(plain.FieldText(QStringLiteral("昵称")), QStringLiteral("专家一"));
    EXPECT_EQ(plain.FieldText(QStringLiteral("性别")), QStringLiteral("男"));
    EXPECT_TRUE(plain.CardLabel()->isHidden());
    ASSERT_TRUE(
        FDb->Exec(QStringLiteral("UPDATE t_expert SET ExpCard = '<b>A1</b>' WHERE No = ?"), {no}));
    // The card number was stored after the first window had been built, so a second window is
    // needed to load it.
    TfrmExpInfo carded(ctx, Place(21), no);
    EXPECT_FALSE(carded.CardLabel()->isHidden());
    EXPECT_EQ(carded.CardLabel()->text(), QStringLiteral("从业资格证号：<b>A1</b>"));
    // The label must treat the number as plain text; otherwise the tags in it would be rendered as
    // bold instead of being shown as stored.
    EXPECT_EQ(carded.CardLabel()->textFormat(), Qt::PlainText);
}

TEST_P(ExpertWindowsTest, SavingAFollowersExpertsKeepsTheSubscriptionsThatStay) {
    // The second expert must exist before the dialog is built, so that one relation can be removed
    // while the other stays.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, DeptID) "
                                         "VALUES ('exp2', '专家二', 2, 'D001')")));
    Relate(QStringLiteral("exp1"), QStringLiteral("c01"), 1);
    Relate(QStringLiteral("exp2"), QStringLiteral("c01"), 1);
    TfrmExpList list(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                     QStringLiteral("c01"));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("专家列表"));
    EXPECT_EQ(Texts(list.List()),
              (QStringList{QStringLiteral("专家一（exp1）【已经订阅短信指令】 ✓"),
                           QStringLiteral("专家二（exp2）【已经订阅短信指令】 ✓")}));
    Entry(list.List(), QStringLiteral("exp2"))->setCheckState(Qt::Unchecked);
    QSignalSpy saved(&list, &TExpertRelationDialog::Saved);
    Click(&list, "btnSave");
    EXPECT_EQ(saved.size(), 1);
    // Saving removes the unticked relation and leaves the other with its GetSms of 1. Deleting all
    // rows and inserting the ticked ones anew would reset it to 0.
    EXPECT_EQ(RelationRows(), QStringList{QStringLiteral("exp1>c01:1")});
    EXPECT_EQ(list.result(), QDialog::Accepted);

    // "全选" and save: the new relation comes without SMS, the kept one keeps it.
    TfrmExpList again(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                      QStringLiteral("c01"));
    // exp2 had GetSms 1 before it was removed, yet it comes back with 0: a subscription does not
    // outlive its relation.
    Click(&again, "btnAll");
    Click(&again, "btnSave");
    EXPECT_EQ(RelationRows(),
              (QStringList{QStringLiteral("exp1>c01:1"), QStringLiteral("exp2>c01:0")}));
}

TEST_P(ExpertWindowsTest, SubscribingNeedsAStoredRelation) {
    ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, DeptID) "
                                         "VALUES ('exp2', '专家二', 2, 'D001')")));
    // A relation without SMS for exp1 and none for exp2 give the two cases compared below:
    // subscribing works for the first and is refused for the second.
    Relate(QStringLiteral("exp1"), QStringLiteral("cta1"), 0);
    TfrmExpList list(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                     QStringLiteral("cta1"));
    // Without a selected expert nothing happens.
    list.Subscribe(true);
    EXPECT_TRUE(FBoxes.isEmpty());

    list.List()->setCurrentItem(Entry(list.List(), QStringLiteral("exp2")));
    list.SubscribeAction()->trigger();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("请选择关联后再订阅短信指令！")});
    // value(0) yields a default request when no box was recorded, so a missing box fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(FBoxes.value(0).Title, QStringLiteral("提示"));
    EXPECT_EQ(FBoxes.value(0).Icon, QMessageBox::Information);
    // Ticked but not saved yet: no relation to subscribe through.
    FBoxes.clear();
    // The tick lives only in the list until saving, and subscribing goes by the stored relations,
    // so the refusal is the same as before.
    Entry(list.List(), QStringLiteral("exp2"))->setCheckState(Qt::Checked);
    list.Subscribe(true);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("请选择关联后再订阅短信指令！")});
    EXPECT_EQ(RelationRows(), QStringList{QStringLiteral("exp1>cta1:0")});

    FBoxes.clear();
    list.List()->setCurrentItem(Entry(list.List(), QStringLiteral("exp1")));
    list.SubscribeAction()->trigger();
    EXPECT_TRUE(FBoxes.isEmpty()) << BoxTexts().join(u',').toStdString();
    EXPECT_EQ(RelationRows(), QStringList{QStringLiteral("exp1>cta1:1")});
    // The entry is looked up again by ID after the change. Its text is read directly and not
    // through Texts, hence no tick mark in the expected string.
    EXPECT_EQ(Entry(list.List(), QStringLiteral("exp1"))->text(),
              QStringLiteral("专家一（exp1）【已经订阅短信指令】"));
    // The unsaved tick is still there.
    EXPECT_EQ(Entry(list.List(), QStringLiteral("exp2"))->checkState(), Qt::Checked);
    // Nothing is selected anew, so this also shows that exp1 is still the current entry after the
    // subscription changed its text.
    list.UnsubscribeAction()->trigger();
    EXPECT_EQ(RelationRows(), QStringList{QStringLiteral("exp1>cta1:0")});
}

TEST_P(ExpertWindowsTest, SavingAnExpertsFollowersKeepsTheSubscriptionsThatStay) {
    Relate(QStringLiteral("exp1"), QStringLiteral("c01"), 1);
    Relate(QStringLiteral("exp1"), QStringLiteral("cta1"), 1);
    // The same relation seen from the other side: the expert is fixed and the list holds the
    // possible followers.
    TfrmCantCust users(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                       QStringLiteral("exp1"));
    EXPECT_EQ(users.windowTitle(), QStringLiteral("关联用户"));
    // Customers and CTA-IB agents of the expert's department.
    EXPECT_EQ(Texts(users.List()),
              (QStringList{QStringLiteral("客一（c01）【已经订阅短信指令】 ✓"),
                           QStringLiteral("客二（c02）【没有订阅短信指令】"),
                           QStringLiteral("助理（cta1）【已经订阅短信指令】 ✓")}));
    // One save covers all three cases: cta1 is removed, c02 is added with GetSms 0, and c01 stays
    // with its 1.
    Entry(users.List(), QStringLiteral("cta1"))->setCheckState(Qt::Unchecked);
    Entry(users.List(), QStringLiteral("c02"))->setCheckState(Qt::Checked);
    Click(&users, "btnSave");
    EXPECT_EQ(RelationRows(),
              (QStringList{QStringLiteral("exp1>c01:1"), QStringLiteral("exp1>c02:0")}));

    // "取消" unticks everything; "退出" leaves the table alone.
    TfrmCantCust again(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                       QStringLiteral("exp1"));
    Click(&again, "btnNone");
    // With nothing ticked, a save would remove both relations, so the unchanged rows after leaving
    // show that exit does not save.
    EXPECT_TRUE(again.Ticked().isEmpty());
    Click(&again, "btnExit");
    EXPECT_EQ(RelationRows(),
              (QStringList{QStringLiteral("exp1>c01:1"), QStringLiteral("exp1>c02:0")}));
}

TEST_P(ExpertWindowsTest, TheSubscriberListCountsTheExpertsSmsFollowers) {
    // Only two of the four relations count: c02 follows without SMS and c09 follows another
    // expert.
    Relate(QStringLiteral("exp1"), QStringLiteral("c01"), 1);
    Relate(QStringLiteral("exp1"), QStringLiteral("cta1"), 1);
    Relate(QStringLiteral("exp1"), QStringLiteral("c02"), 0);
    Relate(QStringLiteral("exp9"), QStringLiteral("c09"), 1);
    // No expert is passed in; the window takes the signed-in user, here exp1 himself with type 2.
    TfrmExpertSms window(Context(QStringLiteral("exp1"), 2, QStringLiteral("D001")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("已订阅短信指令的客户  共：2个"));
    QStringList texts;
    for (int i = 0; i < window.List()->count(); ++i)
        texts << window.List()->item(i)->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("客一（c01）"), QStringLiteral("助理（cta1）")}));
}

CRM_DIALOG_ENGINES(ExpertWindowsTest);
