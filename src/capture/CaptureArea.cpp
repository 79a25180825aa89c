#include "CaptureArea.h"

#include <cmath>

QRect NormalisedArea(const QPoint& a, const QPoint& b) {
    const int left = std::min(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const int right = std::max(a.x(), b.x());
    const int bottom = std::max(a.y(), b.y());
    return QRect(left, top, right - left, bottom - top);
}

void TCaptureSelection::DragTo(const QPoint& p) {
    From = Start;
    To = p;
    HasSelection = true;
}

QRect TCaptureSelection::Area() const {
    return HasSelection ? NormalisedArea(From, To) : QRect();
}

bool TCaptureSelection::Contains(const QPoint& p) const {
    const QRect r = Area();
    return HasSelection && p.x() >= r.left() && p.y() >= r.top() && p.x() <= r.left() + r.width() &&
           p.y() <= r.top() + r.height();
}

bool TCaptureSelection::IsEmpty() const {
    const QRect r = Area();
    return !HasSelection || r.width() <= 0 || r.height() <= 0;
}

TCaptureSelection& TCaptureSelection::Shared() {
    static TCaptureSelection selection;
    return selection;
}

QRect DeviceArea(const QRect& logical, qreal ratio, const QSize& pictureSize) {
    if (logical.width() <= 0 || logical.height() <= 0 || ratio <= 0)
        return {};
    // Edges are scaled, not sizes, so neighbouring areas share their edge
    // pixels exactly at fractional ratios too.
    const int left = int(std::lround(logical.left() * ratio));
    const int top = int(std::lround(logical.top() * ratio));
    const int right = int(std::lround((logical.left() + logical.width()) * ratio));
    const int bottom = int(std::lround((logical.top() + logical.height()) * ratio));
    return QRect(left, top, right - left, bottom - top)
        .intersected(QRect(QPoint(0, 0), pictureSize));
}

QImage CropCapture(const QImage& screen, const QRect& logical, qreal ratio) {
    const QRect device = DeviceArea(logical, ratio, screen.size());
    if (device.isEmpty())
        return {};
    QImage cut = screen.copy(device);
    cut.setDevicePixelRatio(1.0); // the file keeps every device pixel
    return cut;
}
