// Screen rectangles of the user interface: inclusive bounds in screen
// coordinates, with (0, -1, 0, -1) as the empty rectangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

struct UIPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const UIPoint&) const = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = -1;
    int32_t right = 0;
    int32_t bottom = -1;

    bool operator==(const Rect&) const = default;
    bool isEmpty() const { return *this == Rect{}; }
    // A rectangle that was never set: all four coordinates 0.
    bool isUnset() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool contains(UIPoint p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
    int64_t area() const { return int64_t(right - left + 1) * (bottom - top + 1); }

    // Unset rectangles never meet anything; edges count as inside.
    static bool intersects(const Rect& a, const Rect& b);
    // Widens a to the bounding box of both; an empty a takes b.
    static void unite(Rect& a, const Rect& b);
};

// The dirty rectangles of a dialog, grown in steps of ten.
class RectArray {
public:
    static constexpr size_t kCapacity = 10;

    RectArray() { reset(); }
    void reset();
    void append(const Rect& r);
    size_t count() const { return rects_.size(); }
    Rect& operator[](size_t i) { return rects_[i]; }
    const Rect& operator[](size_t i) const { return rects_[i]; }
    std::vector<Rect>::const_iterator begin() const { return rects_.begin(); }
    std::vector<Rect>::const_iterator end() const { return rects_.end(); }

private:
    std::vector<Rect> rects_;
};

}  // namespace korvel
