// Vector shapes of the raster canvas: outlines in 26.6 fixed point rendered
// by FreeType's anti-aliasing rasterizer through the canvas's span rules and
// stroked with FreeType's stroker. Every builder writes into the canvas's
// preallocated outline buffers; points beyond their capacity are cut.
#include "datafile/MapReader.h"
#include "geometry/WorldUnits.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"

#include <algorithm>

namespace korvel {

namespace {

// Turns round rectangles, ellipses, polygons, callouts and stored shapes into pixels along one
// path. A builder calls beginOutline, adds points in drawing order, and passes the result of
// finishOutline to renderOutline, which fills first and strokes second. Both passes end in
// renderWith, where FreeType hands finished spans back to the canvas through a callback. One set
// of outline buffers serves every step, so a single outline exists at a time and stroking
// overwrites the one just filled. Shapes come either from a Shape object or straight from a
// MapReader, and both routes use up the colour override.
constexpr double kKappa = 0.55228475;
// FreeType's point tags: 1 marks a point on the curve, 2 a cubic control point. Cubic control
// points must come in pairs between two on-curve points, or FreeType rejects the outline.
constexpr char kOnCurve = 1;
constexpr char kCubic = 2;
// Outline coordinates are held within +-2^30 (26.6), far beyond any surface.
constexpr int64_t kCoordinateLimit = int64_t(1) << 30;

// Control point distance in 26.6 units, truncated: radius 10 gives 64 * 10 * 0.55228475 = 353.
int kappaOf(int radius) {
    return int(64.0 * radius * kKappa);
}

void spanCallback(int y, int count, const FT_Span* spans, void* user) {
    static_cast<RasterCanvas*>(user)->paintSpans(y, count, spans);
}

// The multiplication copies the mean into all three colour bytes, and the source alpha is replaced
// by 255: pure red has the mean 85 and becomes 0xFF555555.
uint32_t averageGrey(uint32_t c) {
    const uint32_t m = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
    return 0xFF000000u | m * 0x010101u;
}

// Weighted grey on a raised floor, with each term truncated on its own. Black gives 51 and white
// 91 + 45 + 15 + 51 = 202, so the result stays within 51 .. 202 and is opaque.
uint32_t luminanceGrey(uint32_t c) {
    const uint32_t g = ((c >> 8) & 0xFF) * 36 / 100 + ((c >> 16) & 0xFF) * 18 / 100 + (c & 0xFF) * 6 / 100 + 51;
    return 0xFF000000u | std::min<uint32_t>(g, 255) * 0x010101u;
}

uint32_t scaleAlpha(uint32_t c, float scale) {
    const float alpha = float(c >> 24) * scale;
    return withAlpha(c, int(std::clamp(alpha, 0.0f, 255.0f)));
}

}  // namespace

void RasterCanvas::beginOutline() {
    outlineCount_ = 0;
    contourCount_ = 0;
}

// A contour is stored as the index of its last point, so the open one starts just after the
// previous entry. Without new points nothing is recorded, which lets finishOutline call this again
// after a builder has closed its last contour itself.
void RasterCanvas::endContour() {
    const int first = contourCount_ > 0 ? outlineContours_[size_t(contourCount_ - 1)] + 1 : 0;
    if (outlineCount_ > first && contourCount_ < kMaxOutlineContours) {
        outlineContours_[size_t(contourCount_++)] = short(outlineCount_ - 1);
    }
}

// Returns false once the buffer is full and leaves the outline as it is. Clamping happens in 64
// bits before the conversion to FT_Pos, which is only 32 bits wide on some platforms.
bool RasterCanvas::appendPoint(int64_t x, int64_t y, uint8_t tag) {
    if (outlineCount_ >= kMaxOutlinePoints) {
        return false;
    }
    outlinePoints_[size_t(outlineCount_)] = {FT_Pos(std::clamp(x, -kCoordinateLimit, kCoordinateLimit)),
                                             FT_Pos(std::clamp(y, -kCoordinateLimit, kCoordinateLimit))};
    outlineTags_[size_t(outlineCount_)] = char(tag);
    ++outlineCount_;
    return true;
}

// Closes the open contour and wraps the buffers without copying them, so the returned outline
// holds only until the next beginOutline or stroke export. The counts and indices are narrowed to
// short, so the buffer capacities must stay within its range.
FT_Outline& RasterCanvas::finishOutline() {
    outline_.points = outlinePoints_.data();
    outline_.tags = outlineTags_.data();
    outline_.contours = outlineContours_.data();
    endContour();
    // Points past the last contour that fits join it.
    if (contourCount_ > 0) {
        // FreeType expects the last contour to end at the last point. When every contour closed
        // normally, this writes the value already there.
        outlineContours_[size_t(contourCount_ - 1)] = short(outlineCount_ - 1);
    }
    outline_.n_points = short(outlineCount_);
    outline_.n_contours = short(contourCount_);
    // Assigning the flags leaves the even-odd flag clear, so FreeType fills by nonzero winding: an
    // inner contour cuts a hole only if it runs against the outer one.
    outline_.flags = FT_OUTLINE_SINGLE_PASS;
    return outline_;
}

void RasterCanvas::renderWith(FT_Outline& outline, SpanRule rule, uint32_t packed, uint32_t argb) {
    if (library_ == nullptr || outline.n_points <= 0 || outline.n_contours <= 0) return;
    // The two 32-bit rules need the 32-bit target and the others the RGB565 buffer; a rule whose
    // target is absent draws nothing.
    if ((rule == SpanRule::Fill32 || rule == SpanRule::Stroke32) ? spanTarget32_ == nullptr : pixels_ == nullptr) {
        return;
    }
    // The callback receives only the canvas pointer, so the rule and colours have to be in the
    // members before FreeType starts to emit spans.
    spanRule_ = rule;
    spanPacked_ = packed;
    spanArgb_ = argb;
    FT_Raster_Params params{};
    params.source = &outline;
    // Direct mode sends spans to the callback instead of a bitmap, and the clip box, given in
    // whole pixels, takes effect only in that mode.
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = spanCallback;
    params.user = this;
    params.clip_box = {clip_.x0, clip_.y0, clip_.x1, clip_.y1};
    FT_Outline_Render(library_, &outline, &params);
}

// The fill must come first, because strokeOutline exports into the buffers this outline points at.
// A gradient mode without a gradient set falls back to the solid colour.
void RasterCanvas::renderOutline(FT_Outline& outline, bool stroke) {
    if (fillMode != kNone) {
        if (fillMode == kArgb32) {
            renderWith(outline, SpanRule::Fill32, fillPacked, fillArgb);
        } else if (fillMode == kFillGradient && gradient != nullptr) {
            renderWith(outline, SpanRule::Gradient, fillPacked, fillArgb);
        } else {
            renderWith(outline, SpanRule::Solid565, fillPacked, fillArgb);
        }
    }
    if (strokeMode != kNone && stroke) {
        strokeOutline(outline);
    }
}

void RasterCanvas::strokeOutline(FT_Outline& outline) {
    if (stroker_ == nullptr) return;
    // The stroker takes a radius, half the pen width, in 26.6 units: a pen of 3 gives 96, or 1.5
    // pixels on either side of the line.
    FT_Stroker_Set(stroker_, FT_Fixed(penWidth) * 32, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_UInt points = 0;
    FT_UInt contours = 0;
    // FT_Stroker_Export does not check for room, so the counts are compared with the capacities
    // first. A stroke that is too large is dropped whole, while the fill already drawn stays.
    if (FT_Stroker_ParseOutline(stroker_, &outline, 0) != 0 ||
        FT_Stroker_GetCounts(stroker_, &points, &contours) != 0 || points >= FT_UInt(kMaxOutlinePoints) ||
        contours >= FT_UInt(kMaxOutlineContours)) {
        return;
    }
    // The stroker holds its own copy of the outline, so the export may
    // reuse the buffers the outline came from.
    FT_Outline exported{};
    exported.points = outlinePoints_.data();
    exported.tags = outlineTags_.data();
    exported.contours = outlineContours_.data();
    FT_Stroker_Export(stroker_, &exported);
    exported.flags = FT_OUTLINE_SINGLE_PASS;
    if (strokeMode == kStrokeGradient && gradient != nullptr) {
        renderWith(exported, SpanRule::Gradient, strokePacked, strokeArgb);
    } else if (strokeMode == kArgb32) {
        renderWith(exported, SpanRule::Stroke32, strokePacked, strokeArgb);
    } else {
        renderWith(exported, SpanRule::Solid565, strokePacked, strokeArgb);
    }
}

// One rounded corner (0 top left, 1 top right, 2 bottom right, 3 bottom
// left) at the corner point (x, y); the control points lie kr from the corner.
void RasterCanvas::appendCorner(int corner, int64_t x, int64_t y, int radius) {
    // A square corner is a single point; the four points of a curve would otherwise coincide.
    if (radius == 0) {
        appendPoint(x, y, kOnCurve);
        return;
    }
    const int64_t r = int64_t(radius) * 64;
    const int64_t kr = kappaOf(radius);
    const int64_t sx = (corner == 0 || corner == 3) ? 1 : -1;  // towards the inside, horizontally
    const int64_t sy = (corner == 0 || corner == 1) ? 1 : -1;  // and vertically
    // Corners called in the order 0, 1, 2, 3 run clockwise on the surface, each beginning where
    // the straight edge from the previous one ends. Hence 0 and 2 start on the vertical side, 1
    // and 3 on the horizontal one. Corner 0 at the origin with radius 10 gives (0, 640), (0, 353),
    // (353, 0), (640, 0).
    if (corner == 0 || corner == 2) {
        appendPoint(x, y + sy * r, kOnCurve);
        appendPoint(x, y + sy * kr, kCubic);
        appendPoint(x + sx * kr, y, kCubic);
        appendPoint(x + sx * r, y, kOnCurve);
    } else {
        appendPoint(x + sx * r, y, kOnCurve);
        appendPoint(x + sx * kr, y, kCubic);
        appendPoint(x, y + sy * kr, kCubic);
        appendPoint(x, y + sy * r, kOnCurve);
    }
}

void RasterCanvas::drawRoundRect(int x0, int y0, int x1, int y1, int rTopLeft, int rTopRight, int rBottomRight,
                                 int rBottomLeft, bool stroke) {
    int64_t left = int64_t(x0) * 64;
    int64_t top = int64_t(y0) * 64;
    // x1 and y1 are the last pixels inside, so the far edges lie one pixel further: 2 to 5 spans
    // 128 to 384, four pixels. Widening before the addition keeps INT_MAX from overflowing.
    int64_t right = (int64_t(x1) + 1) * 64;
    int64_t bottom = (int64_t(y1) + 1) * 64;
    if (int64_t(x1) + 1 < x0 || int64_t(y1) + 1 < y0) {
        left = (int64_t(x1) + 1) * 64;
        top = (int64_t(y1) + 1) * 64;
        right = int64_t(x0) * 64;
        bottom = int64_t(y0) * 64;
    }
    beginOutline();
    appendCorner(0, left, top, rTopLeft);
    appendCorner(1, right, top, rTopRight);
    appendCorner(2, right, bottom, rBottomRight);
    appendCorner(3, left, bottom, rBottomLeft);
    renderOutline(finishOutline(), stroke);
}

void RasterCanvas::drawEllipse(int cx, int cy, int width, int height, bool stroke) {
    const int64_t X = int64_t(cx) * 64;
    const int64_t Y = int64_t(cy) * 64;
    // width and height are full diameters, so times 32 gives the radius in 26.6: width 10 gives rx
    // = 320 and kx = 176.
    const int64_t rx = int64_t(width) * 32;
    const int64_t ry = int64_t(height) * 32;
    const int64_t kx = int64_t(double(rx) * kKappa);
    const int64_t ky = int64_t(double(ry) * kKappa);
    const int64_t points[12][2] = {{X - rx, Y},      {X - rx, Y - ky}, {X - kx, Y - ry}, {X, Y - ry},
                                   {X + kx, Y - ry}, {X + rx, Y - ky}, {X + rx, Y},      {X + rx, Y + ky},
                                   {X + kx, Y + ry}, {X, Y + ry},      {X - kx, Y + ry}, {X - rx, Y + ky}};
    beginOutline();
    // Every third point lies on the curve; the last two control points lead back to point 0, as
    // FreeType closes contours by itself.
    for (int i = 0; i < 12; ++i) {
        appendPoint(points[i][0], points[i][1], i % 3 == 0 ? kOnCurve : kCubic);
    }
    renderOutline(finishOutline(), stroke);
}

void RasterCanvas::drawPolygon(const PixelPoint* points, int count) {
    if (points == nullptr || count <= 0) return;
    beginOutline();
    // The loop condition does the work and ends the polygon early when the buffer is full.
    for (int i = 0; i < count && appendPoint(int64_t(points[i].x) * 64, int64_t(points[i].y) * 64, kOnCurve); ++i) {}
    renderOutline(finishOutline(), true);
}

// Picks the side and place of the tail from the tip's position on the surface, then walks the box
// clockwise and inserts the tail where it belongs. Kinds 0 and 1 sit on the bottom and top edge
// under the tip's column; 4 and 5 belong to the bottom left and right, 6 and 7 to the top left and
// right.
void RasterCanvas::drawCallout(int x0, int y0, int x1, int y1, int radius, int tipX, int tipY, int tailWidth) {
    if (x1 < x0 || y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int W = width_;
    const int H = height_;
    // The tail is placed as if the box lay on the surface.
    int left = x0, top = y0, right = x1, bottom = y1;
    // Shifts a copy without resizing it: -20 .. 80 becomes 0 .. 100. Only the tail's base uses
    // this copy; the box itself is drawn from x0 .. y1.
    if (left < 0) {
        right -= left;
        left = 0;
    } else if (right > W) {
        left -= right - W;
        right = W;
    }
    if (top < 0) {
        bottom -= top;
        top = 0;
    } else if (bottom > H) {
        top -= bottom - H;
        bottom = H;
    }
    int kind = 0;
    int baseX = 0;
    int baseY = 0;
    bool span = false;
    const bool below = tipY > ((H + 1) >> 1);
    // The middle third of the surface: for W = 300 a tipX from 100 to 200 puts the tail directly
    // in the tip's column.
    if ((W + 1) / 3 <= tipX && tipX <= 2 * (W + 1) / 3) {
        baseX = tipX;
        baseY = below ? bottom : top;
        kind = below ? 0 : 1;
    } else {
        // A tip within the box's horizontal extent keeps the tail on the edge, clear of the
        // rounded corner: left 100, radius 8 and tail width 20 give a base centre of 118 and a
        // base from 108 to 128. Otherwise the tail replaces the corner.
        span = left <= tipX && tipX <= right;
        if (tipX > ((W + 1) >> 1)) {
            baseX = right + 1 - (span ? tailWidth / 2 + radius : 0);
            baseY = below ? bottom + 1 : top;
            kind = below ? 5 : 7;
        } else {
            baseX = left + (span ? radius + tailWidth / 2 : 0);
            baseY = below ? bottom + 1 : top;
            kind = below ? 4 : 6;
        }
    }
    PixelPoint first{baseX, baseY};
    PixelPoint second{baseX, baseY};
    const int h = tailWidth / 2;
    // About the square root of one half: cutting d off both sides of a corner makes a diagonal
    // close to tailWidth, 14 and 14 for a width of 20.
    const int d = int(tailWidth * 0.708);
    // first is the base point the clockwise walk reaches first: the right one on the bottom edge,
    // the left one on the top. Swapping the two would make the tail cross itself.
    if (kind == 0 || ((kind == 4 || kind == 5) && span)) {
        first.x += h;
        second.x -= h;
    } else if (kind == 1 || ((kind == 6 || kind == 7) && span)) {
        first.x -= h;
        second.x += h;
    } else if (kind == 4) {
        first.x += d;
        second.y -= d;
    } else if (kind == 5) {
        first.y -= d;
        second.x -= d;
    } else if (kind == 6) {
        first.y += d;
        second.x += d;
    } else {
        first.x -= d;
        second.y += d;
    }
    auto tail = [&] {
        appendPoint(int64_t(first.x) * 64, int64_t(first.y) * 64, kOnCurve);
        appendPoint(int64_t(tipX) * 64, int64_t(tipY) * 64, kOnCurve);
        appendPoint(int64_t(second.x) * 64, int64_t(second.y) * 64, kOnCurve);
    };
    const int64_t L = int64_t(x0) * 64, T = int64_t(y0) * 64, R = int64_t(x1) * 64, B = int64_t(y1) * 64;
    beginOutline();
    if (kind == 6 && !span) {
        tail();
    } else {
        appendCorner(0, L, T, radius);
    }
    if (kind == 1 || (kind == 6 && span) || kind == 7) tail();
    if (!(kind == 7 && !span)) appendCorner(1, R, T, radius);
    if (kind == 5 && !span) {
        tail();
    } else {
        appendCorner(2, R, B, radius);
    }
    if (kind == 0 || (kind == 5 && span) || kind == 4) tail();
    if (!(kind == 4 && !span)) appendCorner(3, L, B, radius);
    renderOutline(finishOutline(), true);
}

// Turns the point about the shape's centre in shape units, before any scaling. The angle is first
// brought into 0 .. 359, so -90 becomes 270; the trigonometric factors carry 30 fraction bits,
// which the shifts remove.
void RasterCanvas::rotateShapePoint(int64_t& x, int64_t& y, int64_t halfW, int64_t halfH) const {
    const int angle = ((shapeAngle % 360) + 360) % 360;
    const int64_t cosine = fixedCos(angle * 512);
    const int64_t sine = fixedSin(angle * 512);
    const int64_t dx = x - halfW;
    const int64_t dy = y - halfH;
    x = ((dx * cosine) >> 30) + ((dy * -sine) >> 30) + halfW;
    y = ((dx * sine) >> 30) + ((dy * cosine) >> 30) + halfH;
}

void RasterCanvas::drawShapePaths(const Shape& shape, int x, int y, int width, int height, bool grey, float alphaScale,
                                  bool into32) {
    if (shape.width <= 0 || shape.height <= 0) return;
    const double sx = double(width) * 64 / shape.width;
    const double sy = double(height) * 64 / shape.height;
    // The override applies while colourOverrideOff is 0. A 32-bit target takes the colour
    // unchanged, and grey output ignores alphaScale.
    auto chosen = [&](uint32_t own) {
        uint32_t c = colourOverrideOff == 0 ? overrideColour : own;
        if (into32) return c;
        return grey ? averageGrey(c) : scaleAlpha(c, alphaScale);
    };
    for (const ShapePath& path : shape.paths) {
        if (path.filled) {
            setFillColor(chosen(path.fillColour));
            // Set after the colour so that renderOutline picks the 32-bit rule whatever mode
            // setFillColor leaves.
            if (into32) fillMode = kArgb32;
        } else {
            fillMode = kNone;
        }
        if (path.strokeWidth >= 1) {
            setStrokeColor(chosen(path.strokeColour));
            if (into32) strokeMode = kArgb32;
            penWidth = path.strokeWidth;
        } else if (!keepStroke) {
            strokeMode = kNone;
        }
        beginOutline();
        for (const auto& run : path.runs) {
            for (const ShapePoint& point : run) {
                if (point.tag == ShapePoint::kEndOfRun) break;
                int64_t px = point.x;
                int64_t py = point.y;
                // -1 means no rotation, so a turn by minus one degree has to be given as 359.
                if (shapeAngle != -1) {
                    rotateShapePoint(px, py, shape.width / 2, shape.height / 2);
                    px = int64_t(double(px) * sx) + int64_t(x) * 64;
                    py = int64_t(double(py) * sy) + int64_t(y) * 64;
                } else {
                    px = int64_t(double(px) * sx + 64.0 * x);
                    py = int64_t(double(py) * sy + 64.0 * y);
                }
                appendPoint(px, py, uint8_t(point.tag & 0xFF));
            }
            // Each run becomes a contour of its own, yet the whole path is rendered at once, so
            // its runs can cut holes in each other.
            endContour();
        }
        renderOutline(finishOutline(), path.strokeWidth >= 1 || keepStroke);
    }
    // The override lasts for one shape; the next starts with its own colours.
    colourOverrideOff = 1;
}

void RasterCanvas::drawShape(const Shape& shape, int x, int y, int width, int height, bool grey, float alphaScale) {
    drawShapePaths(shape, x, y, width, height, grey, alphaScale, false);
}

void RasterCanvas::drawShapeToBuffer(const Shape* shape, Image& image) {
    if (shape == nullptr || !image.pixels || image.rgb24 || image.width > 0xFFFF || image.height > 0xFFFF) {
        colourOverrideOff = 1;
        return;
    }
    uint16_t* savedPixels = pixels_;
    const int savedWidth = width_;
    const int savedHeight = height_;
    const ClipRect savedClip = clip_;
    // Without the RGB565 buffer, a rule other than the 32-bit ones draws nothing instead of
    // reaching the surface while the canvas has the image's size.
    pixels_ = nullptr;
    spanTarget32_ = reinterpret_cast<uint32_t*>(image.pixels.get());
    resize(image.width, image.height);
    drawShapePaths(*shape, 0, 0, image.width, image.height, false, 1.0f, true);
    spanTarget32_ = nullptr;
    pixels_ = savedPixels;
    resize(savedWidth, savedHeight);
    // Restored after resize, so that the saved clip holds whatever resize does to it.
    clip_ = savedClip;
    colourOverrideOff = 1;
}

// Draws each path as soon as it is read, so paths before a read failure stay on the surface and
// the broken one is left out. A negative width or height mirrors the shape.
bool RasterCanvas::drawEncodedShape(MapReader& reader, int x, int y, int width, int height, bool grey) {
    width = std::clamp(width, -0xFFFF, 0xFFFF);
    height = std::clamp(height, -0xFFFF, 0xFFFF);
    const uint32_t W = reader.readMbUint32();
    const uint32_t H = reader.readMbUint32();
    // A shape with a zero dimension is still read to its end, so the reader stands behind it, but
    // nothing is divided by zero or drawn.
    const bool drawable = W != 0 && H != 0 && !reader.failed();
    auto chosen = [&](uint32_t own) {
        const uint32_t c = colourOverrideOff == 0 ? overrideColour : own;
        return grey ? luminanceGrey(c) : c;
    };
    uint8_t tag = 0;
    while (tag != 255 && !reader.failed()) {
        const uint32_t fill = reader.readUint32();
        const uint32_t stroke = reader.readUint32();
        const uint32_t strokeWidth = reader.readMbUint32();
        const bool filled = reader.readByte() != 0;
        if (filled) {
            setFillColor(chosen(fill));
        } else {
            fillMode = kNone;
        }
        if (strokeWidth == 0) {
            if (!keepStroke) strokeMode = kNone;
        } else {
            setStrokeColor(chosen(stroke));
            penWidth = int(std::min<uint32_t>(std::max<uint32_t>(strokeWidth, 1), 0xFFFF));
        }
        beginOutline();
        int64_t xs = 0;
        int64_t ys = 0;
        while (!reader.failed()) {
            tag = reader.readByte();
            // 254 ends the path and 255 the whole shape, which the outer loop tests; 253 only
            // returns the running position to the origin.
            if (tag >= 254) break;
            if (tag == 253) {
                xs = ys = 0;
                continue;
            }
            // Points are stored as differences from the previous one. Holding the sum to 32 bits,
            // and width and height to 16, keeps the products below within 64 bits.
            xs = std::clamp<int64_t>(xs + reader.readMbInt32(), INT32_MIN, INT32_MAX);
            ys = std::clamp<int64_t>(ys + reader.readMbInt32(), INT32_MIN, INT32_MAX);
            if (!drawable) continue;
            int64_t px = xs;
            int64_t py = ys;
            if (shapeAngle != -1) rotateShapePoint(px, py, int64_t(W / 2), int64_t(H / 2));
            // Multiplies before dividing to keep the fraction: px 25 of W 100 at width 50 and x 3
            // gives 800 + 192 = 992, or 15.5 pixels.
            appendPoint(px * width * 64 / int64_t(W) + int64_t(x) * 64, py * height * 64 / int64_t(H) + int64_t(y) * 64,
                        tag);
        }
        if (reader.failed()) break;
        if (drawable) renderOutline(finishOutline(), strokeWidth != 0 || keepStroke);
    }
    colourOverrideOff = 1;
    return !reader.failed() && W != 0 && H != 0;
}

}  // namespace korvel
