/*
 * Paints rectangles, images, gradients and FreeType coverage spans into an RGB565 buffer that the
 * caller supplies, and sets up the font, size and clip state this painting relies on. resize fixes
 * the row stride and resets the clip, so it must agree with the buffer before anything is drawn.
 * The rectangle and image routines cut their area to the clip once and then write without further
 * bounds checks. Spans are cut to the surface alone and take their colour, rule and target from
 * the state of the current render. Cached glyphs, fonts, stroker and library depend on each other,
 * which dictates the order in which they are created and released.
 */
#include "graphics/canvas/RasterCanvas.h"

#include "core/config/AppConfig.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/image/Image.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontSet.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

constexpr int kDefaultFontPoints = 8;
constexpr int kFormattedTextPoints = 7;
constexpr size_t kFormattedTextLimit = 259;

// Corners in either order become (min, max).
void order(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

}  // namespace

// The library must exist before the font set is initialised, because the set is handed this canvas
// and loads its faces through the canvas's library. If FreeType fails to start, the stroker is not
// attempted and both handles stay null, which the destructor relies on.
RasterCanvas::RasterCanvas(std::string_view fontFolder)
    : outlinePoints_(kMaxOutlinePoints), outlineTags_(kMaxOutlinePoints) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
    } else if (FT_Stroker_New(library_, &stroker_) != 0) {
        stroker_ = nullptr;
    }
    fontSet_ = std::make_unique<FontSet>();
    fontSet_->init(fontFolder, this);
    font_ = fontSet_->defaultFont();
    if (font_ != nullptr) {
        font_->setPixelSize(kDefaultFontPoints);
    }
    defaultFontSize = pointsToPixels(kDefaultFontPoints);
}

RasterCanvas::~RasterCanvas() {
    // Cached glyphs were allocated through the library, so they are released while it is still
    // alive.
    flushGlyphBitmapCache();
    flushGlyphCache();
    // Faces close with their fonts, before the library that holds them.
    fontSet_.reset();
    if (stroker_ != nullptr) FT_Stroker_Done(stroker_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
}

// Sizes are clamped to 0 .. 65535 to fit the 16-bit fields. The clip goes back to the whole
// surface, dropping any earlier one, and the four side buffers get one entry a row because wide
// lines index them by screen row. The pixel buffer is left as it was, so the caller has to supply
// one of the new size.
void RasterCanvas::resize(int width, int height) {
    width_ = uint16_t(std::clamp(width, 0, 0xFFFF));
    height_ = uint16_t(std::clamp(height, 0, 0xFFFF));
    clip_ = {0, 0, width_, height_};
    leftX_.assign(height_, 0);
    leftKind_.assign(height_, 0);
    rightX_.assign(height_, 0);
    rightKind_.assign(height_, 0);
    updateOrientationFontSize();
}

// A start outside the surface falls back to 0, not to the nearest edge, while an end is only
// limited from above. On an 800-pixel width, x0 = 900 becomes 0 and x1 = 900 becomes 800. An end
// at or before its start is kept and acts as an empty clip.
void RasterCanvas::setClipRect(const ClipRect& rect) {
    clip_.x0 = rect.x0 >= 0 && rect.x0 <= width_ ? rect.x0 : 0;
    clip_.y0 = rect.y0 >= 0 && rect.y0 <= height_ ? rect.y0 : 0;
    clip_.x1 = std::min<int32_t>(rect.x1, width_);
    clip_.y1 = std::min<int32_t>(rect.y1, height_);
}

void RasterCanvas::setFont(Font* font) {
    font_ = font;
    if (font != nullptr) {
        font->setOwner(this);
    }
}

void RasterCanvas::setFontFolder(std::string_view folder) {
    // The caches hold glyphs made from the faces about to be replaced, so they are emptied first.
    // The current font is dropped as well, so that it does not point into the old set during the
    // reload.
    flushGlyphBitmapCache();
    flushGlyphCache();
    font_ = nullptr;
    fontSet_->reload(folder, this);
    font_ = fontSet_->defaultFont();
    if (font_ != nullptr) {
        font_->setPixelSize(kDefaultFontPoints);
    }
}

// Keeps the packed and the ARGB form of the colour in step and returns to solid mode, since 565
// drawing reads one form and 32-bit drawing the other.
void RasterCanvas::setFillColor(uint32_t argb) {
    fillMode = kSolid;
    fillPacked = packColor(argb);
    fillArgb = argb;
}

void RasterCanvas::setStrokeColor(uint32_t argb) {
    strokeMode = kSolid;
    strokePacked = packColor(argb);
    strokeArgb = argb;
}

// Stores the fill colour over the whole surface, ignoring both its alpha and the clip rectangle.
void RasterCanvas::clear() {
    if (pixels_ == nullptr) return;
    std::fill_n(pixels_, size_t(width_) * height_, uint16_t(fillPacked));
}

void RasterCanvas::fillRect(int x0, int y0, int x1, int y1) {
    if (pixels_ == nullptr) return;
    order(x0, x1);
    order(y0, y1);
    const int left = std::max(x0, clip_.x0);
    // Corners are inclusive and the clip is half-open, hence the -1 on the right and bottom
    // limits.
    const int right = std::min(x1, clip_.x1 - 1);
    const int top = std::max(y0, clip_.y0);
    const int bottom = std::min(y1, clip_.y1 - 1);
    if (left > right || top > bottom) return;
    const int alpha = alphaOf(fillPacked);
    const uint16_t colour = uint16_t(fillPacked);
    for (int y = top; y <= bottom; ++y) {
        uint16_t* row = pixels_ + size_t(y) * width_ + left;
        // Opaque colours are stored, because a blend at weight 255 would stop one step short of a
        // brighter colour.
        if (alpha == 255) {
            std::fill_n(row, right - left + 1, colour);
        } else {
            blendRun565(row, size_t(right - left + 1), colour, alpha);
        }
    }
}

void RasterCanvas::drawRect(int x0, int y0, int x1, int y1) {
    if (pixels_ == nullptr) return;
    order(x0, x1);
    order(y0, y1);
    if (penWidth != 1 && strokeMode != kNone) {
        // The rectangle grows by half the pen so that the border straddles the given edge. With
        // penWidth 3 it grows by 1, and the border then covers x0 - 1 .. x0 + 1 in terms of the
        // original x0.
        const int grow = penWidth >> 1;
        x0 -= grow;
        y0 -= grow;
        x1 += grow;
        y1 += grow;
    }
    const int left = std::max(x0, clip_.x0);
    const int right = std::min(x1, clip_.x1 - 1);
    const int top = std::max(y0, clip_.y0);
    const int bottom = std::min(y1, clip_.y1 - 1);
    for (int y = top; y <= bottom; ++y) {
        uint16_t* row = pixels_ + size_t(y) * width_;
        for (int x = left; x <= right; ++x) {
            // Each pixel is either border or interior, so a translucent stroke is never laid over
            // the fill. The test uses the unclipped corners, so a rectangle cut by the clip gets
            // no border along the cut.
            const bool border = strokeMode != kNone &&
                                (x < x0 + penWidth || x > x1 - penWidth || y < y0 + penWidth || y > y1 - penWidth);
            if (border) {
                row[x] = putPacked(row[x], strokePacked);
            } else if (fillMode != kNone) {
                row[x] = putPacked(row[x], fillPacked);
            }
        }
    }
}

void RasterCanvas::plotCross(int x, int y, uint32_t argb) {
    if (pixels_ == nullptr) return;
    const uint32_t packed = packColor(argb);
    const int points[6][2] = {{x, y - 1}, {x, y}, {x, y + 1}, {x - 1, y}, {x, y}, {x + 1, y}};
    for (const auto& p : points) {
        if (p[0] >= 0 && p[0] < width_ && p[1] >= 0 && p[1] < height_) {
            uint16_t& pixel = pixels_[size_t(p[1]) * width_ + size_t(p[0])];
            pixel = putPacked(pixel, packed);
        }
    }
}

namespace {

// One row of an image onto one row of the surface, by the image's format.
// The format is chosen once per row so that the inner loops stay simple.
void copyRgb24Row(uint16_t* target, const uint8_t* p, int count) {
    for (int i = 0; i < count; ++i, p += 3) {
        target[i] = uint16_t(((p[0] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[2] >> 3));
    }
}

// Four-byte pixels are stored blue, green, red, alpha, the reverse of the three-byte format's
// colour order. The alpha byte is skipped here.
void copyOpaqueRow(uint16_t* target, const uint8_t* p, int count) {
    for (int i = 0; i < count; ++i, p += 4) {
        target[i] = uint16_t(((p[2] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[0] >> 3));
    }
}

void blendGreyRow(uint16_t* target, const uint8_t* p, int count) {
    for (int i = 0; i < count; ++i, p += 4) {
        // The mean of the three channels is reduced to 5, 6 and 5 bits. Channels 30, 60 and 90
        // give m = 60 and the fields 7, 15 and 7.
        const int m = (p[0] + p[1] + p[2]) / 3;
        const uint16_t grey = uint16_t(((m >> 3) << 11) | ((m >> 2) << 5) | (m >> 3));
        const int alpha = p[3];
        if (alpha == 255) {
            target[i] = grey;
        } else if (alpha != 0) {
            target[i] = blend565(target[i], grey, alpha);
        }
    }
}

void blendAlphaRow(uint16_t* target, const uint8_t* p, int count) {
    for (int i = 0; i < count; ++i, p += 4) {
        const uint16_t colour = uint16_t(((p[2] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[0] >> 3));
        target[i] = blend565(target[i], colour, p[3]);
    }
}

}  // namespace

void RasterCanvas::drawImage(const Image& image, int x, int y) {
    if (pixels_ == nullptr || !image.pixels) return;
    // The visible part is worked out in image coordinates. An image 50 wide at x = 780 with the
    // clip ending at 800 shows columns 0 .. 19; at x = -10 with the clip starting at 0 it begins
    // with column 10.
    const int firstColumn = x < clip_.x0 ? clip_.x0 - x : 0;
    const int firstRow = y < clip_.y0 ? clip_.y0 - y : 0;
    const int endColumn = x + image.width > clip_.x1 ? clip_.x1 - x : image.width;
    const int endRow = y + image.height > clip_.y1 ? clip_.y1 - y : image.height;
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    const size_t bpp = size_t(image.bytesPerPixel());
    // The first flag that is set wins, so rgb24 takes precedence over opaque, and opaque over
    // grey. The chosen function's step of 3 or 4 bytes has to match bpp, which locates the start
    // of each row.
    void (*row)(uint16_t*, const uint8_t*, int) = image.rgb24    ? copyRgb24Row
                                                  : image.opaque ? copyOpaqueRow
                                                  : image.grey   ? blendGreyRow
                                                                 : blendAlphaRow;
    for (int r = firstRow; r < endRow; ++r) {
        row(pixels_ + size_t(y + r) * width_ + size_t(x + firstColumn),
            image.pixels.get() + (size_t(r) * size_t(image.width) + size_t(firstColumn)) * bpp,
            endColumn - firstColumn);
    }
}

void RasterCanvas::fillGradientRect(int x0, int y0, int x1, int y1) {
    if (pixels_ == nullptr || gradient == nullptr) return;
    // Corners are not reordered here, so a rectangle given with swapped corners draws nothing.
    const int left = std::max(x0, clip_.x0);
    const int right = std::min(x1, clip_.x1 - 1);
    const int top = std::max(y0, clip_.y0);
    const int bottom = std::min(y1, clip_.y1 - 1);
    if (left > right || top > bottom) return;
    auto put = [this](int x, int y, uint32_t sample) {
        // Only fully opaque samples are written; others leave the pixel as it was.
        if (alphaOf(sample) == 255) pixels_[size_t(y) * width_ + size_t(x)] = argbTo565(sample);
    };
    // With equal y ends the colour changes only along x, so one sample serves a whole column. The
    // next branch does the same for rows, and only a slanted gradient is sampled at every pixel.
    if (gradient->y0 == gradient->y1) {
        for (int x = left; x <= right; ++x) {
            const uint32_t sample = gradient->colorAt(x, top);
            for (int y = top; y <= bottom; ++y) put(x, y, sample);
        }
    } else if (gradient->x0 == gradient->x1) {
        for (int y = top; y <= bottom; ++y) {
            const uint32_t sample = gradient->colorAt(left, y);
            for (int x = left; x <= right; ++x) put(x, y, sample);
        }
    } else {
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) put(x, y, gradient->colorAt(x, y));
        }
    }
}

// Draws black text of at most 259 bytes. The font's size and centring and the stroke colour are
// overwritten and not restored here, so callers must set their own again afterwards.
void RasterCanvas::drawFormattedText(int x, int y, const char* format, std::initializer_list<FormatArg> args) {
    if (font_ == nullptr || format == nullptr) return;
    std::string text = safeFormat(format, args);
    if (text.size() > kFormattedTextLimit) text.resize(kFormattedTextLimit);
    font_->setPixelSize(pointsToPixels(kFormattedTextPoints));
    font_->horizontalCentring = 0;
    font_->verticalCentring = 1;
    strokePacked = 0;
    strokeArgb = 0;
    drawText(text.c_str(), x, y, true);
}

int RasterCanvas::pointsToPixels(int points) const {
    if (dpi < 1) return points;
    // A point is 1/72 inch, and adding 0.5 rounds to the nearest pixel. At 120 dpi, 8 points give
    // 13.33 and so 13. A dpi below 1 returns the points unchanged.
    return int(double(points) * dpi / 72.0 + 0.5);
}

// The size is made even, the largest step not above it is chosen, and the size is then raised to
// at least 4 pixels over that step. At 140 dpi and 6 mm, 33.07 rounds to 33 and becomes 34; the
// step is 32, so the size ends as 36.
void RasterCanvas::computeIconSize() {
    pixelsPerMm = float(dpi) * 0.03937008f;
    const float minimum = minIconSizeMm < 6.0f ? 6.0f : minIconSizeMm;
    iconSize = int(pixelsPerMm * minimum + 0.5f);
    if (iconSize & 1) ++iconSize;
    iconStep = 16;
    for (int step : {16, 24, 32, 48, 64, 96, 128}) {
        if (step <= iconSize) iconStep = uint16_t(step);
    }
    if (iconSize - iconStep < 4) iconSize = iconStep + 4;
}

void RasterCanvas::setOrientationSource(const AppConfig* config) {
    config_ = config;
}

void RasterCanvas::updateOrientationFontSize() {
    // The default is set first, so it stands when there is no configuration or the lookup fails. A
    // square surface counts as portrait.
    defaultFontSize = pointsToPixels(kDefaultFontPoints);
    if (config_ == nullptr) return;
    uint16_t points = 0;
    if (config_->lookupNumber(width_ <= height_ ? "Portrait" : "Landscape", points)) {
        defaultFontSize = pointsToPixels(points);
    }
}

// Coverage spans of one row from FreeType, painted by the render's rule.
void RasterCanvas::paintSpans(int y, int count, const FT_Span* spans) {
    if (y < 0 || y >= height_) return;
    const bool aa = antialias != 0;
    const int alpha = int(spanPacked_ >> 24);
    for (int i = 0; i < count; ++i) {
        const int start = std::max<int>(spans[i].x, 0);
        const int end = std::min<int>(spans[i].x + spans[i].len, width_);
        const int cov = spans[i].coverage;
        // Without anti-aliasing, coverage becomes a yes or no at the halfway mark, and spans that
        // pass are painted as fully covered.
        if (!aa && cov < 128) continue;
        if (spanRule_ == SpanRule::Fill32 || spanRule_ == SpanRule::Stroke32) {
            // Rows of the 32-bit target are stepped by the canvas width, so the target must be as
            // wide as the canvas.
            uint32_t* row = spanTarget32_ + size_t(y) * width_;
            const int a = int(spanArgb_ >> 24);
            for (int x = start; x < end; ++x) {
                uint32_t& d = row[x];
                // A translucent colour replaces what the buffer holds, with its alpha scaled by
                // coverage: alpha 128 at coverage 128 stores 64. An opaque colour stores its
                // coverage as alpha for strokes and on empty pixels, and is blended over existing
                // content otherwise.
                if (!aa || (a < 255 && cov == 255)) {
                    d = spanArgb_;
                } else if (a < 255) {
                    d = withAlpha(spanArgb_, (a * cov) >> 8);
                } else if (spanRule_ == SpanRule::Stroke32 || d == 0) {
                    d = withAlpha(spanArgb_, cov);
                } else {
                    d = blendArgb(withAlpha(spanArgb_, cov), d);
                }
            }
            continue;
        }
        uint16_t* row = pixels_ + size_t(y) * width_;
        if (spanRule_ == SpanRule::Gradient) {
            uint32_t sample = gradient->colorAt(start, y);
            for (int x = start; x < end; ++x) {
                // When dx is 0 the colour is constant along a row, so the sample taken at the
                // start of the span serves all of it.
                if (gradient->dx != 0) sample = gradient->colorAt(x, y);
                const int sa = alphaOf(sample);
                const uint16_t colour = argbTo565(sample);
                if (cov == 255 || !aa) {
                    row[x] = sa == 255 ? colour : blend565(row[x], colour, sa);
                } else {
                    // Sample alpha and coverage multiply into one weight, so 128 with coverage 200
                    // gives 100. A weight of 0 leaves the pixel alone.
                    const int weight = sa == 255 ? cov : (sa * cov) >> 8;
                    if (weight != 0) row[x] = blend565(row[x], colour, weight);
                }
            }
            continue;
        }
        // A span wholly off the surface leaves end at or below start; a negative length would turn
        // into a huge unsigned count in blendRun565.
        if (start >= end) continue;
        // One rule for the whole span: a store where it is opaque and fully
        // covered, a run blend at one weight otherwise.
        const uint16_t colour = uint16_t(spanPacked_);
        const bool full = cov == 255 || !aa;
        if (alpha == 255 && full) {
            std::fill_n(row + start, end - start, colour);
        } else {
            // An opaque colour is weighted by coverage alone, a full span by alpha alone, and
            // otherwise by their product: alpha 128 at coverage 64 gives 32.
            const int weight = alpha == 255 ? cov : full ? alpha : (alpha * cov) >> 8;
            blendRun565(row + start, end - start, colour, weight);
        }
    }
}

}  // namespace korvel
