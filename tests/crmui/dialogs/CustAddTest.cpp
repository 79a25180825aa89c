/*
 * Tests the customer dialog from opening to the stored row: new and existing customers, refused
 * saves, the limits of an expert, follow-ups and the goods picker. A test opens the form with
 * OpenNew() or OpenExisting(), fills fields by object name and clicks okButton, then reads
 * t_customer through Row(). The Saved signal carries the customer's number, which is how a test
 * finds a new row. Follow-up dialogs stay open beside the form and are found as its children,
 * while the goods picker blocks and is answered from a timer.
 */
#include "CrmDialogFixture.h"
#include "CrmForms.h"
#include "frmCustAdd.h"
#include "frmCustTrace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class CustAddTest : public TCrmDialogFixture {
protected:
    // Finds a widget by object name and reports a missing one with that name. It uses EXPECT
    // because ASSERT can only be used in functions that return nothing.
    template <class T> static T* Field(QWidget* form, const char* name) {
        T* w = form->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    static void Click(QWidget* form, const char* name) {
        QTest::mouseClick(Field<QPushButton>(form, name), Qt::LeftButton);
    }
    // Finds a button by its caption, for dialogs where the test does not go by object name. The
    // first match wins.
    static QPushButton* Button(QWidget* form, const QString& text) {
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    // Reads the given columns of one customer as text. NULL becomes the word "NULL", so that it
    // can be told apart from an empty text or a zero. If there is no such row the list is empty
    // and the comparison fails.
    QStringList Row(qint64 no, const QString& columns) {
        QSqlQuery q =
            Run(QStringLiteral("SELECT %1 FROM t_customer WHERE No = ?").arg(columns), {no});
        QStringList values;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        return values;
    }
    // Collects the ids stored behind the entries, not the names shown to the user.
    static QStringList ComboIds(QComboBox* box) {
        QStringList ids;
        for (int i = 0; i < box->count(); ++i)
            ids << box->itemData(i).toString();
        return ids;
    }
    // The follow-up dialog the customer dialog opened, filled and confirmed.
    static void ConfirmTrace(TfrmCustAdd& form, const QString& text) {
        auto* trace = form.findChild<TfrmCustTrace*>();
        ASSERT_TRUE(trace);
        trace->findChild<QPlainTextEdit*>(QStringLiteral("traceText"))->setPlainText(text);
        QTest::mouseClick(Button(trace, QStringLiteral("确认")), Qt::LeftButton);
    }
    // Column 1 holds the text of a follow-up, so this gives the texts from top to bottom as
    // displayed.
    static QStringList GridTexts(TfrmCustAdd& form) {
        auto* grid = form.findChild<QTableWidget*>(QStringLiteral("traceGrid"));
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts << grid->item(r, 1)->text();
        return texts;
    }
};

TEST_P(CustAddTest, ANewCustomerWithOnlyACompanyNameIsSaved) {
    TfrmCustAdd form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001"), "管理员"));
    QSignalSpy saved(&form, &TfrmCustAdd::Saved);
    form.OpenNew();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("客户信息"));
    // A new customer has no follow-ups tab yet; the follow-up test below sees it for an existing
    // one.
    EXPECT_FALSE(Field<QTabWidget>(&form, "tabs")->isTabVisible(1));
    // The owner is preset to the person signed in, and it is stored that way although the test
    // never touches the field.
    EXPECT_EQ(Field<QComboBox>(&form, "BOperID")->currentData().toString(), QStringLiteral("adm1"));
    Field<QLineEdit>(&form, "Corp")->setText(QStringLiteral("Acme 100% 'Ltd'"));
    Click(&form, "okButton");

    // Only the confirmation appears: a company name is enough, and no other field is demanded.
    ASSERT_EQ(BoxTexts(), QStringList{QStringLiteral("确认保存？")});
    EXPECT_EQ(FBoxes[0].Title, QStringLiteral("保存"));
    ASSERT_EQ(saved.size(), 1);
    // The signal's first argument is the number given to the new row.
    const qint64 no = saved[0][0].toLongLong();
    // Fields left blank are stored as NULL and not as empty text, while Sex, Property, IfStock and
    // Moneys get the form's starting values 1, 0, 0 and 0.
    EXPECT_EQ(Row(no, QStringLiteral("Corp, CustName, BOperID, Sex, Property, IfStock, "
                                     "OpenDate, OperID, Moneys")),
              (QStringList{QStringLiteral("Acme 100% 'Ltd'"), "NULL", "adm1", "1", "0", "0", "NULL",
                           "NULL", "0"}));
    // The date is converted first so that only the day is compared and the stored time does not
    // matter.
    EXPECT_EQ(CrmDateOf(QVariant(Row(no, QStringLiteral("RegDate")).value(0))),
              QDate::currentDate());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A small screen (the offscreen one is 800x600) still shows the buttons:
// the record scrolls inside its tab.
TEST_P(CustAddTest, TheWholeDialogFitsTheScreen) {
    TfrmCustAdd form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001"), "管理员"));
    form.OpenNew();
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_LE(form.frameGeometry().height(), screen.height());
    auto* ok = Field<QPushButton>(&form, "okButton");
    EXPECT_TRUE(ok->isVisible());
    // Maps the button's lower edge into the form's coordinates. A visible button could still be
    // partly cut off by the bottom of the dialog, and this rules that out.
    EXPECT_LE(ok->mapTo(&form, QPoint(0, ok->height())).y(), form.height());
    form.reject();
}

TEST_P(CustAddTest, SavingIsRefusedWithoutANameOrARegistrationDate) {
    TfrmCustAdd form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    QSignalSpy saved(&form, &TfrmCustAdd::Saved);
    form.OpenNew();
    // Spaces alone do not count as a name, and the company is blank too, so neither of the two
    // possible names is present.
    Field<QLineEdit>(&form, "CustName")->setText(QStringLiteral("   "));
    Click(&form, "okButton");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("姓名或企业名称必须填写一个！")});
    // The focus goes to the field to fill in, so the user can type straight away.
    EXPECT_EQ(form.focusWidget(), Field<QLineEdit>(&form, "CustName"));

    FBoxes.clear();
    Field<QLineEdit>(&form, "CustName")->setText(QStringLiteral("张三"));
    // An empty QDate clears the field, which otherwise would not be blank in a new record. The
    // name is valid now, so only the date can cause the refusal.
    Field<TCrmDateEdit>(&form, "RegDate")->SetValue({});
    Click(&form, "okButton");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("登记日期必须填写！")});

    // "No" to the question keeps the dialog open and the table as it was.
    FBoxes.clear();
    FAnswer = QMessageBox::No;
    Field<TCrmDateEdit>(&form, "RegDate")->SetValue(QDate(2026, 1, 2));
    Click(&form, "okButton");
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("确认保存？")});
    // Declining must leave no trace: no signal, the dialog still open and no row in the table.
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM t_customer"), {}).value(0),
              QStringLiteral("0"));
}

TEST_P(CustAddTest, EditingKeepsTheCustomersOwnCtaAccountAndEveryUnshownValue) {
    // The department P7 matches none of the seeded staff, and together with trade method 7 and the
    // missing trait it makes a changed value easy to notice. A save that sets only a phone number
    // must bring all of them back unchanged.
    const qint64 no =
        AddCustomer({"CustName", "BOperID", "OperID", "DeptID", "TradeMethod", "Trait", "RegDate",
                     "TradeGoods", "OpenDate"},
                    {QStringLiteral("李四"), QStringLiteral("exp1"), QStringLiteral("c02"),
                     QStringLiteral("P7"), 7, QVariant(), QStringLiteral("2026-01-05 00:00:00"),
                     QStringLiteral("m,cu"), QStringLiteral("2026-02-01 00:00:00")});
    TfrmCustAdd form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    QSignalSpy saved(&form, &TfrmCustAdd::Saved);
    form.OpenExisting(no, false);

    auto* cta = Field<QComboBox>(&form, "OperID");
    EXPECT_TRUE(cta->isEnabled());
    // c02 is already taken, by this very customer. It must still be offered here, as otherwise the
    // box could not show it and saving would lose the account.
    EXPECT_EQ(cta->currentData().toString(), QStringLiteral("c02"));
    // Free accounts of the department and the customer's own; never another's.
    EXPECT_TRUE(ComboIds(cta).contains(QStringLiteral("c01")));
    // c09 belongs to D002, while the administrator works in D001.
    EXPECT_FALSE(ComboIds(cta).contains(QStringLiteral("c09")));
    // The goods are stored as codes but shown as names, in the stored order: m,cu reads as 豆粕,铜.
    EXPECT_EQ(Field<QLineEdit>(&form, "TradeGoodsNames")->text(), QStringLiteral("豆粕,铜"));
    // A missing trait shows as a blank entry and must be saved as NULL again, not as the first
    // real choice.
    EXPECT_EQ(Field<QComboBox>(&form, "Trait")->currentText(), QString());

    Field<QLineEdit>(&form, "Mobile1")->setText(QStringLiteral("13800000000"));
    Click(&form, "okButton");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0][0].toLongLong(), no);
    // Only Mobile1 differs from the row inserted above.
    EXPECT_EQ(Row(no, QStringLiteral("OperID, DeptID, TradeMethod, Trait, TradeGoods, Mobile1, "
                                     "BOperID")),
              (QStringList{"c02", "P7", "7", "NULL", "m,cu", "13800000000", "exp1"}));
    EXPECT_EQ(CrmDateOf(QVariant(Row(no, QStringLiteral("OpenDate")).value(0))), QDate(2026, 2, 1));
}

TEST_P(CustAddTest, AnExpertCannotChooseOwnerOrCtaAccount) {
    const qint64 no = AddCustomer({"CustName", "BOperID", "OperID", "RegDate"},
                                  {QStringLiteral("王五"), QStringLiteral("exp1"),
                                   QStringLiteral("c01"), QStringLiteral("2026-01-05 00:00:00")});
    TfrmCustAdd form(Context(QStringLiteral("exp1"), 2, QStringLiteral("D001"), "专家一"));
    form.OpenExisting(no, false);
    // Both boxes are locked for an expert but still have to show the customer's values, because
    // saving goes through the same form.
    EXPECT_FALSE(Field<QComboBox>(&form, "OperID")->isEnabled());
    EXPECT_FALSE(Field<QComboBox>(&form, "BOperID")->isEnabled());
    EXPECT_EQ(Field<QComboBox>(&form, "OperID")->currentData().toString(), QStringLiteral("c01"));
    Click(&form, "okButton");
    // A locked box must not be saved as empty, so both accounts are unchanged.
    EXPECT_EQ(Row(no, QStringLiteral("OperID, BOperID")), (QStringList{"c01", "exp1"}));
}

TEST_P(CustAddTest, HostileAndOverlongTextsAreStoredAsTypedOrCut) {
    TfrmCustAdd form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    QSignalSpy saved(&form, &TfrmCustAdd::Saved);
    form.OpenNew();
    // The text mixes a quote, a statement end, a comment mark, wildcards and a backslash. It comes
    // back unchanged only if it is passed to the database as a value and not as part of the SQL.
    const QString hostile = QStringLiteral("O'Neil\"); DELETE FROM t_customer; --%_\\");
    Field<QLineEdit>(&form, "CustName")->setText(hostile);
    Field<QPlainTextEdit>(&form, "PNotes")->setPlainText(QString(600, QLatin1Char('%')));
    // The phone number is typed key by key, so the limit applies during input: 40 digits are sent
    // and 30 remain. The notes are set in one go and cut from 600 characters to 500.
    QTest::keyClicks(Field<QLineEdit>(&form, "Mobile1"), QString(40, QLatin1Char('1')));
    Click(&form, "okButton");
    ASSERT_EQ(saved.size(), 1);
    const qint64 no = saved[0][0].toLongLong();
    EXPECT_EQ(
        Row(no, QStringLiteral("CustName, PNotes, Mobile1")),
        (QStringList{hostile, QString(500, QLatin1Char('%')), QString(30, QLatin1Char('1'))}));
}

TEST_P(CustAddTest, FollowUpsAreAddedChangedAndDeleted) {
    const qint64 no = AddCustomer({"CustName", "Corp", "Property", "BOperID", "RegDate"},
                                  {QStringLiteral("赵六"), QStringLiteral("六号公司"), 1,
                                   QStringLiteral("exp1"), QStringLiteral("2026-01-05 00:00:00")});
    TfrmCustAdd form(Context(QStringLiteral("exp1"), 2, QStringLiteral("D001")));
    QSignalSpy changed(&form, &TfrmCustAdd::FollowUpsChanged);
    // With true the dialog opens on the follow-ups tab; the other tests pass false.
    form.OpenExisting(no, true);
    auto* tabs = Field<QTabWidget>(&form, "tabs");
    EXPECT_TRUE(tabs->isTabVisible(1));
    EXPECT_EQ(tabs->currentIndex(), 1);
    // This customer has both names and Property 1, and the title shows the company and not the
    // person.
    EXPECT_EQ(Field<QLabel>(&form, "traceTitle")->text(), QStringLiteral("六号公司"));
    EXPECT_EQ(Field<QLabel>(&form, "traceCount")->text(), QStringLiteral("0"));
    // Without a row there is nothing to change or delete, so both actions are off until a
    // follow-up exists.
    EXPECT_FALSE(Field<QAction>(&form, "traceEdit")->isEnabled());
    EXPECT_FALSE(Field<QAction>(&form, "traceDelete")->isEnabled());

    // A follow-up without text is refused.
    Click(&form, "traceAdd");
    // The click on traceAdd has already returned with the dialog open, so it can be filled in from
    // here.
    ConfirmTrace(form, QStringLiteral("  "));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("跟进内容必须填写！")});
    // After the refusal the dialog is still there, with today as the suggested date.
    auto* pending = form.findChild<TfrmCustTrace*>();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->findChild<TCrmDateEdit*>(QStringLiteral("traceDate"))->Value(),
              QDate::currentDate());
    QTest::mouseClick(Button(pending, QStringLiteral("取消")), Qt::LeftButton);
    // Closed dialogs are removed by a deferred delete, which waits for the event loop. Running it
    // now keeps the next findChild() from returning the dialog just closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Click(&form, "traceAdd");
    ConfirmTrace(form, QStringLiteral("first call"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // This row goes straight into the table, so the form does not know about it until the next
    // follow-up is saved and the grid is loaded again.
    AddTrace(no, QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("long ago"));
    Click(&form, "traceAdd");
    ConfirmTrace(form, QStringLiteral("second call"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The newest comes first. Both calls carry today's date, and the one entered later must still
    // be on top.
    EXPECT_EQ(GridTexts(form), (QStringList{"second call", "first call", "long ago"}));
    EXPECT_EQ(Field<QLabel>(&form, "traceCount")->text(), QStringLiteral("3"));
    EXPECT_TRUE(Field<QAction>(&form, "traceDelete")->isEnabled());
    // One signal for each follow-up added. The refused one and the row inserted directly sent
    // none.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].toLongLong(), no);

    auto* grid = Field<QTableWidget>(&form, "traceGrid");
    // The edit action works on the current row, and row 2 is the old follow-up.
    grid->setCurrentCell(2, 1);
    Field<QAction>(&form, "traceEdit")->trigger();
    auto* editing = form.findChild<TfrmCustTrace*>();
    ASSERT_TRUE(editing);
    EXPECT_EQ(editing->findChild<QPlainTextEdit*>(QStringLiteral("traceText"))->toPlainText(),
              QStringLiteral("long ago"));
    EXPECT_EQ(editing->findChild<TCrmDateEdit*>(QStringLiteral("traceDate"))->Value(),
              QDate(2020, 1, 1));
    // Only the text is changed. The old date stays, so the row keeps its place at the bottom.
    ConfirmTrace(form, QStringLiteral("long ago, edited"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GridTexts(form), (QStringList{"second call", "first call", "long ago, edited"}));

    FBoxes.clear();
    grid->setCurrentCell(0, 1);
    // FAnswer still has its default Yes, so the question is confirmed and the top row goes.
    Field<QAction>(&form, "traceDelete")->trigger();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("您正在删除一条记录!")});
    EXPECT_EQ(FBoxes.value(0).Title, QStringLiteral("删除"));
    EXPECT_EQ(GridTexts(form), (QStringList{"first call", "long ago, edited"}));
    EXPECT_EQ(Field<QLabel>(&form, "traceCount")->text(), QStringLiteral("2"));
    // Reads the table as well, to be sure that the deleted row is gone there and not just from the
    // grid.
    EXPECT_EQ(Column(QStringLiteral("SELECT tracecont FROM t_custtrace WHERE CustNo = ? "
                                    "ORDER BY tracedate DESC"),
                     {no}),
              (QStringList{"first call", "long ago, edited"}));
    // Two additions, one edit and one deletion make four.
    EXPECT_EQ(changed.size(), 4);
}

TEST_P(CustAddTest, GoodsComeFromThePickerAndAnEmptiedOpeningDateIsStoredEmpty) {
    const qint64 no = AddCustomer({"CustName", "BOperID", "RegDate", "OpenDate", "TradeGoods"},
                                  {QStringLiteral("钱七"), QStringLiteral("exp1"),
                                   QStringLiteral("2026-01-05 00:00:00"),
                                   QStringLiteral("2026-02-01 00:00:00"), QStringLiteral("cu")});
    TfrmCustAdd form(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    form.OpenExisting(no, false);
    EXPECT_EQ(Field<QLineEdit>(&form, "TradeGoodsNames")->text(), QStringLiteral("铜"));
    // The names cannot be typed, so the picker is the way to change them here.
    EXPECT_TRUE(Field<QLineEdit>(&form, "TradeGoodsNames")->isReadOnly());

    // The picker runs its own modal loop; answered from inside it.
    QTimer::singleShot(0, [] {
        QWidget* picker = QApplication::activeModalWidget();
        ASSERT_TRUE(picker);
        QTest::mouseClick(Button(picker, QStringLiteral("全选")), Qt::LeftButton);
        QTest::mouseClick(Button(picker, QStringLiteral("确认")), Qt::LeftButton);
    });
    // This click returns only after the picker has closed. The timer must therefore be set before
    // it, so that it fires inside the picker's loop.
    QTest::mouseClick(Field<QToolButton>(&form, "goodsButton"), Qt::LeftButton);
    // The picker's result has its own order, a,m,cu, which differs from the order in which the
    // fixture inserted the goods (cu first).
    EXPECT_EQ(Field<QLineEdit>(&form, "TradeGoodsNames")->text(), QStringLiteral("豆一,豆粕,铜"));

    auto* openDate = Field<TCrmDateEdit>(&form, "OpenDate");
    // Confirms that the field was filled before the key press, so the empty value stored below
    // really comes from the deletion.
    EXPECT_EQ(openDate->Value(), QDate(2026, 2, 1));
    QTest::keyClick(openDate, Qt::Key_Delete);
    Click(&form, "okButton");
    // The codes are stored, not the names, and the emptied date becomes NULL instead of keeping
    // the old value.
    EXPECT_EQ(Row(no, QStringLiteral("TradeGoods, OpenDate")), (QStringList{"a,m,cu", "NULL"}));
}

CRM_DIALOG_ENGINES(CustAddTest);
