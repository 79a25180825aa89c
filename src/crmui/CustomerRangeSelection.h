#pragma once

#include <QObject>
#include <QPersistentModelIndex>

class QAbstractItemView;

// Range selection of the customer grid as staff know it: a plain left click
// remembers the clicked row as the anchor; a Shift click then selects every
// row from the anchor to the clicked one, in either direction, and forgets
// the anchor. A Shift click without an anchor sets one.
class TCustomerRangeSelection : public QObject {
public:
    explicit TCustomerRangeSelection(QAbstractItemView* view);

    bool HasAnchor() const { return FAnchor.isValid(); }
    int AnchorRow() const { return FAnchor.isValid() ? FAnchor.row() : -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* FView;
    QObject* FViewport;
    QPersistentModelIndex FAnchor;
    bool FSwallowRelease = false;
};
