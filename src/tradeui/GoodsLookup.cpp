#include "GoodsLookup.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace {
constexpr int kRowRole = Qt::UserRole + 1; // index into the dictionary, -1 for a foreign code
}

void TGoodsLookup::FitColumns() {
    const QFontMetrics metrics = FTable->fontMetrics();
    const int ch = metrics.horizontalAdvance(QLatin1Char('0'));
    const int margins =
        2 * (FTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FTable) + 1);
    int total = 0;
    for (int column = 0; column < int(std::size(kColumnChars)); ++column) {
        // Never narrower than the listed width, and no value is cut (a unit
        // of 1000 in a three-character column would read as "1…").
        int width = kColumnChars[column] * ch;
        for (int row = 0; row < FModel->rowCount(); ++row)
            if (const QStandardItem* item = FModel->item(row, column))
                width = std::max(width, metrics.horizontalAdvance(item->text()));
        width += margins;
        FTable->setColumnWidth(column, width);
        total += width;
    }
    FTable->setMinimumWidth(total);
}

TGoodsLookup::TGoodsLookup(QWidget* parent)
    : QComboBox(parent), FModel(new QStandardItemModel(0, 4, this)), FTable(new QTableView(this)) {
    setEditable(false);
    FModel->setHorizontalHeaderLabels({QStringLiteral("代码"), QStringLiteral("品种"),
                                       QStringLiteral("交易单位"), QStringLiteral("交易所")});
    setModel(FModel);
    setModelColumn(0);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->verticalHeader()->setVisible(false);
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    FTable->setShowGrid(false);
    FTable->setWordWrap(false);
    setView(FTable);
    // Widths in characters (a Chinese character counts two): 5, 10, 3 and
    // 30, each with the cell's margins. The unit's title is wider than its
    // column: its tool tip holds it whole.
    FitColumns();
    FModel->setHeaderData(2, Qt::Horizontal, QStringLiteral("交易单位"), Qt::ToolTipRole);
    // A scrolling list of 16 rows under the box, not a menu the height of
    // the screen over it.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(16);
    setMinimumContentsLength(6);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const int row = itemData(index, kRowRole).toInt();
        if (FDictionary && row >= 0 && row < FDictionary->Rows().size())
            emit GoodsChosen(FDictionary->Rows()[row]);
    });
}

void TGoodsLookup::SetDictionary(std::shared_ptr<const TGoodsDictionary> dictionary) {
    const QString code = Code();
    FDictionary = std::move(dictionary);
    FModel->removeRows(0, FModel->rowCount());
    if (FDictionary) {
        const QList<TGoodsRow>& rows = FDictionary->Rows();
        FModel->setRowCount(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const TGoodsRow& r = rows[i];
            auto* codeItem = new QStandardItem(r.TypeEN);
            codeItem->setData(i, kRowRole);
            FModel->setItem(i, 0, codeItem);
            FModel->setItem(i, 1, new QStandardItem(r.Type));
            FModel->setItem(i, 2, new QStandardItem(r.Unit));
            FModel->setItem(i, 3, new QStandardItem(r.Belong));
        }
    }
    FitColumns();
    SetCode(code);
}

QString TGoodsLookup::Code() const {
    return currentIndex() < 0 ? QString() : currentText();
}

void TGoodsLookup::SetCode(const QString& code) {
    // A foreign code added earlier goes when another is set.
    for (int i = count() - 1; i >= 0; --i)
        if (itemData(i, kRowRole).toInt() < 0)
            removeItem(i);
    if (code.isEmpty()) {
        setCurrentIndex(-1);
        return;
    }
    int index = findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        addItem(code);
        index = count() - 1;
        setItemData(index, -1, kRowRole);
    }
    setCurrentIndex(index);
}

const TGoodsRow* TGoodsLookup::Row() const {
    const int index = currentIndex();
    if (index < 0 || !FDictionary)
        return nullptr;
    const int row = itemData(index, kRowRole).toInt();
    return row >= 0 && row < FDictionary->Rows().size() ? &FDictionary->Rows()[row] : nullptr;
}

void TGoodsLookup::showPopup() {
    QComboBox::showPopup();
    // The popup's container hides the scroll bar; with 76 goods the user
    // should see that the list goes on.
    FTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}
