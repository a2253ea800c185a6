// A raster canvas over a small frame of its own; a failed test leaves its
// frame as a PNG under the build folder.
#pragma once

#include "graphics/ImageFixtures.h"
#include "graphics/canvas/RasterCanvas.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace korvel::test {

// The canvas draws into the 16-bit pixels of the frame vector, and the helpers read that vector
// directly. Tests compare the set from drawn() with one they build, for instance by rect().
class CanvasTest : public ::testing::Test {
protected:
    static constexpr uint16_t kWhite = 0xFFFF;
    static constexpr uint16_t kBlack = 0x0000;

    explicit CanvasTest(int width = 32, int height = 32) : canvas("") { useFrame(width, height); }

    void useFrame(int width, int height) {
        // Assigning may move the vector's storage, so the canvas is handed the pointer again each
        // time.
        frame.assign(size_t(width) * size_t(height), kWhite);
        canvas.setPixels(frame.data());
        canvas.resize(width, height);
    }

    void TearDown() override {
        if (HasFailure()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            dumpFrame(std::string(info->test_suite_name()) + "." + info->name(), frame.data(), canvas.width(),
                      canvas.height());
        }
    }

    // Rows follow each other without padding: on a 32-wide frame at(3, 2) reads element 67.
    // Nothing checks the range, so x and y must lie inside the canvas.
    uint16_t at(int x, int y) const { return frame[size_t(y) * size_t(canvas.width()) + size_t(x)]; }

    // The pixels that are no longer white.
    std::set<std::pair<int, int>> drawn() const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (at(x, y) != kWhite) out.insert({x, y});
        return out;
    }

    // Both corners belong to the rectangle: rect(0, 0, 1, 1) holds four pixels. Reversed corners
    // give an empty set.
    std::set<std::pair<int, int>> rect(int x0, int y0, int x1, int y1) const {
        std::set<std::pair<int, int>> out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) out.insert({x, y});
        return out;
    }

    RasterCanvas canvas;
    std::vector<uint16_t> frame;
};

}  // namespace korvel::test
