// The stepping of one-pixel lines in 16.16 fixed point: one step per pixel
// along the major axis, the minor coordinate carried in 16.16. The range
// helpers find the steps whose pixels lie in given rows or columns without
// walking the others, so a line far outside the surface costs nothing and
// still keeps its step count (dash patterns stay aligned).
#pragma once

#include <algorithm>
#include <cstdint>

namespace korvel {

struct LineStepper {
    bool xMajor = true;
    int64_t steps = 0;       // pixels are the steps 0 .. steps
    int64_t majorStart = 0;  // x for x-major lines, y otherwise
    int64_t majorDir = 1;    // +1 or -1
    int64_t minorStart = 0;  // 16.16
    int64_t minorStep = 0;   // 16.16

    // The thin-line stepping of a line whose endpoints are ordered y0 <= y1.
    static LineStepper thin(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        LineStepper s;
        const int64_t dx = x1 - x0;
        const int64_t dy = y1 - y0;
        if (dy <= (dx < 0 ? -dx : dx)) {
            s.xMajor = true;
            s.steps = dx < 0 ? -dx : dx;
            s.majorStart = x0;
            s.majorDir = dx < 0 ? -1 : 1;
            s.minorStart = (y0 * 65536) | 0x8000;
            const int64_t step = dx == 0 ? 0 : (dy * 65536) / dx;
            s.minorStep = step < 0 ? -step : step;
        } else {
            s.xMajor = false;
            s.steps = dy;
            s.majorStart = y0;
            s.majorDir = 1;
            s.minorStart = (x0 * 65536) | 0x8000;
            s.minorStep = (dx * 65536) / dy;
        }
        return s;
    }

    int64_t major(int64_t i) const { return majorStart + i * majorDir; }
    int64_t minor(int64_t i) const { return floorShift(minorStart + i * minorStep); }
    int64_t x(int64_t i) const { return xMajor ? major(i) : minor(i); }
    int64_t y(int64_t i) const { return xMajor ? minor(i) : major(i); }

    static int64_t floorShift(int64_t v) { return v >= 0 ? v >> 16 : -((-v + 65535) >> 16); }
    static int64_t floorDiv(int64_t a, int64_t b) {
        const int64_t q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }
    static int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

    // Narrows [first, last] to the steps whose major coordinate is in [lo, hi].
    void limitMajor(int64_t lo, int64_t hi, int64_t& first, int64_t& last) const {
        const int64_t a = majorDir > 0 ? lo - majorStart : majorStart - hi;
        const int64_t b = majorDir > 0 ? hi - majorStart : majorStart - lo;
        first = std::max(first, a);
        last = std::min(last, b);
    }

    // Narrows [first, last] to the steps whose minor coordinate is in [lo, hi].
    void limitMinor(int64_t lo, int64_t hi, int64_t& first, int64_t& last) const {
        const int64_t low = lo * 65536;
        const int64_t high = hi * 65536 + 65535;
        if (minorStep == 0) {
            if (minorStart < low || minorStart > high) last = first - 1;
            return;
        }
        if (minorStep > 0) {
            first = std::max(first, ceilDiv(low - minorStart, minorStep));
            last = std::min(last, floorDiv(high - minorStart, minorStep));
        } else {
            first = std::max(first, ceilDiv(high - minorStart, minorStep));
            last = std::min(last, floorDiv(low - minorStart, minorStep));
        }
    }

    // Steps whose pixel lies in the rectangle [0, width) x [0, height).
    void limitToSurface(int width, int height, int64_t& first, int64_t& last) const {
        first = 0;
        last = steps;
        if (xMajor) {
            limitMajor(0, width - 1, first, last);
            limitMinor(0, height - 1, first, last);
        } else {
            limitMajor(0, height - 1, first, last);
            limitMinor(0, width - 1, first, last);
        }
    }
};

}  // namespace korvel
