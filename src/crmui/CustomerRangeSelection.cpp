#include "CustomerRangeSelection.h"

#include <QAbstractItemView>
#include <QItemSelection>
#include <QMouseEvent>

TCustomerRangeSelection::TCustomerRangeSelection(QAbstractItemView* view)
    : QObject(view), FView(view), FViewport(view->viewport()) {
    FViewport->installEventFilter(this);
}

bool TCustomerRangeSelection::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the viewport kept at the start: while the view is being
    // destroyed its viewport still gets events, and the view may no longer
    // be asked for anything.
    if (watched != FViewport)
        return false;
    if (event->type() == QEvent::MouseButtonRelease && FSwallowRelease) {
        // The press made the selection; the view's own release handling
        // would otherwise toggle the clicked row again.
        FSwallowRelease = false;
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QModelIndex clicked = FView->indexAt(mouse->position().toPoint());
    if (!clicked.isValid())
        return false;
    const bool shift = mouse->modifiers() & Qt::ShiftModifier;
    if (!shift || !FAnchor.isValid()) {
        FAnchor = clicked.siblingAtColumn(0);
        return false;
    }
    QAbstractItemModel* model = FView->model();
    const int first = std::min(FAnchor.row(), clicked.row());
    const int last = std::max(FAnchor.row(), clicked.row());
    const QItemSelection range(model->index(first, 0),
                               model->index(last, model->columnCount() - 1));
    FView->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    FView->selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::NoUpdate);
    FAnchor = QPersistentModelIndex();
    FSwallowRelease = true;
    return true;
}
