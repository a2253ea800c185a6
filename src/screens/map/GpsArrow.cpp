/*
 * Computes and draws an arrow whose form depends on heading, speed, size and position. The setters
 * call buildShape when their value really changes, and it recomputes the polygons that paint fills
 * and strokes. Code that writes the public fields directly has to call buildShape itself, as paint
 * uses the stored points.
 */
#include "screens/map/GpsArrow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/theme/UIScheme.h"

#include <cmath>

namespace korvel {

namespace {

constexpr double kRadiansPerDegree = 0.01745329238474369;

int32_t rounded(double v) {
    // Floor also rounds negative coordinates to the nearest pixel: -2.7 becomes -3, where a plain
    // cast after adding 0.5 would give -2.
    return int32_t(std::floor(v + 0.5));
}

}  // namespace

GpsArrow::GpsArrow() {
    buildShape();
}

void GpsArrow::setHeading(int degrees) {
    if (double(degrees) != heading) {
        heading = degrees;
        buildShape();
    }
}

void GpsArrow::setSpeed(int32_t value) {
    if (value != speed) {
        speed = value;
        buildShape();
    }
}

void GpsArrow::setSizeFactor(float factor) {
    if (factor != sizeFactor) {
        sizeFactor = factor;
        buildShape();
    }
}

void GpsArrow::setPosition(int32_t px, int32_t py) {
    if (px != x || py != y) {
        x = px;
        y = py;
        buildShape();
    }
}

// Screen y grows downwards, so heading 0 (north) points up: the direction
// is the heading turned back by 90 degrees.
void GpsArrow::buildShape() {
    const double a = (heading - 90.0) * kRadiansPerDegree;
    // (u, v) points forward and (v, -u) to the arrow's left, both scaled by the size factor.
    const double u = double(sizeFactor) * std::cos(a), v = double(sizeFactor) * std::sin(a);
    // Speed 0 gives k = 1, m = 1 and t = 18; speed 40 gives k = 2, m = 1.5 and t = 9. The tip thus
    // draws in from 18 to 9 while the half width at the back grows from 12 to 18.
    const double k = speed * 0.025 + 1.0;
    const double m = k * 50 * 0.01 + 0.5;
    const double t = 18 / k;
    const PixelPoint tip{rounded(x + t * u), rounded(y + t * v)};
    const PixelPoint backLeft{rounded(x - 18 * u + 12 * m * v), rounded(y - 18 * v - 12 * m * u)};
    const PixelPoint notch{rounded(x - 13 * u), rounded(y - 13 * v)};
    const PixelPoint backRight{rounded(x - 18 * u - 12 * m * v), rounded(y - 18 * v + 12 * m * u)};
    outline = {tip, backLeft, notch, backRight};
    leftHalf = {tip, backLeft, notch};
    rightHalf = {tip, backRight, notch};
    // An arrow of size 1 heading north at speed 0 has its tip 18 above and its notch 13 below the
    // position, so the shadow moves by 31 * 30 / 100 = 9 pixels.
    shadowOffset = (notch.y - tip.y) * 30 / 100;
    for (size_t i = 0; i < outline.size(); ++i) {
        shadow[i] = {outline[i].x, outline[i].y + shadowOffset};
    }
}

void GpsArrow::paint(RasterCanvas& canvas) {
    if (kind < 2 || kind > 4) {
        return;
    }
    const UIScheme& s = UIScheme::current();
    const bool flat = kind == 2;
    canvas.penWidth = 2;
    canvas.strokeMode = RasterCanvas::kNone;
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(s.LocShadowColor);
    canvas.drawPolygon(shadow.data(), int(shadow.size()));
    canvas.setFillColor(flat ? s.Loc2DLeftColor : s.Loc3DLeftColor);
    canvas.drawPolygon(leftHalf.data(), int(leftHalf.size()));
    canvas.setFillColor(flat ? s.Loc2DRightColor : s.Loc3DRightColor);
    canvas.drawPolygon(rightHalf.data(), int(rightHalf.size()));
    // Only the outline is stroked, after both fills, so no border appears along the line where the
    // halves meet.
    canvas.fillMode = RasterCanvas::kNone;
    canvas.strokeMode = RasterCanvas::kSolid;
    canvas.setStrokeColor(flat ? s.Loc2DBorderColor : s.Loc3DBorderColor);
    canvas.drawPolygon(outline.data(), int(outline.size()));
    canvas.fillMode = RasterCanvas::kSolid;
}

}  // namespace korvel
