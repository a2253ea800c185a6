/*
 * Tests inclusive rectangles for overlap, joins them into bounding boxes and grows the list of
 * dirty ones.
 */
#include "ui/Rect.h"

#include <algorithm>

namespace korvel {

bool Rect::intersects(const Rect& a, const Rect& b) {
    if (a.isUnset() || b.isUnset()) {
        return false;
    }
    return b.left <= a.right && a.left <= b.right && b.top <= a.bottom && a.top <= b.bottom;
}

void Rect::unite(Rect& a, const Rect& b) {
    // Without this, joining the empty (0, -1, 0, -1) to (50, 50, 60, 60) would stretch the box to
    // the origin.
    if (a.isEmpty()) {
        a = b;
        return;
    }
    if (b.isEmpty()) {
        return;
    }
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

void RectArray::reset() {
    std::vector<Rect> fresh;
    fresh.reserve(kCapacity);
    rects_.swap(fresh);
}

void RectArray::append(const Rect& r) {
    // Growth may move the storage, so references from operator[] do not outlive an append.
    if (rects_.size() == rects_.capacity()) {
        rects_.reserve(rects_.size() + kCapacity);
    }
    rects_.push_back(r);
}

}  // namespace korvel
