// A dialog stack over an RGB565 frame in memory, for drawing screens where
// no window is: the benchmarks, uishot, the fuzz targets and the tests.
// Copies to the screen go nowhere; a subclass may record them.
#pragma once

#include "ui/DialogStack.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

class MemoryDialogStack : public DialogStack {
public:
    explicit MemoryDialogStack(StackHost& host) : DialogStack("", host) {}
    // Laid out at once for a screen of this size.
    MemoryDialogStack(StackHost& host, int width, int height) : DialogStack("", host) {
        onScreenResized(width, height);
    }
    ~MemoryDialogStack() override { destroyAll(); }

    void recreateFrame() override {}
    void allocateFrame() override {
        pixels.assign(size_t(screenWidth()) * screenHeight(), 0);
        frame = pixels.data();
    }
    void releaseFrame() override {
        pixels.clear();
        frame = nullptr;
    }
    void copyToScreen(const Rect*, bool) override {}
    uint16_t pixel(int x, int y) const { return pixels[size_t(y) * screenWidth() + size_t(x)]; }

    std::vector<uint16_t> pixels;
};

}  // namespace korvel
