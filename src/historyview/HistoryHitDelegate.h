#pragma once

#include <QStyledItemDelegate>

class QTextDocument;

// Draws a search hit of the history viewer from the HTML in its HtmlRole
// (the place, sender and time over the marked text; every text in it
// escaped by THistorySearch, so nothing stored can add markup).
class THistoryHitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int HtmlRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The hit as it is drawn for option: selected, its text (all but a
    // marked match) takes the selection's text colour.
    static void Layout(QTextDocument& document, const QStyleOptionViewItem& option,
                       const QModelIndex& index);
};
