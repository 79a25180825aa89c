/*
 * Drives the goods picker and the follow-up report through their real widgets: buttons are found
 * by text, list items and grid cells are read back, and the results are compared with the data the
 * fixtures stored. The picker tests need no rows of their own, while the report tests first add
 * three customers with four follow-ups in SetUp. Operator, role number and department travel in
 * the context handed to each dialog, so a change of context is what changes the expected rows.
 * Both suites are value-parameterised and get their parameters from CRM_DIALOG_ENGINES.
 */
#include "CrmDialogFixture.h"
#include "frmGoods.h"
#include "frmTraceDetail.h"
#include "frmTraceList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The text must match exactly, and the first match wins. A missing button is recorded as a
// non-fatal failure and gives null, so callers have to check the result.
QPushButton* Button(QWidget* form, const QString& text) {
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// A missing button has already been reported by Button, so the click is skipped and the test goes
// on.
void Click(QWidget* form, const QString& text) {
    if (QPushButton* b = Button(form, text))
        QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class GoodsPickerTest : public TCrmDialogFixture {};

TEST_P(GoodsPickerTest, ListsByExchangeWithTheGivenCodesChecked) {
    // The given codes differ from the list in order, case and spacing: "cu, A" has to come back as
    // "a,cu", in list order and with the list's spelling.
    TfrmGoods picker(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")),
                     QStringLiteral("cu, A"));
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("交易品种"));
    auto* list = picker.findChild<QTreeWidget*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("a"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("DCE"));
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("铜"));
    EXPECT_EQ(picker.CheckedCodes(), QStringLiteral("a,cu"));

    Click(&picker, QStringLiteral("全选"));
    EXPECT_EQ(picker.CheckedCodes(), QStringLiteral("a,m,cu"));
    Click(&picker, QStringLiteral("取消"));
    // 取消 clears the check marks and leaves the picker usable, which the next steps rely on. Item 1
    // is m, so checking it and confirming gives "m".
    EXPECT_EQ(picker.CheckedCodes(), QString());
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    Click(&picker, QStringLiteral("确认"));
    EXPECT_EQ(picker.Codes(), QStringLiteral("m"));
}

TEST_P(GoodsPickerTest, PickGoodsReturnsTheChoiceOnConfirmAndTheGivenCodesOnExit) {
    const TCrmContext ctx = Context(QStringLiteral("adm1"), 3, QStringLiteral("D001"));
    struct Case {
        QString Given;
        QString Press;
        QString Expected;
    };
    // Everything is checked before either button is pressed. Confirming turns "m" into "a,m,cu".
    // Leaving returns the given string itself, including zz, which is not among the three listed
    // codes, so it cannot have been rebuilt from the check marks.
    const QList<Case> cases = {
        {QStringLiteral("m"), QStringLiteral("确认"), QStringLiteral("a,m,cu")},
        {QStringLiteral("m,zz"), QStringLiteral("退出"), QStringLiteral("m,zz")},
    };
    // The timer has to be set before PickGoods, which blocks until the picker closes. Capturing c
    // by reference works because the timer fires inside that call, while the loop variable is
    // alive.
    for (const Case& c : cases) {
        // Answered from the picker's own modal loop once it runs.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_TRUE(qobject_cast<TfrmGoods*>(modal));
            Click(modal, QStringLiteral("全选"));
            Click(modal, c.Press);
        });
        EXPECT_EQ(PickGoods(ctx, c.Given, nullptr), c.Expected);
    }
}

CRM_DIALOG_ENGINES(GoodsPickerTest);

// Customers of exp1 (a person), of his CTA-IB cta1 (a company) and of exp9
// in the other department, each with follow-ups.
class TraceReportTest : public TCrmDialogFixture {
protected:
    // A skip or fatal failure in the base SetUp returns from that function alone, so it is checked
    // here before any row is added.
    void SetUp() override {
        TCrmDialogFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const qint64 person =
            AddCustomer({"CustName", "BOperID", "Mobile1", "MarketType"},
                        {QStringLiteral("甲"), QStringLiteral("exp1"), QStringLiteral("1381"), 1});
        // Corp and CorpMobile1 supply the bracketed company texts in the report. MarketType 3 is
        // shown there as 成鱼池, the person's 1 as 小鱼池.
        const qint64 company = AddCustomer(
            {"CustName", "Corp", "Property", "BOperID", "Mobile1", "CorpMobile1", "MarketType"},
            {QStringLiteral("乙"), QStringLiteral("乙公司"), 1, QStringLiteral("cta1"),
             QStringLiteral("1382"), QStringLiteral("1392"), 3});
        const qint64 other =
            AddCustomer({"CustName", "BOperID"}, {QStringLiteral("丙"), QStringLiteral("exp9")});
        // Two follow-ups share 2026-03-02 to exercise the tie. 甲 late is added last, so ordering
        // ties by newest insertion would put it first, while the tests expect 乙 late there.
        AddTrace(person, QStringLiteral("2026-03-01 00:00:00"), QStringLiteral("甲 early"));
        AddTrace(company, QStringLiteral("2026-03-02 00:00:00"), QStringLiteral("乙 late"));
        AddTrace(person, QStringLiteral("2026-03-02 00:00:00"), QStringLiteral("甲 late"));
        AddTrace(other, QStringLiteral("2026-03-03 00:00:00"), QStringLiteral("丙"));
    }
    // Reads the display texts from the model in row order, so the report need not be shown.
    static QStringList ColumnTexts(TfrmTraceList& report, int column) {
        QStringList texts;
        for (int r = 0; r < report.Model()->rowCount(); ++r)
            texts << report.Model()->index(r, column).data().toString();
        return texts;
    }
    static QString Total(TfrmTraceList& report) {
        return report.findChild<QLabel*>(QStringLiteral("traceTotal"))->text();
    }
};

TEST_P(TraceReportTest, EachRoleSeesItsOwnFollowUpsNewestFirst) {
    struct Case {
        QString Oper;
        int Type;
        QString Dept;
        QString Owner;
        QStringList Texts;
    };
    // exp1 sees the follow-ups of its own customer and of cta1's, cta1 just its own, and adm1
    // those of D001. Naming cta1 as owner narrows adm1's three rows to one, and root has no
    // department and gets all four. The last case gives exp9 the department D001: 丙 is its own
    // customer but lies outside that department, so the list is empty.
    const QList<Case> cases = {
        {QStringLiteral("exp1"), 2, "D001", {}, {"乙 late", "甲 late", "甲 early"}},
        {QStringLiteral("cta1"), 4, "D001", {}, {"乙 late"}},
        {QStringLiteral("adm1"), 3, "D001", {}, {"乙 late", "甲 late", "甲 early"}},
        {QStringLiteral("adm1"), 3, "D001", QStringLiteral("cta1"), {"乙 late"}},
        {QStringLiteral("root"), 99, QString(), {}, {"丙", "乙 late", "甲 late", "甲 early"}},
        {QStringLiteral("exp9"), 2, "D001", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Oper.toStdString() + " " + c.Owner.toStdString());
        TfrmTraceList report(Context(c.Oper, c.Type, c.Dept), c.Owner, QString());
        EXPECT_EQ(report.windowTitle(), QStringLiteral("跟进报告"));
        EXPECT_EQ(ColumnTexts(report, 5), c.Texts);
        // The label holds the bare row count, "0" for the empty report, which must not raise a
        // message box either.
        EXPECT_EQ(Total(report), QString::number(c.Texts.size()));
    }
    EXPECT_TRUE(FBoxes.isEmpty());
}

TEST_P(TraceReportTest, ShowsTheCompanyTextsAndOpensAFollowUp) {
    TfrmTraceList report(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")), QString(),
                         QStringLiteral("D001"));
    // The tests address columns by position, for example 5 for the follow-up text, so this order
    // is part of what they rely on.
    const QStringList titles = {"跟进人", "客户", "市场分类", "手机号", "跟进日期", "跟进内容"};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(report.Model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    // Row 0: the company's follow-up (same day as row 1, 乙 sorts before 甲).
    EXPECT_EQ(ColumnTexts(report, 0), (QStringList{"助理", "专家一", "专家一"}));
    // value() gives an empty string for a missing row, so a report that is too short fails the
    // comparison without an out-of-range access.
    EXPECT_EQ(ColumnTexts(report, 1).value(0), QStringLiteral("乙【企业名称】：乙公司"));
    EXPECT_EQ(ColumnTexts(report, 3).value(0), QStringLiteral("1382【企业联系人手机】：1392"));
    EXPECT_EQ(ColumnTexts(report, 1).value(1), QStringLiteral("甲"));
    EXPECT_EQ(ColumnTexts(report, 3).value(1), QStringLiteral("1381"));
    EXPECT_EQ(ColumnTexts(report, 2), (QStringList{"成鱼池", "小鱼池", "小鱼池"}));
    EXPECT_EQ(ColumnTexts(report, 4).value(2), QStringLiteral("2026-03-01"));

    auto* grid = report.findChild<QTableView*>();
    ASSERT_TRUE(grid);
    // The grid needs a shown, laid-out window before visualRect gives a usable position for the
    // mouse.
    report.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
    // This is row 0, the company's follow-up 乙 late, in the text column. Scrolling comes before
    // visualRect because the cell may lie outside the viewport.
    const QModelIndex second = report.Model()->index(0, 5);
    grid->scrollTo(second);
    const QPoint at = grid->visualRect(second).center();
    // A double click starts with a click, which makes the row the pressed one.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The detail window is a child of the report and can be inspected right after the double
    // click, so opening it must not block in a modal loop.
    auto* detail = report.findChild<TfrmTraceDetail*>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->windowTitle(), QStringLiteral("跟进内容"));
    EXPECT_EQ(detail->findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("乙 late"));
    EXPECT_TRUE(detail->findChild<QPlainTextEdit*>()->isReadOnly());
    EXPECT_EQ(detail->findChild<QLineEdit*>()->text(), QStringLiteral("2026-03-02"));
}

CRM_DIALOG_ENGINES(TraceReportTest);
