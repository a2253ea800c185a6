/*
 * Draws short texts on a 64 by 40 canvas and checks where the ink falls, which colours it has and
 * what the glyph caches hold. Text goes through the canvas's current font, so a test changes size,
 * centring or direction on that font first and then calls a drawing method. The frame is read back
 * as ink rows and columns, as a whole picture, or against a picture the test computes itself. The
 * cache tests ask the canvas for glyphs directly and watch its counters. The last test runs two
 * canvases at once, to show that they share no state that alters their pixels.
 */
#include "graphics/CanvasFixture.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontSet.h"

#include <thread>
#include <vector>

namespace korvel::test {
namespace {

// The stroke colour is set because text is drawn in it, not in the fill colour. At 14 pixels a
// capital H is 10 rows high, which the row numbers in the tests rely on.
class TextTest : public CanvasTest {
protected:
    TextTest() : CanvasTest(64, 40) {
        canvas.setStrokeColor(0xFF000000);
        font()->setPixelSize(14);
    }
    Font* font() { return canvas.currentFont(); }
    // Gives the first and last row with ink, both inclusive, or -1 twice if nothing was drawn.
    std::pair<int, int> inkRows() const {
        int first = -1, last = -1;
        for (auto p : drawn()) {
            if (first < 0 || p.second < first) first = p.second;
            last = std::max(last, p.second);
        }
        return {first, last};
    }
    std::pair<int, int> inkColumns() const {
        int first = -1, last = -1;
        for (auto p : drawn()) {
            if (first < 0 || p.first < first) first = p.first;
            last = std::max(last, p.first);
        }
        return {first, last};
    }
};

TEST_F(TextTest, CentredLineSitsOnItsInkMiddle) {
    int16_t top = 0, bottom = 0;
    font()->verticalExtent("H", top, bottom, false);
    // The rows expected below are worked out from these two values, so the test stops here if the
    // font measures differently.
    ASSERT_EQ(top, 10);
    ASSERT_EQ(bottom, 0);
    canvas.drawText("H", 32, 20, false);
    // dy = 5 pixels: the baseline on row 25, the ink on rows 15 to 24.
    EXPECT_EQ(inkRows(), std::make_pair(15, 24));
    const auto columns = inkColumns();
    EXPECT_LE(std::abs((columns.first + columns.second) / 2 - 32), 1);
}

TEST_F(TextTest, BaselineAnchorWithoutCentring) {
    font()->verticalCentring = 0;
    font()->horizontalCentring = 0;
    canvas.drawText("H", 3, 20, false);
    // Without centring, y is the baseline: ten rows of ink end at row 19, just above 20.
    EXPECT_EQ(inkRows(), std::make_pair(10, 19));
    EXPECT_NEAR(inkColumns().first, 3, 1);  // the first glyph's ink touches the start
}

TEST_F(TextTest, NothingToDraw) {
    canvas.drawText("", 32, 20, true);
    canvas.drawText(nullptr, 32, 20, true);
    // Five is exactly the length of the text, which leaves nothing to draw; a start beyond the
    // length counts as no start at all.
    canvas.drawTextFrom("Vaduz", 32, 20, 5);
    EXPECT_TRUE(drawn().empty());
    canvas.drawTextFrom("Vaduz", 32, 20, 9);  // beyond the end: the whole text
    EXPECT_FALSE(drawn().empty());
    RasterCanvas fontless("");
    fontless.setFont(nullptr);
    // This canvas draws into the fixture's frame, so drawn() sees what it does. The frame is
    // whitened first because the call above left ink.
    fontless.setPixels(frame.data());
    fontless.resize(64, 40);
    std::fill(frame.begin(), frame.end(), kWhite);
    fontless.drawText("Vaduz", 32, 20, false);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(TextTest, RightToLeftPutsTheFirstCharacterAtTheRight) {
    font()->horizontalCentring = 0;
    canvas.drawTextRightToLeft("I_", 10, 20);
    // "_" lies on and below the baseline, the "I" above it: the "_" is
    // drawn to the left of the "I".
    double underscore = 0, i = 0;
    int underscoreCount = 0, iCount = 0;
    for (auto p : drawn()) {
        if (p.second >= 20) {
            underscore += p.first;
            ++underscoreCount;
        } else if (p.second < 14) {
            i += p.first;
            ++iCount;
        }
    }
    // Both counts divide below, so neither may be zero.
    ASSERT_GT(underscoreCount, 0);
    ASSERT_GT(iCount, 0);
    EXPECT_LT(underscore / underscoreCount, i / iCount);
}

TEST_F(TextTest, HaloSurroundsTheText) {
    // On the fixture's white ground a white halo could not be told from untouched pixels.
    std::fill(frame.begin(), frame.end(), uint16_t(0x8410));  // grey
    canvas.halo = 1;
    canvas.haloPacked = packColor(0xFFFFFFFF);
    font()->horizontalCentring = 0;
    font()->setPixelSize(30);  // stems wide enough for fully covered pixels
    canvas.drawText("I", 0, 20, false);
    // Drawing uses the halo setting without clearing it, so it holds for later texts too.
    EXPECT_EQ(canvas.halo, 1);
    int white = 0, black = 0;
    for (uint16_t p : frame) {
        white += p == kWhite;
        black += p == kBlack;
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    // Every fully black pixel has no grey neighbour: the halo sits between.
    for (int y = 1; y < 39; ++y) {
        for (int x = 1; x < 63; ++x) {
            // Blended edge pixels are neither black nor grey and are passed over. The loops keep
            // one pixel away from the border so that all eight neighbours exist.
            if (at(x, y) != kBlack) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) EXPECT_NE(at(x + dx, y + dy), 0x8410) << x << "," << y;
        }
    }
}

// A hand-made glyph bitmap drawn in the text pass and in the halo pass, at
// the surface's corners and under a clip that cuts it, against the walk
// over its pixels taken literally: in the halo pass every covered pixel
// blends its 3 x 3 neighbourhood on the surface by its coverage, in the
// bitmap's order, and a fully covered one paints its eight neighbours; in
// the text pass it stores or blends the text colour. Grey and one-bit.
TEST_F(TextTest, GlyphPassesFollowTheWalkOverTheBitmap) {
    constexpr int kColumns = 6;
    constexpr int kRows = 5;
    const uint8_t grey[kRows][kColumns] = {{0, 40, 255, 255, 90, 0},
                                           {17, 255, 200, 255, 255, 3},
                                           {0, 128, 0, 1, 255, 0},
                                           {255, 60, 255, 0, 77, 254},
                                           {0, 0, 90, 255, 0, 255}};
    uint8_t greyCells[kRows * kColumns];
    uint8_t monoCells[kRows];
    for (int r = 0; r < kRows; ++r) {
        monoCells[r] = 0;
        for (int c = 0; c < kColumns; ++c) {
            greyCells[r * kColumns + c] = grey[r][c];
            // The one-bit copy sets a bit where the coverage is at least 128, the leftmost column
            // in the highest bit: column 2 sets 0x20.
            if (grey[r][c] >= 128) monoCells[r] = uint8_t(monoCells[r] | (0x80 >> c));
        }
    }
    FT_Bitmap greyBitmap{};
    greyBitmap.rows = kRows;
    greyBitmap.width = kColumns;
    greyBitmap.pitch = kColumns;
    greyBitmap.buffer = greyCells;
    greyBitmap.num_grays = 256;
    FT_Bitmap monoBitmap = greyBitmap;
    // Six columns fit into one byte a row. The two bitmaps differ only in pitch, buffer and
    // num_grays; the pixel mode stays zero in both.
    monoBitmap.pitch = 1;
    monoBitmap.buffer = monoCells;
    monoBitmap.num_grays = 2;
    const uint16_t text = 0x1234;
    const uint16_t haloColour = 0xE71C;
    struct Case {
        int x, y;
        ClipRect clip;
    };
    const int W = canvas.width();
    const int H = canvas.height();
    for (const FT_Bitmap* bitmap : {&greyBitmap, &monoBitmap}) {
        auto coverage = [&](int c, int r) {
            // Set bits count as 255 and clear ones as 0, so the one-bit form never reaches the
            // blending branches below.
            return bitmap == &greyBitmap ? grey[r][c] : ((monoCells[r] >> (7 - c)) & 1) * 255;
        };
        // The first two positions hang over the top left and bottom right corners. The third has a
        // clip that takes two columns off the left, one off the right and one row off the top; the
        // last lies free.
        for (const Case& k : {Case{-1, -2, {0, 0, W, H}}, Case{W - 4, H - 3, {0, 0, W, H}},
                              Case{10, 10, {12, 11, 15, 40}}, Case{20, 5, {0, 0, W, H}}}) {
            for (uint8_t halo : {uint8_t(0), uint8_t(1)}) {
                // A background of varied pixels shows up a write at the wrong place or a blend
                // with the wrong pixel, which a plain one could hide.
                for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t((i * 2654435761u) >> 9);
                std::vector<uint16_t> expected = frame;
                for (int r = 0; r < kRows; ++r) {
                    for (int c = 0; c < kColumns; ++c) {
                        const int X = k.x + c, Y = k.y + r;
                        const int cov = coverage(c, r);
                        // The clip is tested for the covered pixel itself, not for the neighbours
                        // it paints.
                        if (cov == 0 || X < k.clip.x0 || X >= k.clip.x1 || Y < k.clip.y0 || Y >= k.clip.y1) continue;
                        if (!halo) {
                            uint16_t& p = expected[size_t(Y * W + X)];
                            p = cov == 255 ? text : blend565(p, text, cov);
                            continue;
                        }
                        for (int ny = -1; ny <= 1; ++ny) {
                            for (int nx = -1; nx <= 1; ++nx) {
                                // Neighbours are held to the surface alone, so the halo may pass
                                // the clip by one pixel: with x1 = 15, a pixel in column 14 still
                                // paints column 15.
                                if (X + nx < 0 || X + nx >= W || Y + ny < 0 || Y + ny >= H) continue;
                                uint16_t& p = expected[size_t((Y + ny) * W + X + nx)];
                                // Partly covered pixels blend the halo into their own place too,
                                // while a full one leaves its centre alone. Neighbourhoods overlap
                                // and later blends build on earlier ones, so the order of the walk
                                // affects the result.
                                if (cov != 255) {
                                    p = blend565(p, haloColour, cov);
                                } else if (nx != 0 || ny != 0) {
                                    p = haloColour;
                                }
                            }
                        }
                    }
                }
                canvas.setClipRect(k.clip);
                // The packed colours are stored directly, so the canvas uses the very 16-bit
                // values the expected picture was made with.
                canvas.strokePacked = text;
                canvas.haloPacked = haloColour;
                canvas.halo = halo;
                canvas.drawGlyphBitmap(*bitmap, k.x, k.y);
                EXPECT_EQ(frame, expected)
                    << "at " << k.x << "," << k.y << " halo " << int(halo) << " grey " << (bitmap == &greyBitmap);
            }
        }
    }
    canvas.halo = 0;
}

TEST_F(TextTest, ClipRectangleCutsText) {
    canvas.setClipRect({0, 0, 32, 40});
    canvas.drawText("HHHH", 32, 20, false);
    // The right side of a clip is exclusive: column 32 stays free. The text is centred there, so
    // its right half is cut away.
    EXPECT_LT(inkColumns().second, 32);
    EXPECT_FALSE(drawn().empty());
}

// Turned glyphs are kept per fraction of a pixel: the text drawn again from
// the cache matches a fresh rendering, and one moved by whole pixels is the
// same picture moved.
TEST_F(TextTest, TurnedTextFromTheCacheMatchesAFreshRenderingAndMovesByWholePixels) {
    font()->setDirection(5, -3, 0);
    canvas.drawText("Rag", 30, 20, false);
    const std::vector<uint16_t> fresh = frame;
    ASSERT_FALSE(drawn().empty());
    std::fill(frame.begin(), frame.end(), kWhite);
    // The same text at the same place again; the glyphs turned for the first drawing can now come
    // from the cache.
    canvas.drawText("Rag", 30, 20, false);
    EXPECT_EQ(frame, fresh);
    std::fill(frame.begin(), frame.end(), kWhite);
    canvas.drawText("Rag", 33, 22, false);
    // Compares each pixel with the one 3 columns left and 2 rows up in the first picture, stopping
    // short so that both stay inside the frame.
    for (int y = 0; y + 2 < canvas.height(); ++y)
        for (int x = 0; x + 3 < canvas.width(); ++x)
            ASSERT_EQ(at(x + 3, y + 2), fresh[size_t(y * canvas.width() + x)]) << x << "," << y;
    font()->resetTransform();
}

TEST_F(TextTest, RotatedTextIsDrawn) {
    // The angle is in radians; this is a quarter turn, so the line of text becomes taller than it
    // is wide.
    font()->setAngle(1.5707963);
    canvas.drawText("HH", 32, 20, false);
    const auto rows = inkRows();
    const auto columns = inkColumns();
    EXPECT_GT(rows.second - rows.first, columns.second - columns.first);  // runs up the screen
}

TEST_F(TextTest, FormattedTextIsSmallAndBlack) {
    canvas.setStrokeColor(0xFFFF0000);
    // Three format marks meet only two values here, and the text must still be drawn.
    canvas.drawFormattedText(2, 20, "%d km %s %n", {12, "Vaduz"});
    EXPECT_FALSE(drawn().empty());
    for (auto p : drawn()) EXPECT_NE(at(p.first, p.second), 0xF800);
    // The call leaves the current font changed, with centring off and the size at 7 points. Code
    // that draws text afterwards must set both again if it needs other values.
    EXPECT_EQ(font()->horizontalCentring, 0);
    EXPECT_EQ(font()->pixelSize(), canvas.pointsToPixels(7));
}

TEST_F(TextTest, TheGlyphCacheKeysByFaceAndFullSize) {
    FontSet* set = canvas.fontSet();
    Font* regular = set->getFace(0, 12, false, false);
    Font* bold = set->getFace(0, 12, true, false);
    ASSERT_NE(regular, bold);
    const FT_UInt index = FT_Get_Char_Index(regular->face(), 'a');
    // Equal indexes at equal size leave the face id as the only difference between the two
    // requests.
    ASSERT_EQ(index, FT_Get_Char_Index(bold->face(), 'a'));
    FT_Glyph a = canvas.getGlyph(index, 12, regular->face(), regular->faceId());
    FT_Glyph b = canvas.getGlyph(index, 12, bold->face(), bold->faceId());
    EXPECT_NE(a, b);
    // 300 and 44 differ by 256, so a key that kept just the low byte of the size would confuse
    // them.
    regular->setPixelSize(300);
    FT_Glyph big = canvas.getGlyph(index, 300, regular->face(), regular->faceId());
    regular->setPixelSize(44);
    FT_Glyph small = canvas.getGlyph(index, 44, regular->face(), regular->faceId());
    EXPECT_NE(big, small);
    // Different pointers alone would not prove the right size; the advance shows the larger glyph
    // really is larger.
    EXPECT_GT(big->advance.x, small->advance.x);
}

TEST_F(TextTest, The1026thGlyphFlushesTheGlyphCache) {
    FT_Face face = font()->face();
    const uint64_t id = font()->faceId();
    int inserted = 0;
    // A hundred glyphs at each size from 8 to 17 make 1000, and 25 more at size 18 reach 1025
    // distinct keys.
    for (int size = 8; inserted < 1025; ++size) {
        font()->setPixelSize(size);
        for (FT_UInt index = 1; index <= 100 && inserted < 1025; ++index, ++inserted) {
            ASSERT_NE(canvas.getGlyph(index, size, face, id), nullptr);
        }
    }
    EXPECT_EQ(canvas.glyphCount(), 1025);
    EXPECT_NE(canvas.getGlyph(1, 8, face, id), nullptr);  // cached: no change
    EXPECT_EQ(canvas.glyphCount(), 1025);
    font()->setPixelSize(200);
    canvas.getGlyph(5, 200, face, id);
    // The cache is emptied before the new glyph goes in, so that glyph is the only one left.
    EXPECT_EQ(canvas.glyphCount(), 1);
}

TEST_F(TextTest, TheBitmapCacheFlushesBeyondItsBudget) {
    FT_Face face = font()->face();
    const uint64_t id = font()->faceId();
    font()->setPixelSize(120);
    FT_UInt index = 1;
    uint64_t last = 0;
    // The total may pass the budget once: the bitmap that crosses it is kept, and the flush waits
    // for the next new one. The index limit ends the test if the total stops growing.
    while (canvas.glyphBitmapPixels() <= RasterCanvas::kGlyphBitmapBudget) {
        FT_BitmapGlyph bitmap = canvas.getGlyphBitmap(index++, 120, face, id);
        ASSERT_NE(bitmap, nullptr);
        last = uint64_t(bitmap->bitmap.rows) * bitmap->bitmap.width;
        ASSERT_LT(index, 200u);
    }
    EXPECT_GT(last, 0u);
    FT_BitmapGlyph next = canvas.getGlyphBitmap(index, 120, face, id);
    ASSERT_NE(next, nullptr);
    // After the flush the total is the size of the new bitmap alone.
    EXPECT_EQ(canvas.glyphBitmapPixels(), uint64_t(next->bitmap.rows) * next->bitmap.width);
}

// Each canvas has its own font state: two threads drawing different texts at
// different sizes at once get exactly the pixels each gets drawing alone.
TEST_F(TextTest, CanvasesOnTwoThreadsDrawIndependently) {
    // Draws one text 200 times into a private canvas and buffer, over 20 sizes in turn. Nothing is
    // cleared in between, so the returned picture is the sum of all rounds.
    auto work = [](const char* text, int firstSize) {
        RasterCanvas own("");
        std::vector<uint16_t> pixels(64 * 40, 0xFFFF);
        own.setPixels(pixels.data());
        own.resize(64, 40);
        own.setStrokeColor(0xFF000000);
        for (int i = 0; i < 200; ++i) {
            own.currentFont()->setPixelSize(firstSize + i % 20);
            own.drawText(text, 32, 20, true);
        }
        return pixels;
    };
    // The reference pictures are finished before a thread starts. They must contain ink and differ
    // from each other, or a mix-up between the canvases could go unseen.
    const std::vector<uint16_t> balzersAlone = work("Balzers", 8);
    const std::vector<uint16_t> triesenAlone = work("Triesen", 9);
    ASSERT_NE(balzersAlone, std::vector<uint16_t>(64 * 40, 0xFFFF));
    ASSERT_NE(balzersAlone, triesenAlone);
    std::vector<uint16_t> balzers, triesen;
    // Each thread writes a vector of its own, which the test reads only after both joins.
    std::thread first([&] { balzers = work("Balzers", 8); });
    std::thread second([&] { triesen = work("Triesen", 9); });
    first.join();
    second.join();
    EXPECT_EQ(balzers, balzersAlone);
    EXPECT_EQ(triesen, triesenAlone);
}

}  // namespace
}  // namespace korvel::test
