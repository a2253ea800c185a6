// The one concrete drawing surface: a width x height RGB565 buffer with a
// clip rectangle, fill and stroke state with alpha, a linear gradient,
// FreeType's anti-aliasing rasterizer and stroker, the glyph caches, the
// current font and font set, and a few screen metrics. Rectangles given by
// corners are inclusive; the clip rectangle is half-open. A canvas is used
// by one thread at a time and has its own FreeType library, so canvases on
// different threads share no FreeType state.
#pragma once

#include "core/text/TextShaper.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/LinearGradient.h"
#include "graphics/canvas/Shape.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvel {

class AppConfig;
class FontSet;
class Image;
class MapReader;

struct ClipRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

// 1/sqrt(n) as a 16.16 number.
uint32_t fixedInvSqrt(uint32_t n);

class RasterCanvas : public Canvas {
public:
    static constexpr int kMaxOutlinePoints = 4096;
    static constexpr int kMaxOutlineContours = 30;
    static constexpr int kGlyphLimit = 1024;
    static constexpr uint64_t kGlyphBitmapBudget = 250000;
    static constexpr uint32_t kDefaultDashPattern = 0xF8F8F8F8;

    // Fill modes: 0 none, 1 solid RGB565, 2 solid into a 32-bit ARGB buffer,
    // 4 linear gradient. Stroke modes: 0, 1, 2 alike, 3 linear gradient.
    enum { kNone = 0, kSolid = 1, kArgb32 = 2, kStrokeGradient = 3, kFillGradient = 4 };

    // Loads the font set from fontFolder ("" for the built-in faces only).
    explicit RasterCanvas(std::string_view fontFolder);
    ~RasterCanvas() override;
    RasterCanvas(const RasterCanvas&) = delete;
    RasterCanvas& operator=(const RasterCanvas&) = delete;

    // Surface.
    void resize(int width, int height);
    void setClipRect(const ClipRect& rect);
    const ClipRect& clipRect() const { return clip_; }
    uint16_t* pixels() override { return pixels_; }
    // The buffer must hold width x height pixels; the canvas does not own it.
    void setPixels(uint16_t* buffer) { pixels_ = buffer; }
    int width() const { return width_; }
    int height() const { return height_; }

    void setAntialias(bool on) override { antialias = on ? 1 : 0; }
    void setThinLineAntialias(bool on) override { thinLineAntialias = on ? 1 : 0; }
    void setFont(Font* font) override;
    Font* currentFont() const { return font_; }
    FontSet* fontSet() const { return fontSet_.get(); }
    // Flushes the glyph caches and reloads the font set from folder ("" for
    // the built-in faces only) through this canvas's own FreeType library.
    void setFontFolder(std::string_view folder);

    // Conventional state writes.
    void setFillColor(uint32_t argb);
    void setStrokeColor(uint32_t argb);

    // Raster operations.
    void clear();
    void fillRect(int x0, int y0, int x1, int y1);
    void drawRect(int x0, int y0, int x1, int y1);
    void plotCross(int x, int y, uint32_t argb) override;
    void drawImage(const Image& image, int x, int y);
    void fillGradientRect(int x0, int y0, int x1, int y1);
    void drawFormattedText(int x, int y, const char* format, std::initializer_list<FormatArg> args) override;
    void computeIconSize();
    // The screen canvas's shape picks the "Portrait" or "Landscape" font size
    // of this configuration (none: the 8-point default).
    void setOrientationSource(const AppConfig* config);
    void updateOrientationFontSize();
    int pointsToPixels(int points) const;

    // Lines.
    void drawLine(int x0, int y0, int x1, int y1, bool roundStart);
    void drawThinLine(int x0, int y0, int x1, int y1);
    void drawAntialiasedLine(int x0, int y0, int x1, int y1);
    void drawPatternLine(int x0, int y0, int x1, int y1);
    void drawWidePatternLine(int x0, int y0, int x1, int y1);
    void drawTwoColourPatternLine(int x0, int y0, int x1, int y1, uint32_t colourOn, uint32_t colourOff);
    void fillDisc(int cx, int cy, int r);

    // Vector shapes.
    void renderOutline(FT_Outline& outline, bool stroke);
    void drawRoundRect(int x0, int y0, int x1, int y1, int rTopLeft, int rTopRight, int rBottomRight, int rBottomLeft,
                       bool stroke);
    void drawEllipse(int cx, int cy, int width, int height, bool stroke);
    void drawPolygon(const PixelPoint* points, int count);
    void drawCallout(int x0, int y0, int x1, int y1, int radius, int tipX, int tipY, int tailWidth);
    void drawShape(const Shape& shape, int x, int y, int width, int height, bool grey, float alphaScale);
    // Draws the shape into the image's 32-bit pixels at the image's size.
    void drawShapeToBuffer(const Shape* shape, Image& image);
    // Reads one encoded shape at the reader's position; false when the data
    // were malformed (what was read before is drawn).
    bool drawEncodedShape(MapReader& reader, int x, int y, int width, int height, bool grey);

    // Text.
    void drawText(const char* text, int x, int y, bool bidi);
    void drawTextFrom(const char* text, int x, int y, int start);
    void drawTextRightToLeft(const char* text, int x, int y);
    FT_Glyph getGlyph(FT_UInt index, int pixelSize, FT_Face face, uint64_t faceId);
    FT_BitmapGlyph getGlyphBitmap(FT_UInt index, int pixelSize, FT_Face face, uint64_t faceId);
    // The glyph turned by matrix and moved by fraction (26.6, 0 .. 63 on
    // each axis), rendered once and kept: whole pixels of a position only
    // move the bitmap, so a turned label's glyphs are rendered once for its
    // halo and text passes and for every frame that pans it.
    FT_BitmapGlyph getTurnedGlyphBitmap(FT_UInt index, int pixelSize, FT_Face face, uint64_t faceId,
                                        const FT_Matrix& matrix, FT_Vector fraction);
    void flushGlyphCache();
    void flushGlyphBitmapCache();
    void drawGlyphBitmap(const FT_Bitmap& bitmap, int x, int y);
    int glyphCount() const { return glyphCount_; }
    uint64_t glyphBitmapPixels() const { return bitmapPixels_; }

    FT_Library freeTypeLibrary() const { return library_; }
    RightToLeftTextShaper& firstConverter() { return shaper_; }
    TextShaper& secondConverter() { return reorderer_; }

    // Map hooks: a plain raster canvas draws nothing of its own there.
    void fillPolygon(const PixelPoint*, int, uint32_t) override {}
    void drawRoads() override {}
    void drawRouteLines(uint32_t, uint32_t) override {}
    void drawArrowLines(uint32_t, uint32_t, int) override {}
    void drawItineraryLine(uint32_t) override {}
    void drawBlockedRoads() override {}
    void drawLineTag8() override {}
    void drawLineTag13() override {}
    void drawLineTag12() override {}
    void drawLineTag14() override {}
    void drawPoiMarkers(bool) override {}
    void drawObjects3D() override {}
    void drawBoatModel() override {}
    void fillBackground(uint32_t) override {}
    void finishFrame() override {}
    void placePlaceLabels() override {}
    void placeRoadLabels() override {}
    void drawPlaceLabels() override {}
    void drawRoadLabels() override {}
    void drawSpeedCameras() override {}
    void drawFavourites() override {}

    // Drawing state, set by callers directly.
    int32_t fillMode = kSolid;
    uint32_t fillPacked = 0xFFFFFFFF;
    uint32_t fillArgb = 0xFFFFFFFF;
    int32_t strokeMode = kSolid;
    int32_t penWidth = 3;
    uint32_t strokePacked = 0xFFFFFFFF;
    uint32_t strokeArgb = 0xFFFFFFFF;
    uint32_t haloPacked = 0xFFFFFFFF;
    uint8_t antialias = 0;
    uint8_t thinLineAntialias = 1;
    uint8_t halo = 0;
    uint8_t keepStroke = 0;
    const LinearGradient* gradient = nullptr;
    // While 0, vector shapes take overrideColour instead of their own.
    uint8_t colourOverrideOff = 1;
    uint32_t overrideColour = 0xFFFFFFFF;
    uint32_t dashPattern = kDefaultDashPattern;
    uint32_t patternBit = 0x80000000u;
    int32_t iconSize = 0;
    float pixelsPerMm = 0;
    int32_t dpi = 120;
    uint16_t iconStep = 16;
    // The user-interface scheme's minimum icon size in millimetres.
    float minIconSizeMm = 6.0f;
    // Degrees; -1 draws shapes unrotated.
    int32_t shapeAngle = -1;
    int32_t defaultFontSize = 13;

    // The span rule a render uses; public for FreeType's span callback.
    enum class SpanRule { Solid565, Fill32, Stroke32, Gradient };
    void paintSpans(int y, int count, const FT_Span* spans);

private:
    struct GlyphKey {
        uint64_t faceId;
        uint32_t pixelSize;
        uint32_t index;
        bool operator==(const GlyphKey&) const = default;
    };
    struct GlyphKeyHash {
        size_t operator()(const GlyphKey& key) const;
    };
    struct TurnedGlyphKey {
        GlyphKey glyph;
        FT_Matrix matrix;
        FT_Vector fraction;
        bool operator==(const TurnedGlyphKey& other) const;
    };
    struct TurnedGlyphKeyHash {
        size_t operator()(const TurnedGlyphKey& key) const;
    };

    // Lines.
    void plot(int x, int y, uint16_t colour);
    template <typename PixelFn>
    void stepLine(int x0, int y0, int x1, int y1, PixelFn&& pixel);
    void traceEdge(PixelPoint a, PixelPoint b, int kind);
    void setSide(int row, bool right, int x, int kind);

    // Shapes.
    void renderWith(FT_Outline& outline, SpanRule rule, uint32_t packed, uint32_t argb);
    void strokeOutline(FT_Outline& outline);
    bool appendPoint(int64_t x, int64_t y, uint8_t tag);
    void beginOutline();
    // Closes the points appended since the last contour as one contour, so
    // that separate runs of a shape are not joined by an edge.
    void endContour();
    FT_Outline& finishOutline();
    void rotateShapePoint(int64_t& x, int64_t& y, int64_t halfW, int64_t halfH) const;
    void appendCorner(int corner, int64_t x, int64_t y, int radius);
    void drawShapePaths(const Shape& shape, int x, int y, int width, int height, bool grey, float alphaScale,
                        bool into32);

    // Text.
    // Counts a rendered bitmap glyph against the budget of the bitmap caches
    // (flushing them first once it is spent) and keeps it under key.
    template <typename Cache, typename Key>
    FT_BitmapGlyph keepBitmap(Cache& cache, const Key& key, FT_Glyph rendered);
    void drawTextWithHalo(const char* text, int x, int y, int start, bool bidi, bool rightToLeft);
    void drawGlyphHalo(const FT_Bitmap& bitmap, int left, int top, int firstColumn, int endColumn, int firstRow,
                       int endRow);

    Font* font_ = nullptr;
    std::unique_ptr<FontSet> fontSet_;
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    uint16_t* pixels_ = nullptr;
    std::vector<int32_t> leftX_, leftKind_, rightX_, rightKind_;
    FT_Library library_ = nullptr;
    FT_Stroker stroker_ = nullptr;
    ClipRect clip_;

    // Outline buffers, allocated once.
    std::vector<FT_Vector> outlinePoints_;
    std::vector<char> outlineTags_;
    std::array<short, kMaxOutlineContours> outlineContours_{};
    FT_Outline outline_{};
    int outlineCount_ = 0;
    int contourCount_ = 0;

    // Span state of the current render.
    SpanRule spanRule_ = SpanRule::Solid565;
    uint32_t spanPacked_ = 0;
    uint32_t spanArgb_ = 0;
    uint32_t* spanTarget32_ = nullptr;

    std::unordered_map<GlyphKey, FT_Glyph, GlyphKeyHash> glyphs_;
    std::unordered_map<GlyphKey, FT_BitmapGlyph, GlyphKeyHash> bitmaps_;
    std::unordered_map<TurnedGlyphKey, FT_BitmapGlyph, TurnedGlyphKeyHash> turnedBitmaps_;
    int glyphCount_ = 0;
    uint64_t bitmapPixels_ = 0;
    // Coverage of the glyph being drawn, reused from glyph to glyph.
    std::vector<uint8_t> glyphCoverage_;
    std::vector<uint8_t> haloColumns_;

    RightToLeftTextShaper shaper_;
    TextShaper reorderer_;
    const AppConfig* config_ = nullptr;
};

}  // namespace korvel
