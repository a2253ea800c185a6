/*
 * Copies 16-bit frames into display memory through an origin and two signed pitches, so the same
 * loop serves upright and turned displays. A surface from turned is ready for present. One built
 * with the constructor has no origin until setOrigin is called; computeOrigin only works out a
 * value for it and stores nothing.
 */
#include "platform/linux/MemorySurface.h"

#include "platform/ScreenOrientation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korvel::platform {

namespace {

constexpr int kPixelBytes = 2;

}  // namespace

MemorySurface MemorySurface::turned(uint8_t* memory, int width, int height, int orientation) {
    const int row = width * kPixelBytes;
    const auto at = [&](int x, int y) { return memory + ptrdiff_t(y) * row + ptrdiff_t(x) * kPixelBytes; };
    MemorySurface surface(memory, width, height, kPixelBytes, row);
    // On a 4 x 2 surface a row takes 8 bytes. A quarter turn starts at byte 6 with pitches 8 and
    // -2, so pixel (1, 3) of the 2 x 4 frame lands at 6 + 8 - 6 = 8, the start of the second row.
    switch (orientation) {
        case kQuarterTurn:
            // The frame's top row runs down the right edge.
            surface.xPitch_ = row;
            surface.yPitch_ = -kPixelBytes;
            surface.origin_ = at(width - 1, 0);
            break;
        case kHalfTurn:
            surface.xPitch_ = -kPixelBytes;
            surface.yPitch_ = -row;
            surface.origin_ = at(width - 1, height - 1);
            break;
        case kThreeQuarterTurn:
            // The frame's top row runs up the left edge.
            surface.xPitch_ = -row;
            surface.yPitch_ = kPixelBytes;
            surface.origin_ = at(0, height - 1);
            break;
        default:
            surface.origin_ = memory;
            break;
    }
    return surface;
}

uint8_t* MemorySurface::computeOrigin(int deviceKind, int orientation) const {
    // Distances are measured with the pitches' absolute values, since either may be negative. For
    // 240 x 320 pixels with pitches 2 and 480 they are 153120 and 478 bytes.
    const ptrdiff_t lastRow = ptrdiff_t(height_ - 1) * std::abs(yPitch_);
    const ptrdiff_t lastColumn = ptrdiff_t(width_ - 1) * std::abs(xPitch_);
    if (deviceKind == 4) {
        switch (orientation) {
            case kUpright:
                return memory_ + lastRow;
            case kHalfTurn:
                return memory_ + lastColumn;
            case kThreeQuarterTurn:
                return memory_ + lastRow + lastColumn;
            default:
                break;
        }
    } else if (deviceKind == 7) {
        switch (orientation) {
            case kQuarterTurn:
                return memory_ + lastColumn;
            case kHalfTurn:
                return memory_ + lastRow + lastColumn;
            case kThreeQuarterTurn:
                return memory_ + lastRow;
            default:
                break;
        }
    }
    return memory_;
}

int MemorySurface::present(const uint16_t* frame, int frameWidth, int frameHeight, int left, int top, int right,
                           int bottom) {
    if (origin_ == nullptr || frame == nullptr) {
        return kNothingToCopy;
    }
    // The bounds are clamped to the frame, not to the surface, so the frame has to fit the
    // surface. A rectangle that ends up empty copies nothing and still answers kCopied.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, frameWidth - 1);
    bottom = std::min(bottom, frameHeight - 1);
    const bool wholeFrame = left == 0 && top == 0 && right == frameWidth - 1 && bottom == frameHeight - 1;
    if (wholeFrame && xPitch_ == kPixelBytes && yPitch_ == frameWidth * kPixelBytes) {
        std::memcpy(origin_, frame, size_t(frameWidth) * size_t(frameHeight) * kPixelBytes);
        return kCopied;
    }
    for (int y = top; y <= bottom; ++y) {
        uint8_t* row = origin_ + ptrdiff_t(y) * yPitch_;
        for (int x = left; x <= right; ++x) {
            // Copying bytes makes no demand on the alignment of the target address.
            std::memcpy(row + ptrdiff_t(x) * xPitch_, &frame[size_t(x) + size_t(y) * size_t(frameWidth)], kPixelBytes);
        }
    }
    return kCopied;
}

}  // namespace korvel::platform
