/*
 * Collects the points of a pointer stroke with their steps and times, and decides whether they
 * form a swipe, in which direction and how fast. Points are added in the order they occur, and
 * classify can then be asked without changing the stroke. It fits a line to tell sideways from
 * upright movement, then takes the speed from the last few steps along that axis. Clearing makes
 * the object ready for the next stroke.
 */
#include "ui/input/GestureStroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvel {
namespace {

// The least-squares line y = m x + b through the points, and the extents
// of the fitted points along x and y.
struct LineFit {
    float slope = 0;
    int extentX = 0;
    int extentY = 0;
};

// Needs at least one point. For (0,0) and (10,20) the sums give a slope of (2*200 - 10*20) /
// (2*100 - 10*10) = 2.
LineFit fitLine(const std::vector<StrokePoint>& points) {
    int64_t n = int64_t(points.size());
    int64_t sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (const StrokePoint& p : points) {
        sx += p.x;
        sy += p.y;
        sxy += int64_t(p.x) * p.y;
        sxx += int64_t(p.x) * p.x;
    }
    LineFit fit;
    fit.extentX = points.back().x - points.front().x;
    const int64_t denominator = n * sxx - sx * sx;
    if (denominator == 0) {
        fit.slope = std::nanf("");  // one column: no line y = m x + b
        return fit;
    }
    fit.slope = float(n * sxy - sx * sy) / float(denominator);
    const float intercept = (float(sy) - fit.slope * float(sx)) / float(n);
    // The clamp keeps the difference of two fitted values within two thousand million, which still
    // fits an int.
    const auto fitted = [&](const StrokePoint& p) {
        return int64_t(std::clamp(double(fit.slope) * p.x + intercept, -1e9, 1e9));
    };
    fit.extentY = int(fitted(points.back()) - fitted(points.front()));
    return fit;
}

bool isSteep(float slope) {
    return slope > 1.0f || slope < -1.0f;
}

}  // namespace

void GestureStroke::addPoint(UIPoint point) {
    // A repeated point returns before the clock is read, so time spent at rest counts towards the
    // next point that differs.
    if (!points_.empty() && points_.back().x == point.x && points_.back().y == point.y) {
        return;
    }
    const int64_t lapMs = clock_.lap() / 1000;
    StrokePoint p{point.x, point.y, 0, 0, int32_t(lapMs)};
    if (!points_.empty()) {
        p.dx = point.x - points_.back().x;
        p.dy = point.y - points_.back().y;
    } else {
        p.dt = 0;
    }
    points_.push_back(p);
    totalTime_ += uint32_t(p.dt);
}

void GestureStroke::clear() {
    // Swapping with an empty vector also frees the storage, which clear() would keep.
    std::vector<StrokePoint>().swap(points_);
    totalTime_ = 0;
    clock_ = Stopwatch();
}

bool GestureStroke::classify(Swipe& out) const {
    out = Swipe{};
    const size_t n = points_.size();
    if (n < 2) {
        return false;
    }
    bool horizontalAxis = false;
    int direction = kSwipeNone;
    LineFit fit = fitLine(points_);
    int verticalExtent = 0;
    if (!isSteep(fit.slope) && !std::isnan(fit.slope) && std::abs(fit.extentX) >= kMinHorizontalExtent) {
        direction = fit.extentX < 0 ? kSwipeLeft : kSwipeRight;
        horizontalAxis = true;
    } else if (std::isnan(fit.slope)) {
        // Every point on one column: the movement is along y.
        verticalExtent = points_.back().y - points_.front().y;
    } else if (isSteep(fit.slope)) {
        // A steep line is fitted with x and y exchanged, so extentX of the result is the movement
        // along y.
        std::vector<StrokePoint> swapped = points_;
        for (StrokePoint& p : swapped) {
            std::swap(p.x, p.y);
            std::swap(p.dx, p.dy);
        }
        verticalExtent = fitLine(swapped).extentX;
    } else {
        verticalExtent = fit.extentY;
    }
    if (direction == kSwipeNone) {
        if (std::abs(verticalExtent) < kMinVerticalExtent) {
            return false;
        }
        direction = verticalExtent < 0 ? kSwipeUp : kSwipeDown;
    }
    const auto along = [horizontalAxis](const StrokePoint& p) { return horizontalAxis ? p.dx : p.dy; };
    double speed = 0;
    if (n > 2) {
        // Averages up to three steps and leaves out the final one: six points use indexes 2, 3 and
        // 4. Index 0 is never used, as it has no step.
        const size_t first = std::max<size_t>(1, n - 4);
        const size_t last = std::max<size_t>(1, n - 1);
        int64_t move = 0, time = 0;
        for (size_t i = first; i < last; ++i) {
            move += along(points_[i]);
            time += points_[i].dt;
        }
        const int64_t k = std::max<int64_t>(1, int64_t(last - first));
        double meanTime = double(time) / double(k);
        if (meanTime <= 0) {
            meanTime = double(totalTime_) / double(k);
        }
        if (meanTime <= 0 || meanTime > double(totalTime_)) {
            return false;
        }
        // Units per second: a mean step of 20 in a mean time of 10 ms gives 2000.
        speed = std::floor(std::abs(double(move) / double(k)) / meanTime * 1000.0);
        if (speed <= 0) {
            return false;
        }
    } else {
        if (totalTime_ == 0) {
            return false;
        }
        speed = std::abs(double(along(points_[1]))) / double(totalTime_) * 1000.0;
        // A two-point stroke this slow still counts as a swipe, with speed 0, whereas a longer
        // stroke with speed 0 is refused above.
        if (speed < 1) {
            speed = 0;
        }
    }
    out.direction = direction;
    out.speed = int(std::min(speed, 2147483647.0));
    out.start = {points_.front().x, points_.front().y};
    out.end = {points_.back().x, points_.back().y};
    return true;
}

}  // namespace korvel
