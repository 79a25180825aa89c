/*
 * Drives the customer window through its own widgets and checks the grid, the total labels, the
 * message boxes and the database rows that result. A test usually adds customers, opens the window
 * as a given user, works the panel or the actions, then reads the outcome back through the
 * helpers. Customers must be in the database before the window opens, or a search or refresh must
 * follow, because the grid shows what it last read. Message boxes are answered from FAnswer and
 * collected in FBoxes as "title|text", so a test sets the answer before the click that asks. The
 * whole suite runs once for each database engine.
 */
#include "CustomerGridFixture.h"
#include "CustomerListModel.h"
#include "TestSupport.h"
#include "frmCustAdd.h"
#include "frmCustomer.h"
#include "frmGoods.h"
#include "frmTraceList.h"
#include "frmUpdateCust.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class CustomerWindowTest : public CustomerGridFixture {
protected:
    // The window goes first, while the database and context that the fixture set up for it still
    // exist.
    void TearDown() override {
        FWindow.reset();
        CustomerGridFixture::TearDown();
    }

    // Replaces any window opened before, so a reference returned by an earlier call dangles
    // afterwards. The new window is built before the old one is destroyed, so the two exist
    // together for a moment.
    TfrmCustomer& Open(const QString& operID, int userType, const QString& deptID) {
        FWindow = std::make_unique<TfrmCustomer>(Context(operID, userType, deptID));
        // Owned by the test, not destroyed by a close.
        FWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        FWindow->resize(1600, 700);
        return *FWindow;
    }
    // ASSERT_ macros need a void function, so a missing widget is recorded with EXPECT_NE, along
    // with its name, and null is returned.
    template <typename T> T* Child(const char* name) {
        T* child = FWindow->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString Figure(const char* name) { return Child<QLabel>(name)->text(); }
    // The names in the grid, in its order (every page fetched).
    QStringList Names() {
        // Fetching is a lasting side effect: after this call the model holds every row, so a test
        // about paging must look at rowCount() before it calls this or anything built on it.
        TCustomerListModel* model = FWindow->Model();
        while (model->canFetchMore())
            model->fetchMore();
        // A field's position in Fields() is also its column number in the model.
        const int column = TCustomerListModel::Fields().indexOf(QStringLiteral("CustName"));
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->data(model->index(row, column)).toString();
        return names;
    }
    // For tests that care who is listed and not in which order. The sort goes by character code,
    // which is why expected lists read 张三, 新客户, 李四, 王五, 赵六.
    QStringList SortedNames() {
        QStringList names = Names();
        names.sort();
        return names;
    }
    // Gives the first match, or -1 when the name is not listed. The row holds only until the grid
    // is read again.
    int RowOf(const QString& name) { return Names().indexOf(name); }
    // Selects whole rows by name. Each select() adds to the selection, so the old one is cleared
    // first. The current index is not moved by this.
    void Select(const QStringList& names) {
        QTableView* grid = FWindow->Grid();
        grid->clearSelection();
        for (const QString& name : names)
            grid->selectionModel()->select(FWindow->Model()->index(RowOf(name), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Picks by the exact text shown; an empty string picks the empty line, which means no
    // condition. The assertion ends this helper only, and the calling test carries on.
    static void Choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    // The same for pickers whose lines carry an ID behind the text, such as owners and
    // departments.
    static void ChooseData(QComboBox* box, const QString& data) {
        const int index = box->findData(data);
        ASSERT_GE(index, 0) << data.toStdString();
        box->setCurrentIndex(index);
    }
    // The IDs in the picker's order, with the empty line as an empty string, so a comparison
    // checks order as well as content.
    static QStringList DataOf(const QComboBox* box) {
        QStringList ids;
        for (int i = 0; i < box->count(); ++i)
            ids << box->itemData(i).toString();
        return ids;
    }

    // The data most tests share. 张三, 李四 and 王五 are in adm1's list with 10, 20 and 30, which makes
    // a total of 60; 赵六 belongs to exp9 in the other department and shows up for root only. 张三 and
    // 王五 have opened accounts, and only 张三 trades. The numbers 138 are placed to test prefix
    // search: 张三 and 赵六 start with them, 王五 has them further on.
    void AddFourCustomers() {
        FZhang = AddCustomer({QStringLiteral("张三"), QStringLiteral("exp1"),
                              QStringLiteral("13800001111"), 10, true, true, true});
        FLi = AddCustomer(
            {QStringLiteral("李四"), QStringLiteral("cta1"), QStringLiteral("13912345678"), 20});
        FWang = AddCustomer({QStringLiteral("王五"), QStringLiteral("exp2"),
                             QStringLiteral("15013800000"), 30, true});
        FZhao = AddCustomer(
            {QStringLiteral("赵六"), QStringLiteral("exp9"), QStringLiteral("13800002222"), 40});
    }

    // The window under test, owned here and empty until Open() is called.
    std::unique_ptr<TfrmCustomer> FWindow;
    // Keys of the four customers, as used in t_customer.No; zero until AddFourCustomers() has run.
    qint64 FZhang = 0, FLi = 0, FWang = 0, FZhao = 0;
};

// Three kinds of user see different lists and rights: type 2 has a disabled owner picker and may
// not add, delete or reassign, type 3 may do so, and type 99 also gets the department picker.
// exp1's list includes 李四 although that customer's owner is cta1.
TEST_P(CustomerWindowTest, OpensAccordingToTheUsersType) {
    AddFourCustomers();
    struct Case {
        QString OperID;
        int Type;
        QStringList Owners; // the owner picker's IDs after its empty line
        bool Dept, Manages;
        QStringList Names;
    };
    const QList<Case> cases = {
        {QStringLiteral("exp1"),
         2,
         {},
         false,
         false,
         {QStringLiteral("张三"), QStringLiteral("李四")}},
        {QStringLiteral("adm1"),
         3,
         {QStringLiteral("adm1"), QStringLiteral("cta1"), QStringLiteral("exp1"),
          QStringLiteral("exp2")},
         false,
         true,
         {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}},
        {QStringLiteral("root"),
         99,
         {QStringLiteral("adm1"), QStringLiteral("cta1"), QStringLiteral("exp1"),
          QStringLiteral("exp2"), QStringLiteral("root"), QStringLiteral("exp9")},
         true,
         true,
         {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
          QStringLiteral("赵六")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.OperID.toStdString());
        TfrmCustomer& window = Open(c.OperID, c.Type, QStringLiteral("D001"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("朗川 - 客户管理"));
        EXPECT_TRUE(window.isWindow());
        auto* owner = Child<QComboBox>("cbOwner");
        EXPECT_EQ(owner->isEnabled(), c.Type != 2);
        // With no owners expected, as for exp1, the picker must still hold its empty line.
        EXPECT_EQ(DataOf(owner), QStringList{QString()} + c.Owners);
        auto* dept = Child<QComboBox>("cbDept");
        // The window is never shown here, so isVisible() would be false for any child.
        // isVisibleTo() tells whether the picker would appear together with the window.
        EXPECT_EQ(dept->isVisibleTo(&window), c.Dept);
        if (c.Dept) {
            EXPECT_EQ(DataOf(dept),
                      (QStringList{QString(), QStringLiteral("D001"), QStringLiteral("D002")}));
        }
        EXPECT_EQ(dept->toolTip(), QStringLiteral("所属部门"));
        EXPECT_EQ(Child<QPushButton>("btnAdd")->isEnabled(), c.Manages);
        EXPECT_EQ(window.DeleteAction()->isEnabled(), c.Manages);
        EXPECT_EQ(window.ReassignAction()->isEnabled(), c.Manages);
        EXPECT_TRUE(window.EditAction()->isEnabled());
        EXPECT_TRUE(window.FollowUpAction()->isEnabled());
        // Both dates start at today, yet the list below is complete: dates narrow nothing until a
        // date kind is chosen.
        EXPECT_EQ(Child<QDateEdit>("dtFrom")->date(), QDate::currentDate());
        EXPECT_EQ(Child<QDateEdit>("dtTo")->date(), QDate::currentDate());
        EXPECT_EQ(SortedNames(), c.Names);
        EXPECT_EQ(Figure("lblRowCount"), QString::number(c.Names.size()));
    }
    // FBoxes is not cleared in the loop, so this one check covers all three windows.
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(QLatin1Char('\n')).toStdString();
}

// The titles are compared as one list, so a column that is added, dropped or moved fails the test.
// No title has an arrow, because nothing has been sorted by a click yet.
TEST_P(CustomerWindowTest, ColumnTitlesInOrderAndCentred) {
    TfrmCustomer& window = Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    QStringList titles;
    for (int i = 0; i < window.Model()->columnCount(); ++i) {
        titles << window.Model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(window.Model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignCenter));
    }
    EXPECT_EQ(titles,
              QStringList({"CTA账号",   "所属人员", "客户性质",   "跟进次数",   "登记日期",
                           "开户日期",  "客户姓名", "性别",       "市场分类",   "手机1",
                           "朗川",      "保证金",   "年龄",       "固话1",      "生日",
                           "家庭地址",  "企业名称", "企业负责人", "企业联系人", "企业联系人手机",
                           "企业固话1", "企业地址", "交易品种",   "交易手法",   "手机所属运营商",
                           "通行证号"}));
    // Delete and reassign work on several customers at once, which needs whole rows and an
    // extended selection.
    EXPECT_EQ(window.Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(window.Grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// Each search replaces both the rows and the totals. Conditions add up, so a step resets the
// condition of the step before it when that would hide the expected rows.
TEST_P(CustomerWindowTest, SearchThroughThePanelReachesGridAndTotals) {
    AddFourCustomers();
    Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    EXPECT_EQ(Figure("lblRowCount"), QStringLiteral("3"));
    EXPECT_EQ(Figure("lblMoneys"), QStringLiteral("60"));

    // A prefix of the mobile number: "…138…" further on does not count, and
    // the other department's "138…" is not this user's.
    QTest::keyClicks(Child<QLineEdit>("edCustText"), QStringLiteral("138"));
    Child<QPushButton>("btnSearch")->click();
    EXPECT_EQ(SortedNames(), QStringList{QStringLiteral("张三")});
    EXPECT_EQ(Figure("lblRowCount"), QStringLiteral("1"));
    EXPECT_EQ(Figure("lblMoneys"), QStringLiteral("10"));
    EXPECT_EQ(Figure("lblLumora"), QStringLiteral("1"));
    EXPECT_EQ(Figure("lblFollowing"), QStringLiteral("0"));
    EXPECT_EQ(Figure("lblOpened"), QStringLiteral("1"));
    EXPECT_EQ(Figure("lblTrading"), QStringLiteral("1"));

    Child<QLineEdit>("edCustText")->clear();
    // 张三 and 王五 have opened accounts, so the money total is 10 + 30 = 40.
    Choose(Child<QComboBox>("cbStatus"), QStringLiteral("开户"));
    Child<QPushButton>("btnSearch")->click();
    EXPECT_EQ(SortedNames(), (QStringList{QStringLiteral("张三"), QStringLiteral("王五")}));
    EXPECT_EQ(Figure("lblMoneys"), QStringLiteral("40"));
    EXPECT_EQ(Figure("lblOpened"), QStringLiteral("2"));

    // 李四 has no opened account, so leaving 开户 chosen would make the next search come back empty.
    Choose(Child<QComboBox>("cbStatus"), QString());
    ChooseData(Child<QComboBox>("cbOwner"), QStringLiteral("cta1"));
    Child<QPushButton>("btnSearch")->click();
    EXPECT_EQ(SortedNames(), QStringList{QStringLiteral("李四")});
    EXPECT_EQ(Figure("lblFollowing"), QStringLiteral("1"));

    // Registered today: nobody; the end day itself counts.
    ChooseData(Child<QComboBox>("cbOwner"), QString());
    // Both dates still stand at today, so choosing the kind alone makes the range today to today.
    Choose(Child<QComboBox>("cbDateKind"), QStringLiteral("登记日期"));
    Child<QPushButton>("btnSearch")->click();
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_EQ(Figure("lblRowCount"), QStringLiteral("0"));
    // The three customers were registered on this day, and a range that starts and ends on it must
    // find them all.
    Child<QDateEdit>("dtFrom")->setDate(QDate(2026, 1, 1));
    Child<QDateEdit>("dtTo")->setDate(QDate(2026, 1, 1));
    Child<QPushButton>("btnSearch")->click();
    EXPECT_EQ(SortedNames().size(), 3);
}

// Without the picker root sees all four customers; 赵六 is the only one in D002.
TEST_P(CustomerWindowTest, DepartmentPickerNarrowsTheSuperAdministratorsList) {
    AddFourCustomers();
    Open(QStringLiteral("root"), 99, QStringLiteral("D001"));
    ChooseData(Child<QComboBox>("cbDept"), QStringLiteral("D002"));
    Child<QPushButton>("btnSearch")->click();
    EXPECT_EQ(SortedNames(), QStringList{QStringLiteral("赵六")});
}

TEST_P(CustomerWindowTest, RefreshBeforeAnySearchRunsTheUsersList) {
    AddFourCustomers();
    Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    // Added behind the open window's back, so only reading the database again can bring this
    // customer into the grid.
    AddCustomer(QStringLiteral("新客户"), QStringLiteral("exp2"));
    Child<QPushButton>("btnRefresh")->click();
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(SortedNames(), (QStringList{QStringLiteral("张三"), QStringLiteral("新客户"),
                                          QStringLiteral("李四"), QStringLiteral("王五")}));
    EXPECT_EQ(Figure("lblRowCount"), QStringLiteral("4"));

    // After a search, refresh keeps the search.
    Child<QLineEdit>("edCustText")->setText(QStringLiteral("新"));
    // This search is the one a later refresh has to repeat; it matches 新客户 by the start of the
    // name.
    Child<QPushButton>("btnSearch")->click();
    AddCustomer(QStringLiteral("新客户2"), QStringLiteral("exp1"));
    AddCustomer(QStringLiteral("老客户"), QStringLiteral("exp1"));
    // The field is emptied but no search is run. Refresh must repeat the conditions of the last
    // search and not read the panel: reading it would bring in 老客户 and all the others, while 新客户2
    // has to appear because it matches "新".
    Child<QLineEdit>("edCustText")->clear();
    Child<QPushButton>("btnRefresh")->click();
    EXPECT_EQ(SortedNames(), (QStringList{QStringLiteral("新客户"), QStringLiteral("新客户2")}));
}

// Sets every condition of the panel apart from the two dates, clears, and reads the panel back
// through Conditions(), so no customers are needed. Type 99 is used because the department picker
// is offered to that user only.
TEST_P(CustomerWindowTest, ClearEmptiesExactlyItsConditions) {
    TfrmCustomer& window = Open(QStringLiteral("root"), 99, QStringLiteral("D001"));
    ChooseData(Child<QComboBox>("cbOwner"), QStringLiteral("exp1"));
    Child<QLineEdit>("edCustText")->setText(QStringLiteral("张"));
    Choose(Child<QComboBox>("cbStatus"), QStringLiteral("交易"));
    Choose(Child<QComboBox>("cbTradeMethod"), QStringLiteral("波段"));
    Child<QLineEdit>("edGoods")->setText(QStringLiteral("cu,al"));
    Choose(Child<QComboBox>("cbDateKind"), QStringLiteral("开户日期"));
    Choose(Child<QComboBox>("cbMobileOperator"), QStringLiteral("电信"));
    Choose(Child<QComboBox>("cbLumora"), QStringLiteral("线上"));
    Choose(Child<QComboBox>("cbStock"), QStringLiteral("是"));
    Choose(Child<QComboBox>("cbMarketType"), QStringLiteral("大鱼池"));
    ChooseData(Child<QComboBox>("cbDept"), QStringLiteral("D002"));

    auto* clear = Child<QToolButton>("btnClear");
    EXPECT_EQ(clear->toolTip(), QStringLiteral("清空查询条件"));
    clear->click();

    // An unset condition reads as an empty string in the text fields and as -1 in the numbered
    // ones.
    const TCustomerSearch search = window.Conditions();
    EXPECT_TRUE(search.Owner.isEmpty());
    EXPECT_TRUE(search.CustText.isEmpty());
    EXPECT_EQ(search.Status, -1);
    EXPECT_EQ(search.TradeMethod, -1);
    EXPECT_TRUE(search.Goods.isEmpty());
    EXPECT_EQ(search.DateKind, -1);
    EXPECT_EQ(search.MobileOperator, -1);
    EXPECT_EQ(search.Lumora, -1);
    // Kept: stock investor, market class, department.
    EXPECT_EQ(search.Stock, 1);
    EXPECT_EQ(search.MarketType, 2);
    EXPECT_EQ(search.Dept, QStringLiteral("D002"));
}

// The names go in as b, d, a, c, which is neither ascending nor descending, so each expected order
// takes a real sort. The first click sorts ascending, and later clicks switch between the two
// directions without an unsorted step in between.
TEST_P(CustomerWindowTest, TitleClicksSortInTheDatabaseWithArrows) {
    for (const char* name : {"b", "d", "a", "c"})
        AddCustomer(QString::fromLatin1(name), QStringLiteral("exp1"));
    TfrmCustomer& window = Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    // The clicks below are aimed by the header's geometry, which is dependable only once the
    // window is on screen.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QHeaderView* header = window.Grid()->horizontalHeader();
    const int nameColumn = TCustomerListModel::Fields().indexOf(QStringLiteral("CustName"));
    const int ownerColumn = TCustomerListModel::Fields().indexOf(QStringLiteral("bopername"));
    // Scrolls the name column into view first, since the section position is relative to the
    // viewport and could lie outside it. The click lands in the middle of the section, away from
    // the edges, where a press would start a resize.
    auto clickTitle = [&] {
        window.Grid()->scrollTo(window.Model()->index(0, nameColumn));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(nameColumn) +
                                     header->sectionSize(nameColumn) / 2,
                                 header->height() / 2));
    };
    // The arrow is part of the title text that the model returns, so it can be read without
    // looking at the painted header.
    auto title = [&](int column) {
        return window.Model()->headerData(column, Qt::Horizontal).toString();
    };
    const QStringList ascending = {"a", "b", "c", "d"};
    const QStringList descending = {"d", "c", "b", "a"};

    clickTitle();
    // Names() is used unsorted from here on, because the order is what is being tested.
    EXPECT_EQ(title(nameColumn), QStringLiteral("↑客户姓名"));
    EXPECT_EQ(Names(), ascending);
    clickTitle();
    EXPECT_EQ(title(nameColumn), QStringLiteral("↓客户姓名"));
    EXPECT_EQ(Names(), descending);
    clickTitle();
    EXPECT_EQ(title(nameColumn), QStringLiteral("↑客户姓名"));
    EXPECT_EQ(Names(), ascending);
    // Only the sorted column carries an arrow.
    EXPECT_EQ(title(ownerColumn), QStringLiteral("所属人员"));
}

TEST_P(CustomerWindowTest, CountIsKnownBeforeEveryRowIsRead) {
    // One full page and 30 rows more, so exactly one further fetch completes the list.
    const int customers = TCustomerListModel::PageSize + 30;
    // One transaction for all the inserts spares a commit for each row.
    FDb->Db().transaction();
    for (int i = 0; i < customers; ++i)
        AddCustomer(QStringLiteral("客户%1").arg(i), QStringLiteral("exp1"));
    FDb->Db().commit();
    TfrmCustomer& window = Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    EXPECT_EQ(Figure("lblRowCount"), QString::number(customers));
    // Still one page, while the label already gives the full count: the label does not come from
    // the model's row count. Calling Names() before this line would fetch the rest and spoil the
    // check.
    EXPECT_EQ(window.Model()->rowCount(), TCustomerListModel::PageSize);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A Qt item view asks its model for more rows when its scroll bar reaches the end, so this
    // brings in the remaining 30.
    window.Grid()->scrollToBottom();
    EXPECT_TRUE(WaitUntil([&] { return window.Model()->rowCount() == customers; }));
}

// 王五 has a follow-up too and is not selected, which shows that deleting stays within the chosen
// customers.
TEST_P(CustomerWindowTest, DeletesTwoSelectedCustomersWithTheirFollowUps) {
    AddFourCustomers();
    AddFollowUps(FZhang, 2);
    AddFollowUps(FLi, 3);
    AddFollowUps(FWang, 1);
    TfrmCustomer& window = Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));

    // "No" keeps everything.
    Select({QStringLiteral("张三"), QStringLiteral("李四")});
    FAnswer = QMessageBox::No;
    window.DeleteAction()->trigger();
    // Must stop the test on failure, since the next line reads the first box.
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0], QStringLiteral("删除|您正在删除2条客户记录，该客户的所有跟进记录也将被"
                                        "删除，确认要删除吗？"));
    EXPECT_EQ(FollowUpsOf(FZhang), 2);
    EXPECT_EQ(SortedNames().size(), 3);

    // Selected afresh, so that the second attempt does not depend on what the refused one left
    // selected.
    Select({QStringLiteral("张三"), QStringLiteral("李四")});
    FAnswer = QMessageBox::Yes;
    window.DeleteAction()->trigger();
    EXPECT_EQ(SortedNames(), QStringList{QStringLiteral("王五")});
    EXPECT_EQ(FollowUpsOf(FZhang), 0);
    EXPECT_EQ(FollowUpsOf(FLi), 0);
    EXPECT_EQ(FollowUpsOf(FWang), 1);
    // The totals follow the deletion: only 王五 with 30 is left, and the one trading customer, 张三,
    // is gone.
    EXPECT_EQ(Figure("lblRowCount"), QStringLiteral("1"));
    EXPECT_EQ(Figure("lblMoneys"), QStringLiteral("30"));
    EXPECT_EQ(Figure("lblTrading"), QStringLiteral("0"));
    // One question per attempt, and no further message after the deletion.
    EXPECT_EQ(FBoxes.size(), 2);
}

// Both actions are disabled for type 2, and triggering a disabled action does nothing. The methods
// are therefore called directly, to show that they check the right themselves and refuse before
// asking anything.
TEST_P(CustomerWindowTest, AnExpertCannotDelete) {
    AddFourCustomers();
    TfrmCustomer& window = Open(QStringLiteral("exp1"), 2, QStringLiteral("D001"));
    Select({QStringLiteral("张三")});
    window.DeleteSelected();
    window.ReassignSelected();
    EXPECT_TRUE(FBoxes.isEmpty());
    EXPECT_EQ(SortedNames(), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
}

// Goes through each way the change can stop before it succeeds: no customer selected, no owner
// chosen, and the question answered with No. The database must be unchanged after the last two,
// and the same dialog is used until the change goes through.
TEST_P(CustomerWindowTest, ReassignRefusesAnEmptyOwnerThenGivesTheCustomersAway) {
    AddFourCustomers();
    TfrmCustomer& window = Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    window.Grid()->clearSelection();
    window.ReassignAction()->trigger();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|请选择客户！")});
    EXPECT_EQ(window.findChild<TfrmUpdateCust*>(), nullptr);

    Select({QStringLiteral("张三"), QStringLiteral("李四")});
    window.ReassignAction()->trigger();
    // The action returns while the dialog is open, so the dialog can be found as a child of the
    // window and worked from here.
    auto* dialog = window.findChild<TfrmUpdateCust*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("更换客户所属人员"));
    QStringList listed;
    for (int i = 0; i < dialog->NameList()->count(); ++i)
        listed << dialog->NameList()->item(i)->text();
    // The names are listed in the order of the selection, which this test leaves open.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(DataOf(dialog->OwnerPicker()), DataOf(Child<QComboBox>("cbOwner")));

    FBoxes.clear();
    // The picker still stands on its empty line, so this click must be refused.
    dialog->ConfirmButton()->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|所属人员不能为空！")});
    EXPECT_EQ(OwnerOf(FZhang), QStringLiteral("exp1"));
    EXPECT_TRUE(dialog->isVisible());

    FBoxes.clear();
    FAnswer = QMessageBox::No;
    ChooseData(dialog->OwnerPicker(), QStringLiteral("exp2"));
    dialog->ConfirmButton()->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("删除|您确认更换吗？")});
    EXPECT_EQ(OwnerOf(FZhang), QStringLiteral("exp1"));

    // The No above left the dialog open with its choice intact, so confirming again is enough.
    FAnswer = QMessageBox::Yes;
    dialog->ConfirmButton()->click();
    EXPECT_EQ(OwnerOf(FZhang), QStringLiteral("exp2"));
    EXPECT_EQ(OwnerOf(FLi), QStringLiteral("exp2"));
    // 王五 was exp2's from the start and was not selected.
    EXPECT_EQ(OwnerOf(FWang), QStringLiteral("exp2"));
    // The closed dialog is deleted from the event loop, not inside the click, so its going has to
    // be waited for.
    EXPECT_TRUE(WaitUntil([&] { return window.findChild<TfrmUpdateCust*>() == nullptr; }));
    // The grid shows the new owner.
    const int ownerColumn = TCustomerListModel::Fields().indexOf(QStringLiteral("bopername"));
    // The row is looked up anew because the grid may have been read again since. The column holds
    // the owner's name, 名exp2, and not the ID.
    const QModelIndex zhang = window.Model()->index(RowOf(QStringLiteral("张三")), ownerColumn);
    EXPECT_EQ(zhang.data().toString(), QStringLiteral("名exp2"));
}

// The list is longer than a page, so the new customer is not sure to be among the rows already
// read. The window still has to find that row and make it current.
TEST_P(CustomerWindowTest, ANewCustomerSavedInTheDialogBecomesTheCurrentRow) {
    FDb->Db().transaction();
    for (int i = 0; i < TCustomerListModel::PageSize + 10; ++i)
        AddCustomer({QStringLiteral("客户%1").arg(i),
                     QStringLiteral("exp1"),
                     {},
                     0,
                     false,
                     false,
                     false,
                     false,
                     QStringLiteral("2020-01-01 09:00:00")});
    FDb->Db().commit();
    TfrmCustomer& window = Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    Child<QPushButton>("btnAdd")->click();
    auto* dialog = window.findChild<TfrmCustAdd*>();
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("CustName"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("新来的"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    // The PageSize + 10 customers added above and the new one.
    EXPECT_EQ(Figure("lblRowCount"), QString::number(TCustomerListModel::PageSize + 11));
    const QModelIndex current = window.Grid()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(window.Model()->CustomerName(current.row()), QStringLiteral("新来的"));
}

TEST_P(CustomerWindowTest, DoubleClickEditsTheRowAndFollowUpOpensItsFollowUps) {
    AddFourCustomers();
    TfrmCustomer& window = Open(QStringLiteral("exp1"), 2, QStringLiteral("D001"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int row = RowOf(QStringLiteral("李四"));
    ASSERT_GE(row, 0);
    // Column 1 is the owner, not the name, so the dialog has to find its customer from the row.
    const QModelIndex cell = window.Model()->index(row, 1);
    window.Grid()->scrollTo(cell);
    // visualRect() is in viewport coordinates, which is why the cell is scrolled into view first
    // and the events go to the viewport.
    const QPoint at = window.Grid()->visualRect(cell).center();
    // An item view takes a double click as such only on the cell that was pressed last, so a plain
    // click comes first.
    QTest::mouseClick(window.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(window.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    auto* dialog = window.findChild<TfrmCustAdd*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("CustName"))->text(),
              QStringLiteral("李四"));
    EXPECT_EQ(dialog->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex(), 0);
    dialog->close();
    // The old dialog must be gone before the next step, or findChild() could return it in place of
    // the new one.
    EXPECT_TRUE(WaitUntil([&] { return window.findChild<TfrmCustAdd*>() == nullptr; }));

    // No new selection is made: the action works from the row the clicks chose, and opens the same
    // dialog on its second tab.
    window.FollowUpAction()->trigger();
    dialog = window.findChild<TfrmCustAdd*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex(), 1);
    dialog->close();
}

// Enter moves on through the search panel, and the wheel over the grid
// moves its current row instead of scrolling.
TEST_P(CustomerWindowTest, EnterMovesToTheNextFieldAndTheWheelMovesTheRow) {
    AddFourCustomers();
    TfrmCustomer& window = Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    window.show();
    // Keyboard focus is given only inside the active window, so being exposed is not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* text = Child<QLineEdit>("edCustText");
    text->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return text->hasFocus(); }));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(text->hasFocus());
    EXPECT_TRUE(FBoxes.isEmpty());

    QTableView* grid = window.Grid();
    grid->setFocus();
    grid->setCurrentIndex(window.Model()->index(0, 1));
    const QPoint centre = grid->viewport()->rect().center();
    // An angle delta of -120 is one notch of a common wheel turned towards the user, which must
    // move the current row from 0 to 1.
    QWheelEvent wheel(centre, grid->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

// The goods picker is modal: the checks are made from the event loop it
// runs, as a user would, and "确认" ends it.
TEST_P(CustomerWindowTest, ChosenGoodsShowTheirNamesAndNarrowTheSearch) {
    const QList<QStringList> goods = {{"rb", "螺纹钢", "上海期货交易所"},
                                      {"cu", "铜", "上海期货交易所"},
                                      {"m", "豆粕", "大连商品交易所"}};
    for (const QStringList& g : goods)
        ASSERT_TRUE(
            FDb->Exec(QStringLiteral("INSERT INTO t_goods (typeen, type, belong) VALUES (?, ?, ?)"),
                      {g[0], g[1], g[2]}));
    AddFourCustomers();
    // TradeGoods is a comma-separated list of codes. 张三 trades cu but not m, and 李四 trades
    // neither, so the search below shows that one shared code is enough.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("UPDATE t_customer SET TradeGoods = ? WHERE No = ?"),
                          {QStringLiteral("cu,al"), FZhang}));
    ASSERT_TRUE(FDb->Exec(QStringLiteral("UPDATE t_customer SET TradeGoods = ? WHERE No = ?"),
                          {QStringLiteral("rb"), FLi}));
    TfrmCustomer& window = Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    bool picked = false;
    // Queued before the click, because the click does not return until the picker closes; the
    // lambda runs inside the picker's own event loop. A failed assertion in it leaves only the
    // lambda, which is why picked is checked afterwards.
    QTimer::singleShot(0, &window, [&] {
        auto* picker = qobject_cast<TfrmGoods*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        auto* list = picker->findChild<QTreeWidget*>(QStringLiteral("goodsList"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (item->text(0) == QLatin1String("m") || item->text(0) == QLatin1String("cu"))
                item->setCheckState(0, Qt::Checked);
        }
        for (QPushButton* button : picker->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("确认"))
                button->click();
        picked = true;
    });
    Child<QToolButton>("btnGoods")->click();
    ASSERT_TRUE(picked);
    auto* codes = Child<QLineEdit>("edGoods");
    // The codes are counted only; the order is checked on the names in the tooltip.
    EXPECT_EQ(CrmSplitCommaList(codes->text()).size(), 2) << codes->text().toStdString();
    // Names in the goods table's order.
    EXPECT_EQ(codes->toolTip(), QStringLiteral("铜,豆粕"));
    Child<QPushButton>("btnSearch")->click();
    EXPECT_EQ(SortedNames(), QStringList{QStringLiteral("张三")});

    // Clearing has to empty the tooltip too, or it would go on naming goods that are no longer
    // searched for.
    Child<QToolButton>("btnClear")->click();
    EXPECT_TRUE(codes->text().isEmpty());
    EXPECT_TRUE(codes->toolTip().isEmpty());
}

TEST_P(CustomerWindowTest, TraceReportOpensForTheChosenOwner) {
    TfrmCustomer& window = Open(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    ChooseData(Child<QComboBox>("cbOwner"), QStringLiteral("exp1"));
    Child<QPushButton>("btnTraceReport")->click();
    // The report opens without blocking the click and belongs to the window, so it is found among
    // its children.
    auto* report = window.findChild<TfrmTraceList*>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    report->close();
}

// The engine's name becomes part of each test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Engines, CustomerWindowTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });

} // namespace
