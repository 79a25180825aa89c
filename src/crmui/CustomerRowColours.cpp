/*
 * Picks a customer row's background from three flags, and has the delegate paint selected cells in
 * fixed colours by rewriting the style option before the cell is drawn.
 */
#include "CustomerRowColours.h"

std::optional<QColor> CustomerRowColour(bool stockInvestor, bool opened, bool trading) {
    std::optional<QColor> colour;
    if (stockInvestor)
        colour = QColor(0xC0, 0xDC, 0xC0);
    if (opened)
        colour = QColor(0xFF, 0xFF, 0x9B);
    if (trading)
        colour = QColor(0xFF, 0x80, 0x40);
    return colour;
}

QColor CustomerSelectionColour() {
    return QColor(0x00, 0x00, 0x80);
}

void TCustomerRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const {
    // Must come first: it fills the option from the model, the state colour included, and would
    // overwrite the colours set below.
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_Selected) {
        // Drawn as an ordinary cell with the selection's colours, so no
        // style's highlight or focus frame covers them.
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        option->backgroundBrush = CustomerSelectionColour();
        option->palette.setColor(QPalette::Text, Qt::white);
    }
    option->state &= ~QStyle::State_HasFocus;
}
