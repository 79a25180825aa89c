#include "HistoryHitDelegate.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr int Margin = 4;

// On the selection colour, the caption's grey and the text's own colour
// give way to the selection's text colour; a marked match keeps its own
// background with the ordinary text colour, which reads on it.
void UseSelectionText(QTextDocument& document, const QPalette& palette) {
    QList<std::pair<int, int>> plain;
    QList<std::pair<int, int>> marked;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextFragment f = it.fragment(); f.isValid())
                (f.charFormat().background().style() == Qt::NoBrush ? plain : marked)
                    .append({f.position(), f.position() + f.length()});
    QTextCursor cursor(&document);
    const auto colour = [&](const QList<std::pair<int, int>>& ranges, const QColor& c) {
        QTextCharFormat format;
        format.setForeground(c);
        for (const auto& [from, to] : ranges) {
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    };
    colour(plain, palette.color(QPalette::HighlightedText));
    colour(marked, palette.color(QPalette::Text));
}

} // namespace

void THistoryHitDelegate::Layout(QTextDocument& document, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    document.setDefaultFont(option.font);
    document.setDocumentMargin(Margin);
    document.setHtml(index.data(HtmlRole).toString());
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    document.setTextWidth(std::max(width, 50));
    if (option.state & QStyle::State_Selected)
        UseSelectionText(document, option.palette);
}

void THistoryHitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    QTextDocument document;
    Layout(document, option, index);
    painter->save();
    painter->translate(option.rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    if (option.state & QStyle::State_Selected)
        context.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
    context.clip = QRectF(QPointF(), QSizeF(option.rect.size()));
    painter->setClipRect(context.clip);
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize THistoryHitDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QTextDocument document;
    Layout(document, option, index);
    return QSize(int(document.textWidth()), int(document.size().height()));
}
