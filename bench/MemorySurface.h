// A dialog stack over an in-memory RGB565 frame, for the benchmarks that
// lay out and paint screens.
#pragma once

#include "ui/DialogStack.h"

#include <cstdint>
#include <vector>

namespace korvel {

class MemorySurface : public DialogStack {
public:
    MemorySurface() : DialogStack("") {}
    ~MemorySurface() override { destroyAll(); }
    void recreateFrame() override {}
    void allocateFrame() override {
        pixels.assign(size_t(screenWidth()) * screenHeight(), 0);
        frame = pixels.data();
    }
    void releaseFrame() override { frame = nullptr; }
    void copyToScreen(const Rect*, bool) override {}
    std::vector<uint16_t> pixels;
};

}  // namespace korvel
