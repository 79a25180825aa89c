#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

// The capture's selection: the point where the last press happened and the
// area as last dragged (its start point, the point it was dragged to). It
// belongs to the capture function as a whole, so a new capture starts with
// the previous area. A press alone moves Start, not the area.
struct TCaptureSelection {
    QPoint Start;
    QPoint From;
    QPoint To;
    bool HasSelection = false;

    // A drag with the left button to `p`: the area becomes (Start, p).
    void DragTo(const QPoint& p);

    // The dragged area with left <= right and top <= bottom, so an area
    // dragged from the bottom right can be captured like any other.
    QRect Area() const;
    // Inside the area or on its edge; an area dragged along a line can
    // still be aimed at, and then ends like Escape.
    bool Contains(const QPoint& p) const;
    // No pixels to capture: capturing it is the same as Escape.
    bool IsEmpty() const;

    // The one selection of the program.
    static TCaptureSelection& Shared();
};

// The normalised rectangle between two corners; right and bottom exclusive.
QRect NormalisedArea(const QPoint& a, const QPoint& b);

// An area in logical (device-independent) pixels of a screen picture whose
// device-pixel ratio is `ratio`, as device pixels, clipped to the picture.
QRect DeviceArea(const QRect& logical, qreal ratio, const QSize& pictureSize);

// The area cut out of a frozen screen picture; its ratio is the picture's
// width in device pixels over the screen's logical width. Null when nothing
// of the area lies on the picture.
QImage CropCapture(const QImage& screen, const QRect& logical, qreal ratio);
