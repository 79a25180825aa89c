#include "TradeUiFixture.h"

#include <GoodsLookup.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <frmCreateZhiLin.h>
#include <functional>
#include <vector>

namespace {

class ComposerTest : public TradeUiFixture {
protected:
    struct TResult {
        int Calls = 0;
        QString Text;
        QString Hidden;
    };
    IRoomInstructionComposer::TComposed Collect(TResult& r) {
        return [&r](const QString& text, const QString& hidden) {
            ++r.Calls;
            r.Text = text;
            r.Hidden = hidden;
        };
    }
    static void Choose(TfrmCreateZhiLin* d, const QString& code) {
        const int i = d->dblcGoods->findText(code);
        ASSERT_GE(i, 0);
        d->dblcGoods->setCurrentIndex(i);
        emit d->dblcGoods->activated(i);
    }
};

TEST_F(ComposerTest, TheLookupListShowsEveryGoodsWithItsColumns) {
    TfrmCreateZhiLin d(FDictionary);
    QAbstractItemModel* m = d.dblcGoods->model();
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("代码"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("品种"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("交易单位"));
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("交易所"));
    // By exchange, as the dictionary orders them.
    EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("上海期货交易所"));
    EXPECT_EQ(m->index(3, 3).data().toString(), QStringLiteral("郑州商品交易所"));
    EXPECT_FALSE(d.dblcGoods->isEditable());
}

TEST_F(ComposerTest, EditsTakeDigitsOnlyAndEnterCreates) {
    TInstructionComposer composer(FDictionary);
    TResult r;
    composer.Compose(nullptr, Collect(r));
    TfrmCreateZhiLin* d = composer.Dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    Choose(d, QStringLiteral("rb"));
    EXPECT_EQ(d->edGoods->text(), QStringLiteral("螺纹钢"));
    QTest::keyClicks(d->EdtHeYue, QStringLiteral("24 1a0"));
    QTest::keyClicks(d->EdtJin, QStringLiteral("3.5 00"));
    QTest::keyClicks(d->EdtSun, QStringLiteral("3450"));
    QTest::keyClicks(d->EdtYing, QStringLiteral("36000000000")); // at most 10 characters
    EXPECT_EQ(d->EdtHeYue->text(), QStringLiteral("2410"));
    EXPECT_EQ(d->EdtJin->text(), QStringLiteral("3500"));
    EXPECT_EQ(d->EdtYing->text(), QStringLiteral("3600000000"));
    // Pasted text cannot bring a blank or a letter in either.
    d->EdtSun->selectAll();
    d->EdtSun->insert(QStringLiteral("34 50"));
    EXPECT_EQ(d->EdtSun->text(), QStringLiteral("3450"));
    d->EdtYing->setText(QStringLiteral("3600"));

    QTest::keyClick(d->EdtSun, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(d->IsOk());
    EXPECT_EQ(r.Calls, 1);
    EXPECT_EQ(r.Text, QStringLiteral("螺纹钢,合约:2410,进场点:3500,止损点:3450,止盈点:3600,多"));
    EXPECT_EQ(r.Hidden, QStringLiteral("交易品种代码=rb,交易品种=螺纹钢,交易单位=10,合约=2410,"
                                       "进场点=3500,止损点=3450,止盈点=3600"));
}

TEST_F(ComposerTest, OneDialogKeepsItsValuesBetweenUses) {
    TInstructionComposer composer(FDictionary);
    TResult first;
    composer.Compose(nullptr, Collect(first));
    TfrmCreateZhiLin* d = composer.Dialog();
    Choose(d, QStringLiteral("SR"));
    d->EdtJin->setText(QStringLiteral("6500"));
    d->BtnCreate->click();
    EXPECT_EQ(first.Text, QStringLiteral("白糖,进场点:6500"));

    TResult second;
    composer.Compose(nullptr, Collect(second));
    EXPECT_EQ(composer.Dialog(), d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->dblcGoods->Code(), QStringLiteral("SR"));
    EXPECT_EQ(d->EdtJin->text(), QStringLiteral("6500"));
    d->BtnClose->click();
    EXPECT_FALSE(d->IsOk());
    EXPECT_EQ(second.Calls, 0);
    // The strings are there even after "取消".
    EXPECT_EQ(d->HeYue(), QStringLiteral("交易品种代码=SR,交易品种=白糖,交易单位=10,进场点=6500"));
}

// After an earlier "生成", every way of cancelling the next run leaves the
// room's instruction as it was: the edited fields are no new result.
TEST_F(ComposerTest, CancellingAfterAnEarlierResultYieldsNothing) {
    const std::vector<std::pair<const char*, std::function<void(TfrmCreateZhiLin*)>>> cancels{
        {"Esc", [](TfrmCreateZhiLin* d) { QTest::keyClick(d->EdtSun, Qt::Key_Escape); }},
        {"close box", [](TfrmCreateZhiLin* d) { d->close(); }},
        {"取消", [](TfrmCreateZhiLin* d) { d->BtnClose->click(); }},
    };
    for (const auto& [how, cancel] : cancels) {
        SCOPED_TRACE(how);
        TInstructionComposer composer(FDictionary);
        TResult first;
        composer.Compose(nullptr, Collect(first));
        TfrmCreateZhiLin* d = composer.Dialog();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        Choose(d, QStringLiteral("rb"));
        d->EdtJin->setText(QStringLiteral("3600"));
        d->EdtSun->setText(QStringLiteral("3500"));
        d->BtnCreate->click();
        ASSERT_EQ(first.Calls, 1);
        EXPECT_TRUE(first.Text.endsWith(QStringLiteral(",多")));

        TResult second;
        composer.Compose(nullptr, Collect(second));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        // Long flipped to short, then thought better of.
        d->EdtSun->setText(QStringLiteral("3700"));
        cancel(d);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(d->IsOk());
        EXPECT_EQ(second.Calls, 0);
        EXPECT_EQ(first.Calls, 1);

        // The next "生成" is a result again.
        TResult third;
        composer.Compose(nullptr, Collect(third));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        QTest::keyClick(d->EdtSun, Qt::Key_Return);
        EXPECT_EQ(third.Calls, 1);
        EXPECT_TRUE(third.Text.endsWith(QStringLiteral(",空")));
    }
}

TEST_F(ComposerTest, TheUnitIsTheChosenCodesNotTheHighlightedRows) {
    TfrmCreateZhiLin d(FDictionary);
    Choose(&d, QStringLiteral("IF"));
    // The drop-down is opened again and another row highlighted, then
    // closed without a choice.
    d.dblcGoods->Table()->selectRow(0);
    EXPECT_EQ(d.Instruction().Unit, QStringLiteral("300"));
    EXPECT_TRUE(d.HeYue().contains(QStringLiteral("交易单位=300")));
}

TEST_F(ComposerTest, AMissingDictionaryIsReportedAndNothingCanBeChosen) {
    TfrmCreateZhiLin d(FDir.filePath(QStringLiteral("none.mdb")));
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_TRUE(FBoxes[0].startsWith(QStringLiteral("错误|找不到交易品种字典")));
    EXPECT_EQ(d.dblcGoods->count(), 0);
}

} // namespace
