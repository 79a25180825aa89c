/*
 * Checks the customer list model on both engines, first by itself and then behind a real table
 * view. Each test adds customers through the fixture and then builds the model with Model, which
 * loads the first page for the signed-in user. Later pages arrive through fetchMore, called by a
 * scrolling view or by the test. The last tests show a view and examine painted pixels or selected
 * rows, so the window must be exposed before they measure anything.
 */
#include "CustomerListModel.h"

#include "CustomerGridFixture.h"
#include "CustomerRangeSelection.h"
#include "CustomerRowColours.h"
#include "TestSupport.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CustomerListModelTest : public CustomerGridFixture {
protected:
    // Customers must be added before this call, since it loads at once. A load error is reported
    // with EXPECT, because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TCustomerListModel> Model(const TCrmContext& ctx) {
        auto model = std::make_unique<TCustomerListModel>(
            ctx.Db(), TCustomerQuery(ctx.Dialect(), ctx.SignIn));
        QString error;
        EXPECT_TRUE(model->Load(TCustomerQuery(ctx.Dialect(), ctx.SignIn).Base(), &error))
            << error.toStdString();
        return model;
    }
    // The position in Fields() is the column number; a field that is not listed gives -1.
    static int ColumnOf(const char* field) {
        return TCustomerListModel::Fields().indexOf(QString::fromLatin1(field));
    }
    static QString Text(const TCustomerListModel& model, int row, const char* field) {
        return model.data(model.index(row, ColumnOf(field))).toString();
    }
};

TEST_P(CustomerListModelTest, FetchesPagesOnScrollAndKnowsTheCountBefore) {
    // Two full pages and a partial one, so the test covers a middle page as well as a short last
    // page.
    const int customers = 2 * TCustomerListModel::PageSize + 50;
    QSet<qint64> added;
    // One transaction for all inserts spares a commit per customer, which is slow on SQLite.
    FDb->Db().transaction();
    // The owners alternate between two experts of D001, so the administrator's list has to cover
    // the department and not just one expert.
    for (int i = 0; i < customers; ++i)
        added << AddCustomer({QStringLiteral("客户%1").arg(i, 4, 10, QLatin1Char('0')),
                              i % 2 ? QStringLiteral("exp1") : QStringLiteral("exp2")});
    FDb->Db().commit();
    // Another department's customer stays out of the administrator's list.
    AddCustomer(QStringLiteral("外部门"), QStringLiteral("exp9"));

    const auto model = Model(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    // The total is already complete after loading, while rowCount covers only the first page.
    EXPECT_EQ(model->Totals().RowCount, customers);
    EXPECT_EQ(model->rowCount(), TCustomerListModel::PageSize);
    ASSERT_TRUE(model->canFetchMore());

    QTableView view;
    view.setModel(model.get());
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Going to the end makes the view ask for more rows, which moves the maximum further down, so
    // it is read again each time. The limit of 10 ends the loop if fetching stalls.
    for (int step = 0; step < 10 && model->canFetchMore(); ++step) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(model->canFetchMore());
    ASSERT_EQ(model->rowCount(), customers);

    // Pages neither overlap nor leave a customer out.
    QSet<qint64> listed;
    // The row count already equals the number added, so a customer listed twice would leave the
    // set too small and the comparison would fail.
    for (int row = 0; row < model->rowCount(); ++row)
        listed << model->CustomerNo(row);
    EXPECT_EQ(listed, added);
}

TEST_P(CustomerListModelTest, LaterPagesKeepTheSortAndSkipRowsDeletedMeanwhile) {
    const int customers = 2 * TCustomerListModel::PageSize + 10;
    FDb->Db().transaction();
    // Steps of 7 insert 0000, 0007, 0014 and so on, so insert order differs from name order. Each
    // number comes up once as long as the count is no multiple of 7. The padding to four digits
    // makes text order equal number order.
    for (int i = 0; i < customers; ++i)
        AddCustomer(QStringLiteral("客户%1").arg(i * 7 % customers, 4, 10, QLatin1Char('0')),
                    QStringLiteral("exp1"));
    FDb->Db().commit();
    const auto model = Model(Context(QStringLiteral("root"), 99, QStringLiteral("D001")));
    // Sorting comes before the deletion, so the model's total still includes the customer that
    // later disappears. 客户0300 is row 300 of the sorted list and lies beyond the first page only
    // while PageSize is at most 300.
    ASSERT_TRUE(model->SortByField(QStringLiteral("CustName")));
    EXPECT_EQ(model->Totals().RowCount, customers);
    // Someone else deletes a customer of the second page.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("DELETE FROM t_customer WHERE CustName = ?"),
                          {QStringLiteral("客户0300")}));
    // No view is involved here; the test fetches the remaining pages itself.
    while (model->canFetchMore())
        model->fetchMore();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << Text(*model, row, "CustName");
    // Compared as an ordered list: a page fetched out of order, a repeated row or a gap at the
    // deleted one would each fail.
    QStringList expected;
    for (int i = 0; i < customers; ++i)
        if (i != 300)
            expected << QStringLiteral("客户%1").arg(i, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(names, expected);
}

TEST_P(CustomerListModelTest, FindsACustomerBeyondTheFirstPage) {
    FDb->Db().transaction();
    qint64 last = 0;
    // The registration month runs from 01 to 12 and repeats, so many customers share the same date
    // and it cannot identify a row by itself.
    for (int i = 0; i < TCustomerListModel::PageSize + 20; ++i)
        last = AddCustomer(
            {QStringLiteral("客户%1").arg(i),
             QStringLiteral("exp1"),
             {},
             0,
             false,
             false,
             false,
             false,
             QStringLiteral("2025-%1-01 09:00:00").arg(i % 12 + 1, 2, 10, QLatin1Char('0'))});
    FDb->Db().commit();
    const auto model = Model(Context(QStringLiteral("root"), 99, QStringLiteral("D001")));
    // The row is checked by reading the number back through CustomerNo, so it must be valid in the
    // model as it stands after the search. An unknown number gives -1.
    const int row = model->RowOfCustomer(last);
    ASSERT_GE(row, 0);
    EXPECT_EQ(model->CustomerNo(row), last);
    EXPECT_EQ(model->RowOfCustomer(999999), -1);
}

TEST_P(CustomerListModelTest, ShowsCodedColumnsAsWords) {
    const qint64 no = AddCustomer({QStringLiteral("张三"), QStringLiteral("exp1"),
                                   QStringLiteral("13800000001"), 12, true, true, true});
    AddFollowUps(no, 3);
    // Sets the codes the fixture leaves alone and replaces its MarketType of 1 with 3. Property
    // keeps the fixture's 0, shown as 个人 below.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("UPDATE t_customer SET Sex = 0, TradeMethod = 2, Mo = 1, "
                                         "MarketType = 3, Birthday = ? WHERE No = ?"),
                          {QStringLiteral("1980-05-06 00:00:00"), no}));
    const auto model = Model(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(Text(*model, 0, "CustName"), QStringLiteral("张三"));
    EXPECT_EQ(Text(*model, 0, "bopername"), QStringLiteral("名exp1"));
    EXPECT_EQ(Text(*model, 0, "tracenum"), QStringLiteral("3"));
    EXPECT_EQ(Text(*model, 0, "Property"), QStringLiteral("个人"));
    EXPECT_EQ(Text(*model, 0, "Sex"), QStringLiteral("女"));
    EXPECT_EQ(Text(*model, 0, "TradeMethod"), QStringLiteral("趋势"));
    EXPECT_EQ(Text(*model, 0, "Mo"), QStringLiteral("联通"));
    EXPECT_EQ(Text(*model, 0, "MarketType"), QStringLiteral("成鱼池"));
    EXPECT_EQ(Text(*model, 0, "IfLumora"), QStringLiteral("线上"));
    // Birthday and OpenDate lose their time of day, while RegDate keeps it, although all three are
    // stored with one.
    EXPECT_EQ(Text(*model, 0, "Birthday"), QStringLiteral("1980-05-06"));
    EXPECT_EQ(Text(*model, 0, "RegDate"), QStringLiteral("2026-01-01 09:00:00"));
    EXPECT_EQ(Text(*model, 0, "OpenDate"), QStringLiteral("2026-02-01"));
    EXPECT_EQ(Text(*model, 0, "Moneys"), QStringLiteral("12"));
    // A value never set shows as nothing, not as a word.
    EXPECT_EQ(Text(*model, 0, "Age"), QString());
}

TEST_P(CustomerListModelTest, RowBackgroundFollowsTheCustomersState) {
    // Trading wins over opened and opened over stock: stock_opened expects the opened colour,
    // opened_trading the trading one. No expected colour means the model must return no background
    // at all.
    struct Case {
        const char* Name;
        bool Stock, Opened, Trading;
        std::optional<QColor> Expected;
    };
    const QColor stock(0xC0, 0xDC, 0xC0), opened(0xFF, 0xFF, 0x9B), trading(0xFF, 0x80, 0x40);
    const Case cases[] = {
        {"plain", false, false, false, std::nullopt},
        {"stock", true, false, false, stock},
        {"stock_opened", true, true, false, opened},
        {"opened_trading", false, true, true, trading},
        {"stock_trading", true, false, true, trading},
    };
    for (const Case& c : cases)
        AddCustomer({QString::fromLatin1(c.Name),
                     QStringLiteral("exp1"),
                     {},
                     0,
                     c.Opened,
                     c.Trading,
                     false,
                     c.Stock});
    const auto model = Model(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    ASSERT_EQ(model->rowCount(), int(std::size(cases)));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = Text(*model, row, "CustName");
        // Rows are matched by name, so the test does not depend on the order in which the model
        // lists them.
        const auto found = std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) {
            return name == QLatin1String(c.Name);
        });
        // Must be fatal, since the iterator is dereferenced below.
        ASSERT_NE(found, std::end(cases));
        const QVariant background = model->data(model->index(row, 3), Qt::BackgroundRole);
        if (found->Expected)
            EXPECT_EQ(background.value<QColor>(), *found->Expected) << found->Name;
        else
            EXPECT_FALSE(background.isValid()) << found->Name;
    }
}

// What the grid really paints: the trading colour over the opened one, and
// the selection colour with white text over any state.
TEST_P(CustomerListModelTest, PaintsStateAndSelectionColours) {
    AddCustomer({QStringLiteral("开户交易"), QStringLiteral("exp1"), {}, 0, true, true});
    AddCustomer({QStringLiteral("开户"), QStringLiteral("exp2"), {}, 0, true, false});
    const auto model = Model(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    ASSERT_EQ(model->rowCount(), 2);
    QTableView view;
    view.setModel(model.get());
    // A view does not take ownership of its delegate, so the view is passed as parent to have it
    // deleted.
    view.setItemDelegate(new TCustomerRowDelegate(&view));
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setShowGrid(false);
    view.horizontalHeader()->setDefaultSectionSize(70);
    // Wide enough for about 28 columns of 70 pixels, because a cell scrolled out of view would not
    // be in the grabbed image.
    view.resize(2000, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const int tradingRow = Text(*model, 0, "CustName") == QStringLiteral("开户交易") ? 0 : 1;
    const int openedRow = 1 - tradingRow;
    // A cell of a column left empty, so no text covers the sampled pixel.
    const int column = ColumnOf("Age");
    // Grabs the viewport anew on each call, so it sees selection changes. The sample lies a third
    // of the cell width left of the centre, 23 pixels for a 70-pixel cell.
    auto pixel = [&](int row) {
        const QRect cell = view.visualRect(model->index(row, column));
        return view.viewport()->grab().toImage().pixelColor(cell.center() -
                                                            QPoint(cell.width() / 3, 0));
    };
    EXPECT_EQ(pixel(tradingRow), QColor(0xFF, 0x80, 0x40));
    EXPECT_EQ(pixel(openedRow), QColor(0xFF, 0xFF, 0x9B));

    view.selectRow(tradingRow);
    EXPECT_EQ(pixel(tradingRow), CustomerSelectionColour());
    EXPECT_EQ(pixel(openedRow), QColor(0xFF, 0xFF, 0x9B));
    // The selected row's text is white (give or take antialiasing) on the
    // selection colour.
    const QRect nameCell = view.visualRect(model->index(tradingRow, ColumnOf("CustName")));
    const QImage image = view.viewport()->grab().toImage();
    // Both red and blue must exceed 230. The trading colour has a blue of 64 and the opened one
    // 155, so neither background could pass for white text.
    bool white = false;
    for (int x = nameCell.left(); x < nameCell.right() && !white; ++x)
        for (int y = nameCell.top(); y < nameCell.bottom() && !white; ++y)
            white = qMin(image.pixelColor(x, y).red(), image.pixelColor(x, y).blue()) > 230;
    EXPECT_TRUE(white);
}

TEST_P(CustomerListModelTest, ShiftClickSelectsFromTheAnchorInEitherDirection) {
    for (int i = 0; i < 8; ++i)
        AddCustomer(QStringLiteral("客户%1").arg(i), QStringLiteral("exp1"));
    const auto model = Model(Context(QStringLiteral("adm1"), 3, QStringLiteral("D001")));
    QTableView view;
    view.setModel(model.get());
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* range = new TCustomerRangeSelection(&view);
    view.resize(800, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                          view.visualRect(model->index(row, 1)).center());
    };
    // selectedRows promises no particular order, so the rows are sorted before comparing.
    auto selected = [&] {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };

    click(1, Qt::NoModifier);
    EXPECT_EQ(range->AnchorRow(), 1);
    // The Shift click selects from the anchor to the clicked row, both included, and uses the
    // anchor up. The next range therefore starts with a plain click.
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<int>{1, 2, 3, 4}));
    EXPECT_FALSE(range->HasAnchor());

    // Upwards: the anchor below the clicked row.
    click(6, Qt::NoModifier);
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<int>{2, 3, 4, 5, 6}));
    // The current row is the one clicked last, not the anchor at row 6.
    EXPECT_EQ(view.currentIndex().row(), 2);
}

// Runs every test once per engine. The engine name becomes part of the test name, where GoogleTest
// accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, CustomerListModelTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });

} // namespace
