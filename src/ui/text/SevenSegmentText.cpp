/*
 * Draws formatted numbers cell by cell, moving x along as it goes. draw and measure both derive
 * the gap from digitWidth and format the text through the same helper. For a digit, draw looks up
 * a segment mask and drawCell paints the bars; points and ticks are handed to the canvas as
 * rectangles. Bars, degree ring and dashed line go through plot, which clips and blends each
 * pixel. draw skips characters it has no branch for, without moving x.
 */
#include "ui/text/SevenSegmentText.h"

#include "core/text/Utf8Prefix.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"

#include <array>

namespace korvel {
namespace {

// One bit for each bar, so a digit is the combination of the bars it lights.
enum Segment : int {
    kMiddle = 0x01,
    kUpperLeft = 0x02,
    kLowerLeft = 0x04,
    kBottom = 0x08,
    kLowerRight = 0x10,
    kUpperRight = 0x20,
    kTop = 0x40,
};

// Digits 0 to 9, then the blank cell.
constexpr std::array<int, 11> kDigitSegments = {0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70, 0xFF, 0x7B, 0x00};
// A space is drawn as a cell too, so that its unlit bars can show.
constexpr int kBlank = 10;

int evenUp(int value) {
    return value % 2 != 0 ? value + 1 : value;
}

}  // namespace

std::string SevenSegmentText::formatText(std::string_view format, std::initializer_list<FormatArg> args) {
    // The copy is made while the formatted temporary still exists, so the result owns its
    // characters.
    return std::string(utf8Prefix(safeFormat(format, args), kMaxText));
}

void SevenSegmentText::updateGap() {
    // A digitWidth of 30 gives 60 / 11 = 5, rounded up to 6, so that halving the gap in draw loses
    // nothing.
    gap_ = evenUp(2 * digitWidth / 11);
}

void SevenSegmentText::plot(int x, int y, uint32_t colour) {
    if (canvas == nullptr || canvas->pixels() == nullptr || x < 0 || y < 0 || x >= canvas->width() ||
        y >= canvas->height()) {
        return;
    }
    // The index takes width() as the stride, so rows must follow one another without padding. A
    // colour of 0x8000F800 blends in 0xF800 with weight 128.
    uint16_t& pixel = canvas->pixels()[size_t(y) * size_t(canvas->width()) + size_t(x)];
    const int weight = int(colour >> 24);
    pixel = weight == 0 ? uint16_t(colour) : blend565(pixel, uint16_t(colour), weight);
}

// Each pass i draws one line of a bar, a pixel further in and a pixel shorter at both ends. At
// width 10 the top bar covers columns 1 to 8, then 2 to 7. This bevel keeps bars from sharing
// pixels at the cell's corners, where a weighted colour would be blended twice.
void SevenSegmentText::drawCell(int x, int y, int segments) {
    const int w = digitWidth;
    const int h = digitHeight;
    const int half = h / 2;
    const auto bar = [&](int bit, auto&& pixels) {
        const uint32_t colour = (segments & bit) != 0 ? onColour : offColour;
        if (!drawUnlit && colour != onColour) {
            return;
        }
        for (int i = 1; i <= thickness; ++i) {
            pixels(i, colour);
        }
    };
    const auto row = [&](int rowY, int from, int to, uint32_t colour) {
        for (int px = from; px <= to; ++px) plot(px, rowY, colour);
    };
    const auto column = [&](int columnX, int from, int to, uint32_t colour) {
        for (int py = from; py <= to; ++py) plot(columnX, py, colour);
    };
    bar(kTop, [&](int i, uint32_t c) { row(y + i - 1, x + i, x + w - i - 1, c); });
    bar(kUpperRight, [&](int i, uint32_t c) { column(x + w - i, y + i, y + half - i, c); });
    bar(kLowerRight, [&](int i, uint32_t c) { column(x + w - i, y + half + i, y + h - i, c); });
    bar(kBottom, [&](int i, uint32_t c) { row(y + h - i, x + i, x + w - i - 1, c); });
    bar(kLowerLeft, [&](int i, uint32_t c) { column(x + i - 1, y + half + i, y + h - i, c); });
    bar(kUpperLeft, [&](int i, uint32_t c) { column(x + i - 1, y + i, y + half - i, c); });
    // The middle bar grows from the centre row, alternately up and down.
    bar(kMiddle, [&](int i, uint32_t c) {
        // Passes 1 to 4 give the offsets 0, -1, 1 and -2.
        const int offset = i % 2 != 0 ? (i - 1) / 2 : -(i / 2);
        row(y + half + offset, x + i, x + w - i - 1, c);
    });
}

// The corners are left out, which rounds the ring; a side below 3 draws nothing. The colour is the
// canvas's fill, not onColour, and canvas must not be null, which draw has checked.
void SevenSegmentText::drawDegreeRing(int x, int y, int side) {
    const uint32_t colour = canvas->fillPacked;
    for (int px = x + 1; px <= x + side - 2; ++px) {
        plot(px, y, colour);
        plot(px, y + side - 1, colour);
    }
    for (int py = y + 1; py <= y + side - 2; ++py) {
        plot(x, py, colour);
        plot(x + side - 1, py, colour);
    }
}

void SevenSegmentText::draw(int x, int y, std::string_view format, std::initializer_list<FormatArg> args) {
    if (canvas == nullptr) {
        return;
    }
    updateGap();
    const int w = digitWidth;
    const int h = digitHeight;
    const auto tick = [&] {
        x -= gap_ / 2;
        canvas->drawRect(x, y, x + gap_, y + 2 * gap_);
        x += 2 * gap_;
    };
    for (const char c : formatText(format, args)) {
        if (c >= '0' && c <= '9') {
            drawCell(x, y, kDigitSegments[size_t(c - '0')]);
            x += w + gap_;
        } else if (c == ' ') {
            drawCell(x, y, kDigitSegments[kBlank]);
            x += w + gap_;
        } else if (c == '.') {
            // The point moves back into the gap the digit left. With digits 20 wide and a gap of
            // 4, "12.5" drawn at 0 has its cells at 0, 24 and 54 and the point from 46 to 50.
            x -= gap_ / 2;
            canvas->drawRect(x, y + h - gap_ - 1, x + gap_, y + h - 1);
            x += 2 * gap_;
        } else if (c == '\'') {
            tick();
        } else if (c == '"') {
            tick();
            tick();
        } else if (c == 'o') {
            x -= gap_ / 2;
            const int side = evenUp(w / 3);
            drawDegreeRing(x, y, side);
            x += side + gap_ / 2;
        }
    }
}

SevenSegmentText::Extent SevenSegmentText::measure(std::string_view format, std::initializer_list<FormatArg> args) {
    updateGap();
    const std::string text = formatText(format, args);
    // The character count is in bytes of the cut text, including those that add no width.
    Extent extent{int(text.size()), 0};
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == ' ') {
            // Each cell carries its gap: "12" at width 20 and gap 4 measures 48, the trailing gap
            // included.
            extent.width += digitWidth + gap_;
        } else if (c == '.') {
            extent.width += 2 * gap_;
        } else if (c == '\'') {
            extent.width += gap_;
        } else if (c == 'o') {
            extent.width += digitWidth / 3;
        }
    }
    return extent;
}

void SevenSegmentText::drawDashedLine(int x, int y, int length, uint32_t colour) {
    // The division drops a remainder: length 10 gives two pairs, at offsets 0 and 1, then 4 and 5.
    for (int i = 0; i < length / 4; ++i) {
        plot(x + 4 * i, y, colour);
        plot(x + 4 * i + 1, y, colour);
    }
}

}  // namespace korvel
