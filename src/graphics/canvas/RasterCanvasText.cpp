// Text on the raster canvas: the glyph and glyph-bitmap caches, the halo
// passes and the copy of one glyph bitmap into the RGB565 buffer.
#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"

#include <algorithm>
#include <cstdlib>

namespace korvel {

size_t RasterCanvas::GlyphKeyHash::operator()(const GlyphKey& key) const {
    return std::hash<uint64_t>()(key.faceId * 0x9E3779B97F4A7C15ull ^ (uint64_t(key.pixelSize) << 32) ^ key.index);
}

void RasterCanvas::drawTextWithHalo(const char* text, int x, int y, int start, bool bidi, bool rightToLeft) {
    if (font_ == nullptr || text == nullptr) return;
    if (!halo) {
        font_->drawText(x, y, text, start, bidi, rightToLeft);
        return;
    }
    font_->drawText(x, y, text, start, bidi, rightToLeft);
    halo = 0;
    font_->drawText(x, y, text, start, bidi, rightToLeft);
    halo = 1;
}

void RasterCanvas::drawText(const char* text, int x, int y, bool bidi) {
    drawTextWithHalo(text, x, y, 0, bidi, false);
}

void RasterCanvas::drawTextFrom(const char* text, int x, int y, int start) {
    drawTextWithHalo(text, x, y, start, true, false);
}

void RasterCanvas::drawTextRightToLeft(const char* text, int x, int y) {
    drawTextWithHalo(text, x, y, 0, false, true);
}

FT_Glyph RasterCanvas::getGlyph(FT_UInt index, int pixelSize, FT_Face face, uint64_t faceId) {
    const GlyphKey key{faceId, uint32_t(pixelSize), index};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return it->second;
    }
    if (face == nullptr || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) {
        return nullptr;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
        return nullptr;
    }
    if (glyphCount_ > kGlyphLimit) {
        flushGlyphCache();
    }
    ++glyphCount_;
    glyphs_.emplace(key, glyph);
    return glyph;
}

FT_BitmapGlyph RasterCanvas::getGlyphBitmap(FT_UInt index, int pixelSize, FT_Face face, uint64_t faceId) {
    const GlyphKey key{faceId, uint32_t(pixelSize), index};
    if (auto it = bitmaps_.find(key); it != bitmaps_.end() && it->second != nullptr) {
        return it->second;
    }
    FT_Glyph glyph = getGlyph(index, pixelSize, face, faceId);
    if (glyph == nullptr) {
        return nullptr;
    }
    // Converting with destroy = 0 leaves the cached outline in place and
    // replaces the local handle by a new bitmap glyph.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 0) != 0) {
        return nullptr;
    }
    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    if (bitmapPixels_ > kGlyphBitmapBudget) {
        flushGlyphBitmapCache();
    }
    bitmaps_.emplace(key, bitmap);
    bitmapPixels_ += uint64_t(bitmap->bitmap.rows) * bitmap->bitmap.width;
    return bitmap;
}

void RasterCanvas::flushGlyphCache() {
    for (auto& entry : glyphs_) FT_Done_Glyph(entry.second);
    glyphs_.clear();
    glyphCount_ = 0;
}

void RasterCanvas::flushGlyphBitmapCache() {
    for (auto& entry : bitmaps_) FT_Done_Glyph(reinterpret_cast<FT_Glyph>(entry.second));
    bitmaps_.clear();
    bitmapPixels_ = 0;
}

namespace {

// Coverage 0 .. 255 of a glyph bitmap's row from column first to end: the
// row itself in a 256-level bitmap, expanded into scratch from a one-bit one.
const uint8_t* coverageRow(const FT_Bitmap& bitmap, int row, int first, int end, uint8_t* scratch) {
    const uint8_t* line = bitmap.buffer + size_t(row) * size_t(std::abs(bitmap.pitch));
    if (bitmap.num_grays == 256) return line + first;
    for (int column = first; column < end; ++column) {
        scratch[column - first] = ((line[column / 8] >> (7 - (column & 7))) & 1) ? 255 : 0;
    }
    return scratch;
}

}  // namespace

void RasterCanvas::drawGlyphBitmap(const FT_Bitmap& bitmap, int x, int y) {
    if (pixels_ == nullptr || bitmap.buffer == nullptr) return;
    const int w = int(bitmap.width);
    const int rows = int(bitmap.rows);
    const int firstColumn = x < clip_.x0 ? clip_.x0 - x : 0;
    const int firstRow = y < clip_.y0 ? clip_.y0 - y : 0;
    const int endColumn = x + w > clip_.x1 ? clip_.x1 - x : w;
    const int endRow = y + rows > clip_.y1 ? clip_.y1 - y : rows;
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    const int columns = endColumn - firstColumn;
    if (halo) {
        drawGlyphHalo(bitmap, x + firstColumn, y + firstRow, firstColumn, endColumn, firstRow, endRow);
        return;
    }
    glyphCoverage_.resize(size_t(columns));
    const uint16_t text = uint16_t(strokePacked);
    for (int row = firstRow; row < endRow; ++row) {
        coverRun565(pixels_ + size_t(y + row) * width_ + size_t(x + firstColumn),
                    coverageRow(bitmap, row, firstColumn, endColumn, glyphCoverage_.data()), columns, text);
    }
}

// The halo pass: every covered pixel of the glyph blends its 3 x 3
// neighbourhood on the surface toward the halo colour by its coverage, and
// a fully covered one paints its eight neighbours. Taken per target pixel:
// a fully covered neighbour decides alone (blends before it are painted
// over, blends after it leave the halo colour as it is); otherwise the
// partial coverages around it blend in the bitmap's row and column order,
// as a walk over the bitmap's pixels would. (left, top) is on the surface
// where the bitmap's column firstColumn and row firstRow land.
void RasterCanvas::drawGlyphHalo(const FT_Bitmap& bitmap, int left, int top, int firstColumn, int endColumn,
                                 int firstRow, int endRow) {
    // The clipped coverage with a border of two zero pixels all round, so
    // that every target's neighbourhood lies inside.
    const int columns = endColumn - firstColumn;
    const int rows = endRow - firstRow;
    const size_t stride = size_t(columns) + 4;
    glyphCoverage_.assign(stride * size_t(rows + 4), 0);
    for (int row = 0; row < rows; ++row) {
        uint8_t* padded = glyphCoverage_.data() + size_t(row + 2) * stride + 2;
        const uint8_t* line = coverageRow(bitmap, firstRow + row, firstColumn, endColumn, padded);
        if (line != padded) std::copy_n(line, columns, padded);
    }
    const uint16_t haloColour = uint16_t(haloPacked);
    const int fromX = std::max(left - 1, 0);
    const int toX = std::min(left + columns, int(width_) - 1);
    const int fromY = std::max(top - 1, 0);
    const int toY = std::min(top + rows, int(height_) - 1);
    for (int ty = fromY; ty <= toY; ++ty) {
        const uint8_t* up = glyphCoverage_.data() + size_t(ty - top + 1) * stride;
        const uint8_t* mid = up + stride;
        const uint8_t* down = mid + stride;
        uint16_t* row = pixels_ + size_t(ty) * width_;
        for (int tx = fromX; tx <= toX; ++tx) {
            const size_t c = size_t(tx - left + 1);
            const uint8_t around[9] = {up[c],      up[c + 1], up[c + 2],   mid[c],     mid[c + 1],
                                       mid[c + 2], down[c],   down[c + 1], down[c + 2]};
            bool painted = false;
            bool touched = false;
            for (int k = 0; k < 9; ++k) {
                painted |= k != 4 && around[k] == 255;
                touched |= around[k] != 0;
            }
            if (painted) {
                row[tx] = haloColour;
            } else if (touched) {
                uint16_t pixel = row[tx];
                for (const uint8_t coverage : around) {
                    // Only the centre can be fully covered here, and it
                    // leaves its own pixel to the text pass.
                    if (coverage != 0 && coverage != 255) pixel = blend565(pixel, haloColour, coverage);
                }
                row[tx] = pixel;
            }
        }
    }
}

}  // namespace korvel
