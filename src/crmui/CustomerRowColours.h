#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <optional>

// The background a customer row is drawn with, when it has one of its own:
// a stock investor, an opened account, a trading customer; later rules win,
// so a row both opened and trading shows as trading.
std::optional<QColor> CustomerRowColour(bool stockInvestor, bool opened, bool trading);
QColor CustomerSelectionColour();

// Draws the customer grid's cells: the row's state colour from the model's
// background, and selected cells in the selection colour with white text
// whatever the style would use (staff read the state colours, so the
// selection must look the same on every desktop).
class TCustomerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
