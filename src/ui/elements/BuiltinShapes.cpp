/*
 * Builds the program's built-in vector pictures from integer points and hands them out by enum
 * value. Small helpers turn corner lists, circles and polylines into closed runs, wrap the runs in
 * filled or outlined paths, and gather the paths into a shape. The first request builds the whole
 * table, trying the general pictures first and passing the remaining values on to the map screen
 * ones. Later requests only index the table. Several pictures are derived from others by
 * mirroring, and some groups depend on the order of their enum values.
 */
#include "ui/elements/BuiltinShapes.h"

#include "graphics/canvas/Shape.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace korvel {
namespace {

// Shapes are drawn in a 100 x 100 unit box unless noted.
constexpr int32_t kUnits = 100;
constexpr uint32_t kInk = 0xFF303030;
constexpr uint32_t kPaper = 0xFFFFFFFF;
constexpr uint32_t kGreen = 0xFF2E9E3E;

using Points = std::initializer_list<std::pair<int, int>>;

// Closes the outline by repeating the first point with the end-of-run mark, so callers list each
// corner once: four corners give five points. An empty list stays empty, with no end mark.
std::vector<ShapePoint> run(Points points) {
    std::vector<ShapePoint> out;
    for (const auto& [x, y] : points) out.push_back({x, y, 1});
    if (!out.empty()) out.push_back({out.front().x, out.front().y, ShapePoint::kEndOfRun});
    return out;
}

// Approximates the circle by 24 points, 15 degrees apart, each rounded to whole units, and then
// closes it. For centre (50, 50) and radius 48, step 2 gives (92, 74). As y grows downwards in
// these pictures, the points run clockwise from the right-hand side.
std::vector<ShapePoint> circleRun(int cx, int cy, int r) {
    std::vector<ShapePoint> out;
    constexpr int kSteps = 24;
    for (int i = 0; i < kSteps; ++i) {
        const double a = 2 * M_PI * i / kSteps;
        out.push_back({cx + int(std::lround(r * std::cos(a))), cy + int(std::lround(r * std::sin(a))), 1});
    }
    out.push_back({out.front().x, out.front().y, ShapePoint::kEndOfRun});
    return out;
}

// Sets only the fill members; the stroke members keep the defaults of ShapePath. The runs are
// taken by value and moved in, so a caller can give up its list without a copy.
ShapePath filled(uint32_t colour, std::vector<std::vector<ShapePoint>> runs) {
    ShapePath path;
    path.fillColour = colour;
    path.filled = 1;
    path.runs = std::move(runs);
    return path;
}

// The counterpart of filled: it sets the stroke members and leaves the fill ones at their
// defaults. A picture that wants both from separate paths lists one of each, as the compass dial
// does.
ShapePath outlined(uint32_t colour, int width, std::vector<std::vector<ShapePoint>> runs) {
    ShapePath path;
    path.strokeColour = colour;
    path.strokeWidth = width;
    path.runs = std::move(runs);
    return path;
}

// Every call here leaves the size at 100 by 100. A shape of another width would still mirror
// correctly, because mirrored reads the width from the shape.
Shape make(std::vector<ShapePath> paths, int32_t width = kUnits, int32_t height = kUnits) {
    Shape shape;
    shape.width = width;
    shape.height = height;
    shape.paths = std::move(paths);
    return shape;
}

// Light runs with a dark edge, seen on dark and light bars alike.
ShapePath outlinedFill(std::vector<std::vector<ShapePoint>> runs) {
    // One path carries both fill and stroke here, so every run in it gets the same 2-unit edge.
    ShapePath path = filled(kPaper, std::move(runs));
    path.strokeColour = kInk;
    path.strokeWidth = 2;
    return path;
}

ShapePath box() {
    return outlinedFill({run({{5, 5}, {95, 5}, {95, 95}, {5, 95}})});
}

// Shared by the ticked box and both plain ticks, so a change to these corners shows in all three.
// The points stay between 18 and 90 across, inside the box's frame from 5 to 95.
std::vector<ShapePoint> tickRun() {
    return run({{18, 52}, {32, 38}, {44, 52}, {76, 16}, {90, 30}, {44, 80}});
}

// Eight dots on a ring; the frame's index picks the dark one.
Shape busyFrame(int frame) {
    std::vector<ShapePath> paths;
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * M_PI * i / 8;
        const int cx = 50 + int(std::lround(36 * std::cos(a)));
        const int cy = 50 + int(std::lround(36 * std::sin(a)));
        // Integer division spreads the frames over the eight dots. Frame 0 picks dot 0, centred at
        // (86, 50), and higher dots follow clockwise. With a count of five, frames 0 to 4 would
        // pick dots 0, 1, 3, 4 and 6. The lead dot is larger as well as darker, 11 units in radius
        // against 8.
        const bool lead = i == (frame * 8 / kBusyFrameCount);
        paths.push_back(filled(lead ? kInk : 0xFFB0B0B0, {circleRun(cx, cy, lead ? 11 : 8)}));
    }
    return make(std::move(paths));
}

constexpr uint32_t kArrow = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFD83A2A;
constexpr uint32_t kBlue = 0xFF2A6FD8;

// A turn arrow: a shaft from the bottom middle bending to side (-1 left,
// 0 ahead, 1 right) with its head at the end.
Shape turnArrow(int side) {
    if (side == 0)
        return make({filled(kArrow, {run({{42, 95}, {58, 95}, {58, 35}, {78, 35}, {50, 5}, {22, 35}, {42, 35}})})});
    // The corners below are written for a right turn, and a left turn reflects each x about the
    // middle: the tip at 95 moves to 5. The y values are the same for both.
    const auto x = [side](int v) { return side > 0 ? v : kUnits - v; };
    return make({filled(kArrow, {run({{x(30), 95},
                                      {x(46), 95},
                                      {x(46), 50},
                                      {x(65), 50},
                                      {x(65), 68},
                                      {x(95), 42},
                                      {x(65), 16},
                                      {x(65), 34},
                                      {x(30), 34}})})});
}

// The shape with left and right exchanged (x runs from the other edge).
Shape mirrored(Shape shape) {
    // Works on its own copy, so the caller's shape is unchanged. With a width of 100, x = 36
    // becomes 64. Closing points are reflected along with the rest, so each run stays closed,
    // though its points now go round the other way.
    for (ShapePath& path : shape.paths)
        for (auto& points : path.runs)
            for (ShapePoint& p : points) p.x = shape.width - p.x;
    return shape;
}

using Line = std::initializer_list<std::pair<double, double>>;

// A band `half` units to each side of a polyline, its bends mitred; with a
// head (headLength > 0) the band stops short of the last point, which
// becomes the tip of a head headHalf units to each side.
std::vector<ShapePoint> band(Line line, double half, double headHalf = 0, double headLength = 0) {
    // The line needs at least two points, neighbouring points must differ, and it must not double
    // straight back, or a length used as a divisor below becomes zero. With a head, the last
    // segment must also be longer than headLength, or the shortened end would pass the point
    // before it.
    std::vector<std::pair<double, double>> p(line);
    const size_t n = p.size();
    auto normal = [&](size_t i) {  // left of the segment from point i to i + 1
        const double dx = p[i + 1].first - p[i].first, dy = p[i + 1].second - p[i].second;
        const double l = std::hypot(dx, dy);
        // With y growing downwards, a segment going straight up has the normal (-1, 0), which is
        // its left.
        return std::pair{dy / l, -dx / l};
    };
    const std::pair<double, double> tip = p[n - 1];
    const auto [ex, ey] = normal(n - 2);
    // The direction of travel is (-ey, ex), so this steps back from the tip by headLength. For a
    // last segment from (50, 62) to (76, 14) and a head of 24, the band ends near (64.6, 35.1).
    // The tip and the normal are taken first because this overwrites the last point.
    if (headLength > 0) p[n - 1] = {tip.first + ey * headLength, tip.second - ex * headLength};
    std::vector<std::pair<double, double>> left, right;
    for (size_t i = 0; i < n; ++i) {
        // The last point starts no segment, so it uses the normal of the one that ends there.
        auto [nx, ny] = normal(i == n - 1 ? i - 1 : i);
        double scale = half;
        if (i > 0 && i < n - 1) {
            // At an inner point the offset follows the bisector of the two normals, lengthened so
            // that both edges stay half away from the line. A right-angled bend with half = 8
            // gives about 11.3. The floor of 0.5 limits the offset to twice half: the 135-degree
            // turn of the sharp arrows would need about 20.9 and gets 16.
            const auto [ax, ay] = normal(i - 1);
            const double mx = ax + nx, my = ay + ny, l = std::hypot(mx, my);
            nx = mx / l, ny = my / l;
            // Sharp bends keep a short mitre.
            scale = half / std::max(ax * nx + ay * ny, 0.5);
        }
        left.emplace_back(p[i].first + nx * scale, p[i].second + ny * scale);
        right.emplace_back(p[i].first - nx * scale, p[i].second - ny * scale);
    }
    std::vector<ShapePoint> out;
    auto add = [&out](std::pair<double, double> q) {
        out.push_back({int32_t(std::lround(q.first)), int32_t(std::lround(q.second)), 1});
    };
    // The outline goes up the left side, round the head if there is one, and back down the right
    // side. Taking the right side in reverse keeps the edges from crossing between the two ends.
    for (const auto& q : left) add(q);
    if (headLength > 0) {
        add({p[n - 1].first + ex * headHalf, p[n - 1].second + ey * headHalf});
        add(tip);
        add({p[n - 1].first - ex * headHalf, p[n - 1].second - ey * headHalf});
    }
    for (auto q = right.rbegin(); q != right.rend(); ++q) add(*q);
    out.push_back({out.front().x, out.front().y, ShapePoint::kEndOfRun});
    return out;
}

// The maneuvers that leave a road: the way taken as a white arrow, the
// road left behind in translucent white.
constexpr uint32_t kOtherWay = 0x80FFFFFF;

Shape arrowAlong(Line line) {
    // Gives a shaft 16 units wide and a head 40 wide and 24 long, the same measures as the fork
    // and exit arrows use.
    return make({filled(kArrow, {band(line, 8, 20, 24)})});
}

Shape forkRight() {
    // The translucent branch starts at (50, 62), the very point where the white arrow bends, so
    // the two ways part there. Moving the bend means changing both lists.
    return make({filled(kOtherWay, {band({{50, 62}, {28, 22}}, 7)}),
                 filled(kArrow, {band({{50, 95}, {50, 62}, {76, 14}}, 8, 20, 24)})});
}

Shape exitRight() {
    // The road left behind runs straight on at x = 40, and the arrow shares it from 95 up to the
    // bend at 60.
    return make({filled(kOtherWay, {band({{40, 95}, {40, 5}}, 7)}),
                 filled(kArrow, {band({{40, 95}, {40, 60}, {80, 20}}, 8, 20, 24)})});
}

// A roundabout driven anticlockwise: the road in from the bottom, the ring
// and the way out to the upper right with its head. The ring lies in the
// middle with its inside clear, where the sign writes the exit's number.
Shape roundabout() {
    // Both bands start or end about on the ring: (50, 78) lies 28 units from the centre and (69,
    // 31) about 27, against a radius of 27. Changing the radius means moving these points too.
    return make({outlined(kArrow, 8, {circleRun(50, 50, 27)}),
                 filled(kArrow, {band({{50, 98}, {50, 78}}, 6), band({{69, 31}, {92, 8}}, 6, 14, 16)})});
}

// The GPS state pictures: a receiver dish, crossed out without a receiver,
// with one to four rings of reception.
Shape gpsState(int state) {
    std::vector<ShapePath> paths;
    paths.push_back(
        filled(state == 0 ? 0xFF909090 : kInk, {run({{20, 90}, {80, 90}, {50, 55}}), circleRun(50, 45, 12)}));
    // State 1 draws the dish without rings, and each state above it adds one, so state 5 has four,
    // with radii 21, 30, 39 and 48. State 0 skips the loop and gets the cross-out stroke instead.
    for (int ring = 1; ring < state && ring <= 4; ++ring)
        paths.push_back(outlined(kGreen, 4, {circleRun(50, 45, 12 + ring * 9)}));
    if (state == 0) paths.push_back(outlined(kRed, 8, {run({{15, 15}, {85, 85}})}));
    return make(std::move(paths));
}

// Takes the values build does not name. The left-hand or right-hand twin of a maneuver is mostly
// made by mirroring, so an edit to one side carries over to the other.
Shape buildMapScreenShape(BuiltinShape which) {
    switch (which) {
        case BuiltinShape::ManeuverAhead:
            return turnArrow(0);
        case BuiltinShape::ManeuverLeft:
            return turnArrow(-1);
        case BuiltinShape::ManeuverRight:
            return turnArrow(1);
        case BuiltinShape::ManeuverRoundabout:
            return roundabout();
        case BuiltinShape::ManeuverUTurn:
            return make({filled(kArrow, {run({{62, 95},
                                              {76, 95},
                                              {76, 30},
                                              {50, 8},
                                              {24, 30},
                                              {24, 60},
                                              {8, 60},
                                              {31, 88},
                                              {54, 60},
                                              {38, 60},
                                              {38, 36},
                                              {50, 24},
                                              {62, 36}})})});
        case BuiltinShape::ManeuverDestination:
            return make({filled(kArrow, {run({{28, 95}, {36, 95}, {36, 10}, {28, 10}})}),
                         filled(kRed, {run({{36, 10}, {88, 25}, {36, 42}})})});
        case BuiltinShape::ManeuverSharpLeft:
            return mirrored(arrowAlong({{36, 95}, {36, 26}, {82, 72}}));
        case BuiltinShape::ManeuverSharpRight:
            return arrowAlong({{36, 95}, {36, 26}, {82, 72}});
        case BuiltinShape::ManeuverForkLeft:
            return mirrored(forkRight());
        case BuiltinShape::ManeuverForkRight:
            return forkRight();
        case BuiltinShape::ManeuverExitLeft:
            return mirrored(exitRight());
        case BuiltinShape::ManeuverExitRight:
            return exitRight();
        case BuiltinShape::ManeuverUTurnRight:
            // Calls this same function for the picture to reflect. The original comes up on the
            // right and points down on the left with its tip at (31, 88); the reflection has its
            // tip at (69, 88).
            return mirrored(buildMapScreenShape(BuiltinShape::ManeuverUTurn));
        case BuiltinShape::ManeuverRoundaboutLeft:
            return mirrored(buildMapScreenShape(BuiltinShape::ManeuverRoundabout));
        // The pole and flag have the same corners as the destination's, written out again, and
        // only the flag's colour differs.
        case BuiltinShape::ManeuverStart:
            return make({filled(kArrow, {run({{28, 95}, {36, 95}, {36, 10}, {28, 10}})}),
                         filled(kGreen, {run({{36, 10}, {88, 25}, {36, 42}})})});
        case BuiltinShape::CompassDial:
            return make({filled(kPaper, {circleRun(50, 50, 48)}), outlined(kInk, 3, {circleRun(50, 50, 48)}),
                         filled(kInk, {run({{50, 2}, {56, 14}, {44, 14}})})});
        // The red and dark halves share the edge at y = 50, and the caps below are centred on (50,
        // 50), the middle of that edge.
        case BuiltinShape::CompassNeedle:
            return make({filled(kRed, {run({{50, 8}, {62, 50}, {38, 50}})}),
                         filled(0xFF404040, {run({{38, 50}, {62, 50}, {50, 92}})})});
        case BuiltinShape::CompassCap:
            return make({filled(kInk, {circleRun(50, 50, 9)})});
        case BuiltinShape::CompassCapAligned:
            return make({filled(kGreen, {circleRun(50, 50, 11)})});
        case BuiltinShape::GpsCrossedOut:
        case BuiltinShape::GpsNoRings:
        case BuiltinShape::GpsOneRing:
        case BuiltinShape::GpsTwoRings:
        case BuiltinShape::GpsThreeRings:
        case BuiltinShape::GpsFourRings:
            // Turns the enum value into a state from 0 to 5, which needs these six values to be
            // consecutive and in the order of the labels.
            return gpsState(int(which) - int(BuiltinShape::GpsCrossedOut));
        case BuiltinShape::NoticeDevice:
            return make(
                {filled(kInk, {run({{10, 0}, {90, 0}, {100, 10}, {100, 90}, {90, 100}, {10, 100}, {0, 90}, {0, 10}})}),
                 filled(kBlue, {run({{12, 12}, {88, 12}, {88, 78}, {12, 78}})}),
                 filled(kPaper, {circleRun(50, 89, 6)})});
        case BuiltinShape::NoticeWorld:
            return make({filled(kBlue, {circleRun(50, 50, 48)}),
                         filled(kGreen, {run({{20, 25}, {45, 18}, {50, 40}, {35, 60}, {22, 50}}),
                                         run({{58, 55}, {80, 45}, {85, 70}, {65, 85}})})});
        case BuiltinShape::NoticeFailed:
            return make({filled(kRed, {circleRun(50, 50, 48)}), filled(kPaper, {run({{25, 35},
                                                                                     {35, 25},
                                                                                     {50, 40},
                                                                                     {65, 25},
                                                                                     {75, 35},
                                                                                     {60, 50},
                                                                                     {75, 65},
                                                                                     {65, 75},
                                                                                     {50, 60},
                                                                                     {35, 75},
                                                                                     {25, 65},
                                                                                     {40, 50}})})});
        default:
            // A value that neither switch names ends up as a default-constructed shape, to which
            // no paths have been added.
            return {};
    }
}

Shape build(BuiltinShape which) {
    switch (which) {
        case BuiltinShape::BusyDotEast:
        case BuiltinShape::BusyDotSouthEast:
        case BuiltinShape::BusyDotSouthWest:
        case BuiltinShape::BusyDotWest:
        case BuiltinShape::BusyDotNorth:
            // The frame number is the distance from BusyDotEast, so the busy values must stay
            // consecutive and in playing order.
            return busyFrame(int(which) - int(BuiltinShape::BusyDotEast));
        case BuiltinShape::EmptyBox:
            return make({box()});
        case BuiltinShape::TickedBox:
            return make({box(), filled(kGreen, {tickRun()})});
        case BuiltinShape::AltTick:
            return make({filled(kGreen, {tickRun()})});
        case BuiltinShape::RadioMark:
            return make({filled(kPaper, {circleRun(50, 50, 45)}), outlined(kInk, 2, {circleRun(50, 50, 45)}),
                         filled(kGreen, {circleRun(50, 50, 24)})});
        // The tabs, page arrows and back arrows come in pairs written out by hand, each the other
        // with x replaced by 100 - x: the slanted corner at (30, 0) here is (70, 0) in the left
        // tab. Edit both of a pair together.
        case BuiltinShape::PageTabRight:
            return make({filled(kInk, {run({{30, 0}, {100, 0}, {100, 100}, {30, 100}, {0, 80}, {0, 20}})})});
        case BuiltinShape::PageTabLeft:
            return make({filled(kInk, {run({{0, 0}, {70, 0}, {100, 20}, {100, 80}, {70, 100}, {0, 100}})})});
        case BuiltinShape::PageArrowRight:
            return make({filled(kInk, {run({{0, 0}, {100, 50}, {0, 100}})})});
        case BuiltinShape::PageArrowLeft:
            return make({filled(kInk, {run({{100, 0}, {0, 50}, {100, 100}})})});
        case BuiltinShape::PageArrowRightAlt:
            return make({filled(kInk, {run({{0, 0}, {40, 0}, {100, 50}, {40, 100}, {0, 100}, {60, 50}})})});
        case BuiltinShape::PageArrowLeftAlt:
            return make({filled(kInk, {run({{60, 0}, {100, 0}, {40, 50}, {100, 100}, {60, 100}, {0, 50}})})});
        case BuiltinShape::PageMark:
            return make({filled(kInk, {circleRun(50, 50, 40)})});
        case BuiltinShape::Keyboard: {
            std::vector<std::vector<ShapePoint>> keys;
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 5; ++col) {
                    // Keys are 11 units wide at a step of 16, leaving gaps of 5. The columns start
                    // at 12, 28, 44, 60 and 76, so the last ends at 87, inside the frame's right
                    // edge at 96. The rows end at 65, clear of the long key that starts at 70.
                    const int x = 12 + col * 16;
                    const int y = 22 + row * 16;
                    keys.push_back(run({{x, y}, {x + 11, y}, {x + 11, y + 11}, {x, y + 11}}));
                }
            }
            keys.push_back(run({{28, 70}, {72, 70}, {72, 80}, {28, 80}}));
            ShapePath frame = outlined(kInk, 3, {run({{4, 14}, {96, 14}, {96, 88}, {4, 88}})});
            return make({frame, filled(kInk, std::move(keys))});
        }
        case BuiltinShape::ArrowBack:
            return make({filled(kInk, {run({{0, 50}, {40, 10}, {40, 32}, {100, 32}, {100, 68}, {40, 68}, {40, 90}})})});
        case BuiltinShape::ArrowBackMirrored:
            return make({filled(kInk, {run({{100, 50}, {60, 10}, {60, 32}, {0, 32}, {0, 68}, {60, 68}, {60, 90}})})});
        case BuiltinShape::Plus:
            return make({filled(kInk, {run({{40, 10},
                                            {60, 10},
                                            {60, 40},
                                            {90, 40},
                                            {90, 60},
                                            {60, 60},
                                            {60, 90},
                                            {40, 90},
                                            {40, 60},
                                            {10, 60},
                                            {10, 40},
                                            {40, 40}})})});
        case BuiltinShape::Minus:
            return make({filled(kInk, {run({{10, 40}, {90, 40}, {90, 60}, {10, 60}})})});
        case BuiltinShape::Menu:
            return make({filled(
                kInk, {run({{10, 15}, {90, 15}, {90, 29}, {10, 29}}), run({{10, 43}, {90, 43}, {90, 57}, {10, 57}}),
                       run({{10, 71}, {90, 71}, {90, 85}, {10, 85}})})});
        case BuiltinShape::Pointer:
            return make({filled(kInk, {run({{50, 5}, {88, 92}, {50, 72}, {12, 92}})})});
        case BuiltinShape::Target:
            return make({outlined(kInk, 3, {circleRun(50, 50, 38)}), filled(kInk, {circleRun(50, 50, 12)})});
        case BuiltinShape::Close:
            return make({filled(kInk, {run({{15, 25},
                                            {25, 15},
                                            {50, 40},
                                            {75, 15},
                                            {85, 25},
                                            {60, 50},
                                            {85, 75},
                                            {75, 85},
                                            {50, 60},
                                            {25, 85},
                                            {15, 75},
                                            {40, 50}})})});
        case BuiltinShape::Tick:
            return make({filled(kInk, {tickRun()})});
        // Convex pieces only: the canvas fills each run on its own.
        case BuiltinShape::Loudspeaker:
            // The last two pieces meet along y = 50 to form one bent sound wave, split there so
            // that each stays convex.
            return make({outlinedFill({run({{8, 36}, {30, 36}, {30, 64}, {8, 64}})}),
                         outlinedFill({run({{30, 36}, {56, 12}, {56, 88}, {30, 64}})}),
                         outlinedFill({run({{66, 30}, {74, 24}, {88, 50}, {76, 50}})}),
                         outlinedFill({run({{76, 50}, {88, 50}, {74, 76}, {66, 70}})})});
        // Repeats the first two pieces of the sounding loudspeaker and puts two crossing bars in
        // place of the wave, so changes to the body belong in both cases.
        case BuiltinShape::LoudspeakerSilent:
            return make({outlinedFill({run({{8, 36}, {30, 36}, {30, 64}, {8, 64}})}),
                         outlinedFill({run({{30, 36}, {56, 12}, {56, 88}, {30, 64}})}),
                         outlinedFill({run({{64, 34}, {70, 28}, {94, 66}, {88, 72}})}),
                         outlinedFill({run({{88, 28}, {94, 34}, {70, 72}, {64, 66}})})});
        case BuiltinShape::Music:
            // Each note head touches its stem's outer edge: the circle at x = 26 with radius 13
            // reaches 39, and the one at 72 reaches 85.
            return make({outlinedFill({run({{33, 30}, {39, 30}, {39, 78}, {33, 78}})}),
                         outlinedFill({run({{79, 20}, {85, 20}, {85, 70}, {79, 70}})}),
                         outlinedFill({run({{33, 22}, {85, 10}, {85, 22}, {33, 34}})}),
                         outlinedFill({circleRun(26, 78, 13)}), outlinedFill({circleRun(72, 70, 13)})});
        default:
            return buildMapScreenShape(which);
    }
    return {};
}

}  // namespace

// The table is built on the first call, and the language makes that initialisation happen once
// even when threads race. The returned reference stays valid until static objects are destroyed.
// The index is not checked, so the argument must be a real enum value.
const Shape& builtinShape(BuiltinShape which) {
    static const auto shapes = [] {
        // The size comes from NoticeFailed, which must therefore remain the last value; one added
        // after it would fall outside the table.
        std::array<Shape, size_t(BuiltinShape::NoticeFailed) + 1> all;
        for (size_t i = 0; i < all.size(); ++i) all[i] = build(BuiltinShape(i));
        return all;
    }();
    return shapes[size_t(which)];
}

}  // namespace korvel
