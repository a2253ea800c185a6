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

void RasterCanvas::drawGlyphBitmap(const FT_Bitmap& bitmap, int x, int y) {
    if (pixels_ == nullptr || bitmap.buffer == nullptr) return;
    const int w = int(bitmap.width);
    const int rows = int(bitmap.rows);
    const int firstColumn = x < clip_.x0 ? clip_.x0 - x : 0;
    const int firstRow = y < clip_.y0 ? clip_.y0 - y : 0;
    const int endColumn = x + w > clip_.x1 ? clip_.x1 - x : w;
    const int endRow = y + rows > clip_.y1 ? clip_.y1 - y : rows;
    const bool oneBit = bitmap.num_grays != 256;
    const int pitch = std::abs(bitmap.pitch);
    const uint16_t text = uint16_t(strokePacked);
    const uint16_t haloColour = uint16_t(haloPacked);
    for (int row = firstRow; row < endRow; ++row) {
        const uint8_t* line = bitmap.buffer + size_t(row) * size_t(pitch);
        const int Y = y + row;
        for (int column = firstColumn; column < endColumn; ++column) {
            int coverage = oneBit ? ((line[column / 8] >> (7 - (column & 7))) & 1) * 255 : line[column];
            if (coverage == 0) continue;
            const int X = x + column;
            uint16_t& pixel = pixels_[size_t(Y) * width_ + size_t(X)];
            if (!halo) {
                pixel = coverage == 255 ? text : blend565(pixel, text, coverage);
                continue;
            }
            // Halo pass: neighbours on the surface, not limited by the clip.
            for (int ny = -1; ny <= 1; ++ny) {
                for (int nx = -1; nx <= 1; ++nx) {
                    if ((nx < 0 && X <= 0) || (nx > 0 && X >= width_ - 1) || (ny < 0 && Y <= 0) ||
                        (ny > 0 && Y >= height_ - 1)) {
                        continue;
                    }
                    uint16_t& target = pixels_[size_t(Y + ny) * width_ + size_t(X + nx)];
                    if (coverage == 255) {
                        if (nx != 0 || ny != 0) target = haloColour;
                    } else {
                        target = blend565(target, haloColour, coverage);
                    }
                }
            }
        }
    }
}

}  // namespace korvel
