// Numbers in the style of a seven-segment display, drawn straight into the
// RGB565 pixels of a canvas: digits as bevelled bars (optionally with the
// unlit bars in a second colour), a decimal point, minute and second ticks
// and a degree ring. Every pixel is kept inside the canvas.
#pragma once

#include "core/text/SafeFormat.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace korvel {

class RasterCanvas;

class SevenSegmentText {
public:
    // Formatted texts longer than this are cut.
    static constexpr size_t kMaxText = 255;

    struct Extent {
        int characters = 0;
        int width = 0;
    };

    // Packed colours: RGB565 in the low 16 bits, a weight in the top byte
    // (0 overwrites, w moves each channel by w / 256 towards the colour).
    uint32_t onColour = 0;
    uint32_t offColour = 0;
    int digitWidth = 0;
    int digitHeight = 0;
    RasterCanvas* canvas = nullptr;
    int thickness = 1;
    bool drawUnlit = false;

    // Draws the formatted text with the first cell's top-left corner at (x, y).
    void draw(int x, int y, std::string_view format, std::initializer_list<FormatArg> args);
    Extent measure(std::string_view format, std::initializer_list<FormatArg> args);
    // Pairs of pixels, each followed by two untouched ones, length / 4 times.
    void drawDashedLine(int x, int y, int length, uint32_t colour);
    void updateGap();
    int gap() const { return gap_; }

private:
    static std::string formatText(std::string_view format, std::initializer_list<FormatArg> args);
    void plot(int x, int y, uint32_t colour);
    void drawCell(int x, int y, int segments);
    void drawDegreeRing(int x, int y, int side);

    int gap_ = 0;
};

}  // namespace korvel
