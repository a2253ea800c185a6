// One-pixel, dashed, anti-aliased and wide lines of the raster canvas. They
// draw in the packed stroke colour (or the given colours), ignore its alpha,
// and are limited by the surface's edges, not by the clip rectangle.
#include "graphics/canvas/LineStepper.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdlib>

namespace korvel {

namespace {

constexpr uint32_t kFirstPatternBit = 0x80000000u;
constexpr int kFarCoordinate = 1 << 29;
constexpr int kWidestHalfPen = 1 << 16;

uint32_t patternBitAt(int64_t index) {
    return kFirstPatternBit >> (index & 31);
}

void orderByY(int& x0, int& y0, int& x1, int& y1) {
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
}

}  // namespace

uint32_t fixedInvSqrt(uint32_t n) {
    if (n == 0) return 0;
    if (n == 1) return 65536;
    // n = m x 2^e with m in [2, 4); the three bits below the leading one
    // pick the seed 1/sqrt(m), which is then scaled by 2^(-e/2).
    static constexpr int64_t kSeeds[8] = {46340, 43690, 41448, 39519, 37837, 36352, 35030, 33842};
    const int lead = 31 - std::countl_zero(n);
    const int exponent = lead - 1;
    const uint32_t index = lead >= 3 ? (n >> (lead - 3)) & 7 : (n << (3 - lead)) & 7;
    int64_t y = kSeeds[index] >> (exponent / 2);
    if (exponent & 1) {
        y = (y * 46340) >> 16;
    }
    for (int i = 0; i < 3; ++i) {
        // n x y^2 stays near 2^32 whatever n is, so it is kept whole.
        const int64_t product = (int64_t(n) * y * y) >> 16;
        y = (y * ((int64_t(3) << 16) - product)) >> 17;
    }
    return uint32_t(std::max<int64_t>(y, 0));
}

void RasterCanvas::plot(int x, int y, uint16_t colour) {
    if (unsigned(x) < width_ && unsigned(y) < height_) {
        pixels_[size_t(y) * width_ + size_t(x)] = colour;
    }
}

// Calls pixel(x, y, step) for the steps of the thin-line stepping that land
// on the surface; hidden steps are counted but not walked.
template <typename PixelFn>
void RasterCanvas::stepLine(int x0, int y0, int x1, int y1, PixelFn&& pixel) {
    orderByY(x0, y0, x1, y1);
    const LineStepper line = LineStepper::thin(x0, y0, x1, y1);
    int64_t first = 0;
    int64_t last = 0;
    line.limitToSurface(width_, height_, first, last);
    for (int64_t i = first; i <= last; ++i) {
        pixel(int(line.x(i)), int(line.y(i)), i);
    }
    patternBit = patternBitAt(line.steps + 1);
}

void RasterCanvas::drawThinLine(int x0, int y0, int x1, int y1) {
    if (pixels_ == nullptr) return;
    const uint16_t colour = uint16_t(strokePacked);
    stepLine(x0, y0, x1, y1, [&](int x, int y, int64_t) { plot(x, y, colour); });
}

void RasterCanvas::drawPatternLine(int x0, int y0, int x1, int y1) {
    if (pixels_ == nullptr) return;
    const uint16_t colour = uint16_t(strokePacked);
    stepLine(x0, y0, x1, y1, [&](int x, int y, int64_t i) {
        if (patternBitAt(i) & dashPattern) plot(x, y, colour);
    });
}

void RasterCanvas::drawTwoColourPatternLine(int x0, int y0, int x1, int y1, uint32_t colourOn, uint32_t colourOff) {
    if (pixels_ == nullptr) return;
    const uint16_t on = argbTo565(colourOn);
    const uint16_t off = argbTo565(colourOff);
    stepLine(x0, y0, x1, y1, [&](int x, int y, int64_t i) { plot(x, y, (patternBitAt(i) & dashPattern) ? on : off); });
}

void RasterCanvas::drawWidePatternLine(int x0, int y0, int x1, int y1) {
    const bool horizontal = y0 == y1 && x0 != x1;
    for (int i = 0; i < penWidth; ++i) {
        if (horizontal) {
            drawPatternLine(x0, y0 + i, x1, y1 + i);
        } else {
            drawPatternLine(x0 + i, y0, x1 + i, y1);
        }
    }
}

// Xiaolin Wu's line with a 16-bit error accumulator: the accumulator after
// step i is (i x adjust) & 0xFFFF and the minor axis has moved by
// (i x adjust) >> 16, which lets hidden steps be skipped.
void RasterCanvas::drawAntialiasedLine(int x0, int y0, int x1, int y1) {
    if (pixels_ == nullptr) return;
    orderByY(x0, y0, x1, y1);
    const uint16_t colour = uint16_t(strokePacked);
    plot(x0, y0, colour);
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    const int64_t adx = std::llabs(dx);
    const int xdir = dx < 0 ? -1 : 1;
    if (dx == 0 || dy == 0 || adx == dy) {
        LineStepper line = LineStepper::thin(x0, y0, x1, y1);
        int64_t first = 0;
        int64_t last = 0;
        line.limitToSurface(width_, height_, first, last);
        for (int64_t i = std::max<int64_t>(first, 1); i <= last; ++i) plot(int(line.x(i)), int(line.y(i)), colour);
        plot(x1, y1, colour);
        return;
    }
    LineStepper wu;
    wu.xMajor = dy < adx;
    wu.steps = wu.xMajor ? adx : dy;
    wu.majorStart = wu.xMajor ? x0 : y0;
    wu.majorDir = wu.xMajor ? xdir : 1;
    wu.minorStart = int64_t(wu.xMajor ? y0 : x0) * 65536;
    const int64_t adjust = wu.xMajor ? (dy << 16) / adx : (adx << 16) / dy;
    wu.minorStep = wu.xMajor ? adjust : xdir * adjust;
    int64_t first = 1;
    int64_t last = wu.steps - 1;
    if (wu.xMajor) {
        wu.limitMajor(0, width_ - 1, first, last);
        wu.limitMinor(-1, height_ - 1, first, last);
    } else {
        wu.limitMajor(0, height_ - 1, first, last);
        wu.limitMinor(xdir > 0 ? -1 : 0, xdir > 0 ? width_ - 1 : width_, first, last);
    }
    // The accumulator moves by adjust a step; each step blends the pixel on
    // the line's side of the minor axis and its neighbour, either of which
    // may lie just off the surface.
    const int W = width_;
    const int H = height_;
    int64_t accumulator = first * adjust;
    if (wu.xMajor) {
        for (int64_t i = first; i <= last; ++i, accumulator += adjust) {
            const int w = int((accumulator & 0xFFFF) >> 8);
            const int y = int(y0 + (accumulator >> 16));
            const ptrdiff_t at = ptrdiff_t(y) * W + ptrdiff_t(wu.major(i));
            if (y >= 0) pixels_[at] = blend565(pixels_[at], colour, 255 - w);
            if (y + 1 < H) pixels_[at + W] = blend565(pixels_[at + W], colour, w);
        }
    } else {
        for (int64_t i = first; i <= last; ++i, accumulator += adjust) {
            const int w = int((accumulator & 0xFFFF) >> 8);
            const int x = int(x0 + xdir * (accumulator >> 16));
            uint16_t* row = pixels_ + ptrdiff_t(wu.major(i)) * W;
            if (unsigned(x) < unsigned(W)) row[x] = blend565(row[x], colour, 255 - w);
            if (unsigned(x + xdir) < unsigned(W)) row[x + xdir] = blend565(row[x + xdir], colour, w);
        }
    }
    plot(x1, y1, colour);
}

void RasterCanvas::fillDisc(int cx, int cy, int r) {
    if (pixels_ == nullptr || r < 0) return;
    const uint16_t colour = uint16_t(strokePacked);
    auto span = [&](int y, int xa, int xb) {
        if (unsigned(y) >= height_) return;
        xa = std::max(xa, 0);
        xb = std::min(xb, int(width_) - 1);
        if (xa <= xb) std::fill_n(pixels_ + size_t(y) * width_ + size_t(xa), size_t(xb - xa + 1), colour);
    };
    int f = 1 - r;
    int ddx = 0;
    int ddy = -2 * r;
    int x = 0;
    int y = r;
    span(cy, cx - r, cx + r);
    plot(cx, cy + r, colour);
    plot(cx, cy - r, colour);
    // The rows at +-y widen while y stays: each is filled once, with its
    // widest span, when y moves on or the octant ends.
    auto outerRows = [&] {
        if (x == 0) return;
        span(cy + y, cx - x, cx + x);
        span(cy - y, cx - x, cx + x);
    };
    while (x < y) {
        if (f >= 0) {
            outerRows();
            --y;
            ddy += 2;
            f += ddy;
        }
        ++x;
        ddx += 2;
        f += ddx + 1;
        span(cy + x, cx - y, cx + y);
        span(cy - x, cx - y, cx + y);
    }
    outerRows();
}

void RasterCanvas::setSide(int row, bool right, int x, int kind) {
    (right ? rightX_ : leftX_)[size_t(row)] = x;
    (right ? rightKind_ : leftKind_)[size_t(row)] = kind;
}

// Writes one edge of a wide line's body into the row buffers of its side:
// edges that go down the screen bound the right side, edges that go up the
// left side.
void RasterCanvas::traceEdge(PixelPoint a, PixelPoint b, int kind) {
    if (a.y == b.y) {
        if (unsigned(a.y) < height_) {
            setSide(a.y, false, std::min(a.x, b.x), kind);
            setSide(a.y, true, std::max(a.x, b.x), kind);
        }
        return;
    }
    const bool right = b.y > a.y;
    if (!right) std::swap(a, b);
    const LineStepper edge = LineStepper::thin(a.x, a.y, b.x, b.y);
    int64_t first = 0;
    int64_t last = edge.steps;
    if (edge.xMajor) {
        edge.limitMinor(0, height_ - 1, first, last);
    } else {
        edge.limitMajor(0, height_ - 1, first, last);
    }
    int32_t* sideX = (right ? rightX_ : leftX_).data();
    int32_t* sideKind = (right ? rightKind_ : leftKind_).data();
    auto clampX = [](int64_t x) { return int32_t(std::clamp<int64_t>(x, INT_MIN / 2, INT_MAX / 2)); };
    // The minor coordinate in 16.16, carried from step to step.
    int64_t minor = edge.minorStart + first * edge.minorStep;
    if (!edge.xMajor) {
        // One step a row.
        for (int64_t i = first; i <= last; ++i, minor += edge.minorStep) {
            const size_t row = size_t(edge.majorStart + i);
            sideX[row] = clampX(minor >> 16);
            sideKind[row] = kind;
        }
        return;
    }
    // Several steps a row: the first step in a row replaces what other
    // edges left there, the later ones keep the outermost x.
    int64_t lastRow = INT64_MIN;
    for (int64_t i = first; i <= last; ++i, minor += edge.minorStep) {
        const int64_t row = minor >> 16;
        const int32_t x = clampX(edge.major(i));
        if (row != lastRow) {
            sideX[row] = x;
            sideKind[row] = kind;
            lastRow = row;
        } else if (right ? x > sideX[row] : x < sideX[row]) {
            sideX[row] = x;
        }
    }
}

void RasterCanvas::drawLine(int x0, int y0, int x1, int y1, bool roundStart) {
    if (pixels_ == nullptr) return;
    // Far beyond any surface the corner arithmetic would leave the int range.
    x0 = std::clamp(x0, -kFarCoordinate, kFarCoordinate);
    y0 = std::clamp(y0, -kFarCoordinate, kFarCoordinate);
    x1 = std::clamp(x1, -kFarCoordinate, kFarCoordinate);
    y1 = std::clamp(y1, -kFarCoordinate, kFarCoordinate);
    int w0 = std::clamp(penWidth / 2, 0, kWidestHalfPen);
    int w1 = w0;
    if (perspectiveWidth) {
        auto halfWidthAt = [&](int y) {
            const int64_t w = (int64_t(perspectiveOffset) + int64_t(perspectiveSlope) * y) * penWidth >> 13;
            return int(std::clamp<int64_t>(w, 0, kWidestHalfPen));
        };
        w0 = halfWidthAt(y0);
        w1 = halfWidthAt(y1);
    }
    if (w0 == 0 && w1 == 0) {
        if (thinLineAntialias) {
            drawAntialiasedLine(x0, y0, x1, y1);
        } else {
            drawThinLine(x0, y0, x1, y1);
        }
        return;
    }
    if (roundStart) fillDisc(x0, y0, w0);
    fillDisc(x1, y1, w1);
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(w0, w1);
    }
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    PixelPoint k1, k2, k3, k4;
    if (dx == 0) {
        k1 = {x0 - w0, y0};
        k2 = {x0 + w0, y0};
        k3 = {x1 + w1, y1};
        k4 = {x1 - w1, y1};
    } else {
        auto offsets = [&](int w, int& ox, int& oy) {
            if (dy == 0) {
                ox = dx > 0 ? w : -w;
                oy = 0;
                return;
            }
            // Very long lines are measured at a reduced scale that keeps
            // their direction, so that the squared length fits 32 bits.
            int shift = 0;
            while ((std::llabs(dx) >> shift) > 46340 || (std::llabs(dy) >> shift) > 46340) ++shift;
            const int64_t sx = dx / (int64_t(1) << shift);
            const int64_t sy = dy / (int64_t(1) << shift);
            const int64_t inv = fixedInvSqrt(uint32_t(sx * sx + sy * sy));
            auto round = [&](int64_t d) {
                const int64_t magnitude = (std::llabs(d) * inv * w + 32768) >> 16;
                return int(d < 0 ? -magnitude : magnitude);
            };
            ox = round(sx);
            oy = round(sy);
            if (int64_t(ox) * ox + int64_t(oy) * oy < int64_t(w) * w) {
                if (ox < oy) {
                    ox += dx > 0 ? 1 : -1;
                } else {
                    ++oy;
                }
            }
        };
        int ox0, oy0, ox1, oy1;
        offsets(w0, ox0, oy0);
        offsets(w1, ox1, oy1);
        k1 = {x0 - oy0, y0 + ox0};
        k2 = {x0 + oy0, y0 - ox0};
        k3 = {x1 + oy1, y1 - ox1};
        k4 = {x1 - oy1, y1 + ox1};
    }
    const int top = std::max(std::min({k1.y, k2.y, k3.y, k4.y}), 0);
    const int bottom = std::min(std::max({k1.y, k2.y, k3.y, k4.y}), int(height_) - 1);
    for (int row = top; row <= bottom; ++row) {
        setSide(row, false, width_, 0);
        setSide(row, true, -1, 0);
    }
    traceEdge(k1, k2, 0);
    traceEdge(k2, k3, 1);
    traceEdge(k3, k4, 0);
    traceEdge(k4, k1, 1);
    const uint16_t colour = uint16_t(strokePacked);
    for (int row = top; row <= bottom; ++row) {
        int xl = leftX_[size_t(row)];
        int xr = rightX_[size_t(row)];
        if (xl >= width_ || xr < 0) continue;
        const bool leftMoved = xl < 0;
        const bool rightMoved = xr >= width_;
        xl = std::max(xl, 0);
        xr = std::min(xr, int(width_) - 1);
        if (thinLineAntialias) {
            if (leftKind_[size_t(row)] == 1 && !leftMoved) ++xl;
            if (rightKind_[size_t(row)] == 1 && !rightMoved) --xr;
        }
        if (xl <= xr) std::fill_n(pixels_ + size_t(row) * width_ + size_t(xl), size_t(xr - xl + 1), colour);
    }
    if (thinLineAntialias) {
        for (int pass = 0; pass < 2; ++pass) {
            drawAntialiasedLine(k2.x, k2.y, k3.x, k3.y);
            drawAntialiasedLine(k1.x, k1.y, k4.x, k4.y);
        }
    }
}

}  // namespace korvel
