// The points of one pen stroke from press to release, and the decision
// whether the stroke was a swipe: left 1, right 2, down 3, up 4, with a
// speed in pixels per second along the swipe.
#pragma once

#include "core/threading/Stopwatch.h"
#include "ui/Rect.h"

#include <cstdint>
#include <vector>

namespace korvel {

enum SwipeDirection : int {
    kSwipeNone = 0,
    kSwipeLeft = 1,
    kSwipeRight = 2,
    kSwipeDown = 3,
    kSwipeUp = 4,
};

struct StrokePoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;  // to the previous point; 0 for the first
    int32_t dy = 0;
    int32_t dt = 0;  // milliseconds since the previous point
};

struct Swipe {
    int direction = kSwipeNone;
    int speed = 0;
    UIPoint start;
    UIPoint end;
};

class GestureStroke {
public:
    static constexpr int kMinHorizontalExtent = 50;
    static constexpr int kMinVerticalExtent = 15;

    // A point equal to the last one is ignored.
    void addPoint(UIPoint point);
    void clear();
    // True when the stroke was a swipe; out is reset first.
    bool classify(Swipe& out) const;

    const std::vector<StrokePoint>& points() const { return points_; }
    uint32_t totalTime() const { return totalTime_; }

private:
    uint32_t totalTime_ = 0;
    std::vector<StrokePoint> points_;
    Stopwatch clock_;
};

}  // namespace korvel
