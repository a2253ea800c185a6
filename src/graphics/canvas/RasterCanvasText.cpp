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

bool RasterCanvas::TurnedGlyphKey::operator==(const TurnedGlyphKey& other) const {
    return glyph == other.glyph && matrix.xx == other.matrix.xx && matrix.xy == other.matrix.xy &&
           matrix.yx == other.matrix.yx && matrix.yy == other.matrix.yy && fraction.x == other.fraction.x &&
           fraction.y == other.fraction.y;
}

size_t RasterCanvas::TurnedGlyphKeyHash::operator()(const TurnedGlyphKey& key) const {
    uint64_t h = GlyphKeyHash()(key.glyph);
    for (const FT_Pos part :
         {key.matrix.xx, key.matrix.xy, key.matrix.yx, key.matrix.yy, key.fraction.x, key.fraction.y}) {
        h = (h ^ uint64_t(part)) * 0x100000001B3ull;
    }
    return size_t(h);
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

template <typename Cache, typename Key>
FT_BitmapGlyph RasterCanvas::keepBitmap(Cache& cache, const Key& key, FT_Glyph rendered) {
    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(rendered);
    if (bitmapPixels_ > kGlyphBitmapBudget) {
        flushGlyphBitmapCache();
    }
    cache.emplace(key, bitmap);
    bitmapPixels_ += uint64_t(bitmap->bitmap.rows) * bitmap->bitmap.width;
    return bitmap;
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
    return keepBitmap(bitmaps_, key, glyph);
}

FT_BitmapGlyph RasterCanvas::getTurnedGlyphBitmap(FT_UInt index, int pixelSize, FT_Face face, uint64_t faceId,
                                                  const FT_Matrix& matrix, FT_Vector fraction) {
    const TurnedGlyphKey key{{faceId, uint32_t(pixelSize), index}, matrix, fraction};
    if (auto it = turnedBitmaps_.find(key); it != turnedBitmaps_.end()) {
        return it->second;
    }
    FT_Glyph outline = getGlyph(index, pixelSize, face, faceId);
    FT_Glyph glyph = nullptr;
    if (outline == nullptr || FT_Glyph_Copy(outline, &glyph) != 0) {
        return nullptr;
    }
    FT_Matrix turn = matrix;
    if (FT_Glyph_Transform(glyph, &turn, &fraction) != 0 ||
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    return keepBitmap(turnedBitmaps_, key, glyph);
}

void RasterCanvas::flushGlyphCache() {
    for (auto& entry : glyphs_) FT_Done_Glyph(entry.second);
    glyphs_.clear();
    glyphCount_ = 0;
}

void RasterCanvas::flushGlyphBitmapCache() {
    for (auto& entry : bitmaps_) FT_Done_Glyph(reinterpret_cast<FT_Glyph>(entry.second));
    bitmaps_.clear();
    for (auto& entry : turnedBitmaps_) FT_Done_Glyph(reinterpret_cast<FT_Glyph>(entry.second));
    turnedBitmaps_.clear();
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
    const uint64_t haloSpread = spread565(haloColour);
    const int fromX = std::max(left - 1, 0);
    const int toX = std::min(left + columns, int(width_) - 1);
    const int fromY = std::max(top - 1, 0);
    const int toY = std::min(top + rows, int(height_) - 1);
    // Per padded column, whether any of the three rows around the target
    // row is fully covered or covered at all.
    haloColumns_.resize(2 * stride);
    uint8_t* full = haloColumns_.data();
    uint8_t* any = full + stride;
    for (int ty = fromY; ty <= toY; ++ty) {
        const uint8_t* up = glyphCoverage_.data() + size_t(ty - top + 1) * stride;
        const uint8_t* mid = up + stride;
        const uint8_t* down = mid + stride;
        for (size_t k = 0; k < stride; ++k) {
            full[k] = uint8_t((up[k] == 255) | (mid[k] == 255) | (down[k] == 255));
            any[k] = uint8_t((up[k] | mid[k] | down[k]) != 0);
        }
        uint16_t* row = pixels_ + size_t(ty) * width_;
        for (int tx = fromX; tx <= toX; ++tx) {
            const size_t c = size_t(tx - left + 1);
            if (full[c] | full[c + 2] | (up[c + 1] == 255) | (down[c + 1] == 255)) {
                row[tx] = haloColour;
                continue;
            }
            if (!(any[c] | any[c + 1] | any[c + 2])) continue;
            uint64_t pixel = spread565(row[tx]);
            for (const uint8_t* line : {up, mid, down}) {
                for (size_t k = c; k < c + 3; ++k) {
                    // Only the centre can be fully covered here, and it
                    // leaves its own pixel to the text pass.
                    if (line[k] != 0 && line[k] != 255) pixel = blendSpread565(pixel, haloSpread, line[k]);
                }
            }
            row[tx] = pack565(pixel);
        }
    }
}

}  // namespace korvel
