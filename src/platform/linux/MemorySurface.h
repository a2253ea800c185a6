// A display surface in memory addressed by pitches, as panels mounted
// turned are: the pixel (x, y) of the program's frame goes to
// origin + y * yPitch + x * xPitch, where either pitch may be negative. The
// origin depends on the device kind and the display's orientation. The
// program's window copies its frame through one of these when it draws on
// the window's own surface instead of through the renderer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel::platform {

class MemorySurface {
public:
    // Answers of present.
    static constexpr int kCopied = 0;
    static constexpr int kNothingToCopy = 1;

    // `memory` holds the surface's pixels (16 bits each), borrowed.
    MemorySurface(uint8_t* memory, int width, int height, int xPitch, int yPitch)
        : memory_(memory), width_(width), height_(height), xPitch_(xPitch), yPitch_(yPitch) {}

    // A surface of width x height 16-bit pixels whose pitches and origin
    // show a frame turned by the orientation: for a quarter or three-quarter
    // turn the frame is height x width.
    static MemorySurface turned(uint8_t* memory, int width, int height, int orientation);

    // Where the frame's pixel (0, 0) lies for a device kind and orientation:
    // devices of kinds 4 and 7 have panels mounted turned, whose first
    // pixel sits at another corner of the memory.
    uint8_t* computeOrigin(int deviceKind, int orientation) const;
    void setOrigin(uint8_t* origin) { origin_ = origin; }

    // Copies the rectangle [left, right] x [top, bottom] (inclusive) of the
    // frame; nothing without an origin or a frame. A whole frame laid out
    // like the surface is one block copy.
    int present(const uint16_t* frame, int frameWidth, int frameHeight, int left, int top, int right, int bottom);

    int xPitch() const { return xPitch_; }
    int yPitch() const { return yPitch_; }

private:
    uint8_t* memory_;
    int width_;
    int height_;
    int xPitch_;
    int yPitch_;
    uint8_t* origin_ = nullptr;
};

}  // namespace korvel::platform
