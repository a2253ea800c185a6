/*
 * Paints a map frame from the lists the renderer has filled, from the background and polygons to
 * roads, route lines, POI discs and names. Names take two steps: placing chooses texts and claims
 * room in taken_, drawing then paints what was placed. placePlaceLabels() empties taken_ and
 * placeRoadLabels() adds to it, so places must be placed first in each frame. The stages that read
 * the renderer's lists do nothing while no renderer is set.
 */
#include "render/MapPainter.h"

#include "graphics/canvas/PixelRules.h"
#include "graphics/text/Font.h"
#include "mapdata/MapFile.h"
#include "render/MapRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace korvel {
namespace {

constexpr int kMaxRoadWidth = 14;
constexpr int kLabelGap = 2;
constexpr float kRiverWidthUnits = 200.0f;

}  // namespace

void MapPainter::beginMapFrame() {
    setClipRect({0, 0, width(), height()});
}

void MapPainter::fillBackground(uint32_t colour) {
    setFillColor(colour);
    fillRect(0, 0, width() - 1, height() - 1);
}

void MapPainter::fillPolygon(const PixelPoint* points, int count, uint32_t colour) {
    // Fewer than three points enclose no area, and FreeType's outline counts its points in a
    // short.
    if (count < 3 || count > kMaxOutlinePoints) return;
    outlinePoints_.resize(static_cast<size_t>(count));
    // Tagging the points as on the curve makes FreeType join them with straight edges.
    outlineTags_.assign(static_cast<size_t>(count), FT_CURVE_TAG_ON);
    for (int i = 0; i < count; ++i) outlinePoints_[i] = {points[i].x, points[i].y};
    // FreeType describes a contour by the index of its last point, not by a count.
    short last = static_cast<short>(count - 1);
    FT_Outline outline{};
    outline.n_points = static_cast<short>(count);
    outline.n_contours = 1;
    outline.points = outlinePoints_.data();
    outline.tags = outlineTags_.data();
    outline.contours = &last;
    outline.flags = FT_OUTLINE_NONE;
    setFillColor(colour);
    // Put back afterwards, so that a fill does not change how later outlines are drawn.
    const int32_t keepStrokeMode = strokeMode;
    renderOutline(outline, false);
    strokeMode = keepStrokeMode;
}

int MapPainter::roadWidth(int roadClass) const {
    const LodTable* table = lodTable();
    if (!renderer_ || !table) return 0;
    // Wider with the road's value and the width base, narrower as the scale
    // grows; square roots keep minor streets readable next to motorways.
    const float value = std::sqrt(static_cast<float>(table->roadValues[roadClass]) / renderer_->scale());
    // With value 40, scale 10 and width base 15 this is sqrt(4) x 15 / 4 = 7.5, cut to 7; value
    // 1000 would give 37 and is held to kMaxRoadWidth. The result 0 also stands for a missing
    // renderer or table.
    const int width = static_cast<int>(value * static_cast<float>(table->widthBase) / 4.0f);
    return std::min(width, kMaxRoadWidth);
}

void MapPainter::drawRoads() {
    if (!renderer_) return;
    const MapScheme* scheme = colourScheme();
    const MapRenderer& r = *renderer_;
    // Less important classes first, so that major roads lie on top; all
    // borders before any fill, so that crossings join.
    for (int pass = 0; pass < 2; ++pass) {
        for (int roadClass = 9; roadClass >= 0; --roadClass) {
            const int width = roadWidth(roadClass);
            const ColourPair& colours = scheme->roadClasses[roadClass];
            // Too narrow for a border and a fill: such a road is drawn once, in the first pass, in
            // the border colour.
            if (width < 3) {
                if (pass == 1) continue;
                penWidth = width < 2 ? 0 : 2;
                setStrokeColor(colours.border);
            } else {
                // Two pixels more in the border pass leave one showing on either side: a road of
                // width 7 is drawn 9 wide, then covered by 7.
                penWidth = pass == 0 ? width + 2 : width;
                setStrokeColor(pass == 0 ? colours.border : colours.fill);
            }
            // Segments are grouped by class, and a class ends where the next one starts, so
            // classStart needs an eleventh entry to close class 9.
            for (int i = r.classStart[roadClass]; i < r.classStart[roadClass + 1]; ++i) {
                const ScreenSegment& s = r.segments[i];
                drawLine(s.x0, s.y0, s.x1, s.y1, true);
            }
        }
    }
}

void MapPainter::drawLineLayer(int scalar, int width) {
    if (!renderer_) return;
    setStrokeColor(colourScheme()->scalars[scalar].fill);
    penWidth = width;
    // Takes the whole segment list without looking at classes, so the list must hold just this
    // layer's lines at the time of the call.
    for (const ScreenSegment& s : renderer_->segments) drawLine(s.x0, s.y0, s.x1, s.y1, true);
}

void MapPainter::drawLineTag13() {
    // At scale 50 the width is 200 / 50 = 4; at 300 the division truncates to 0 and the clamp
    // raises it to 1.
    if (!renderer_) return;
    // A river about 40 m wide, never thinner than a hairline.
    drawLineLayer(0, std::clamp(static_cast<int>(kRiverWidthUnits / renderer_->scale()), 1, kMaxRoadWidth));
}

void MapPainter::drawRouteLines(uint32_t activeColour, uint32_t) {
    if (!renderer_) return;
    setStrokeColor(activeColour);
    penWidth = 8;
    for (const ScreenLine& l : renderer_->lines) drawLine(l.x0, l.y0, l.x1, l.y1, true);
}

void MapPainter::drawPoiDisc(const PoiMarker& m) {
    const ColourPair& pick = colourScheme()->pick[0];
    // The larger disc goes first, so that the smaller one leaves a ring one pixel wide.
    setFillColor(pick.border);
    fillDisc(m.x, m.y, 4);
    setFillColor(pick.fill);
    fillDisc(m.x, m.y, 3);
}

void MapPainter::drawPoiMarkers(bool) {
    if (!renderer_) return;
    for (const PoiMarker& m : renderer_->markers) drawPoiDisc(m);
}

void MapPainter::drawObjects3D() {
    if (renderer_ && renderer_->objects3D()) renderer_->objects3D()->renderFrame(nullptr, &renderer_->abort);
}

bool MapPainter::fits(const Box& box) const {
    // A label that would be cut by the frame's edge is refused altogether.
    if (box.x0 < 0 || box.y0 < 0 || box.x1 >= width() || box.y1 >= height()) return false;
    // Boxes collide only when they come too close on both axes. With a gap of 2, a box ending at x
    // = 100 refuses a neighbour starting at 102 but not one at 103.
    for (const Box& b : taken_)
        if (box.x0 <= b.x1 + kLabelGap && b.x0 <= box.x1 + kLabelGap && box.y0 <= b.y1 + kLabelGap &&
            b.y0 <= box.y1 + kLabelGap)
            return false;
    return true;
}

bool MapPainter::reserve(int x0, int y0, int x1, int y1) {
    if (!fits({x0, y0, x1, y1})) return false;
    taken_.push_back({x0, y0, x1, y1});
    return true;
}

// Claims room for slanted text as a chain of squares along its direction, since one upright box
// around it would block much empty map beside the road. The height h must be positive, as it
// divides the width.
bool MapPainter::reserveAlong(int x, int y, int w, int h, int dx, int dy) {
    const double length = std::hypot(double(dx), double(dy));
    if (length == 0) return false;
    const double ux = dx / length, uy = dy / length;
    // The width over the height, rounded up: w = 50 and h = 12 give 5 squares, centred at -20,
    // -10, 0, 10 and 20 along the text.
    const int steps = std::max(1, (w + h - 1) / h);
    std::vector<Box> boxes;
    for (int k = 0; k < steps; ++k) {
        // Centres of h-sized squares spread evenly over the text's width.
        const double along = (k + 0.5) * w / steps - w / 2.0;
        const int cx = x + static_cast<int>(std::lround(ux * along)),
                  cy = y + static_cast<int>(std::lround(uy * along));
        const Box box{cx - h / 2, cy - h / 2, cx + h / 2, cy + h / 2};
        if (!fits(box)) return false;
        // Collected apart from taken_, because neighbouring squares of one text touch and would
        // refuse each other; it also means that a text refused halfway claims nothing.
        boxes.push_back(box);
    }
    taken_.insert(taken_.end(), boxes.begin(), boxes.end());
    return true;
}

void MapPainter::placePlaceLabels() {
    taken_.clear();
    placeTexts_.clear();
    Font* font = currentFont();
    if (!renderer_ || !font) return;
    const LodTable* table = lodTable();
    // Larger places (lower classes) claim their room first.
    std::vector<const PlaceLabel*> order;
    for (const PlaceLabel& l : renderer_->labels) order.push_back(&l);
    // The stable sort keeps the renderer's order among places of the same class.
    std::stable_sort(order.begin(), order.end(),
                     [](const PlaceLabel* a, const PlaceLabel* b) { return a->placeClass < b->placeClass; });
    for (const PlaceLabel* l : order) {
        std::string text;
        uint32_t main = 0;
        if (l->map->readNameRecord(l->elementOffset, text, main) < 0 || text.empty()) continue;
        const int size = pointsToPixels(static_cast<int>(table->placeLabelSizes[l->placeClass]) + 4);
        font->setPixelSize(size);
        // Measured after the pixel size is set, since the width depends on it.
        const int w = font->textWidth(text.c_str(), true, false);
        if (!reserve(l->x - w / 2, l->y - size / 2, l->x + w / 2, l->y + size / 2)) continue;
        const ColourPair& c = colourScheme()->placeClasses[l->placeClass];
        placeTexts_.push_back({std::move(text), l->x, l->y, size, c.fill, c.border});
    }
}

std::vector<MapPainter::RoadRun> MapPainter::longestRuns(int roadClass) const {
    const MapRenderer& r = *renderer_;
    // The key includes the map because an element offset identifies an element only within its own
    // file.
    std::map<std::pair<const MapFile*, uint32_t>, RoadRun> longest;
    // Segments of one element follow each other; a run goes on while the next
    // segment starts where the last ended and turns by less than about 20
    // degrees from the run's direction.
    auto keep = [&](const RoadRun& run) {
        // The first run of an element is stored as it is; later ones replace it only when longer.
        RoadRun& best = longest.try_emplace({run.first->map, run.first->elementOffset}, run).first->second;
        if (run.squaredLength() > best.squaredLength()) best = run;
    };
    std::optional<RoadRun> run;
    for (int i = r.classStart[roadClass]; i < r.classStart[roadClass + 1]; ++i) {
        const ScreenSegment& s = r.segments[i];
        if (run && run->first->map == s.map && run->first->elementOffset == s.elementOffset && run->x1 == s.x0 &&
            run->y1 == s.y0) {
            // Differences of 16-bit coordinates reach 65535, whose products overflow 32 bits.
            const int64_t ax = run->x1 - run->x0, ay = run->y1 - run->y0, bx = s.x1 - s.x0, by = s.y1 - s.y0;
            const int64_t dot = ax * bx + ay * by, cross = ax * by - ay * bx;
            // The limit is a tangent of 0.36. For a run of (100, 0), a segment of (10, 3) gives
            // 30000 <= 36000 and joins it, while (10, 4) gives 40000 and starts a new run. The
            // positive dot product keeps out segments that double back.
            if (dot > 0 && std::abs(cross) * 100 <= dot * 36) {
                run->x1 = s.x1;
                run->y1 = s.y1;
                continue;
            }
        }
        if (run) keep(*run);
        run = RoadRun{&s, s.x0, s.y0, s.x1, s.y1};
    }
    // The last run has no following segment to close it.
    if (run) keep(*run);
    std::vector<RoadRun> runs;
    for (const auto& entry : longest) runs.push_back(entry.second);
    // Longest first, so that a name shared by several elements is tried on its best stretch before
    // the others.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const RoadRun& a, const RoadRun& b) { return a.squaredLength() > b.squaredLength(); });
    return runs;
}

void MapPainter::placeRoadLabels() {
    roadTexts_.clear();
    Font* font = currentFont();
    if (!renderer_ || !font) return;
    const LodTable* table = lodTable();
    // Each name once per frame, written along the longest straight run of
    // its road; major classes claim their room first.
    std::set<std::string> named;
    for (int roadClass = 0; roadClass < 10; ++roadClass) {
        // Roads drawn as bare lines get no name.
        if (roadWidth(roadClass) < 3) continue;
        const int size = pointsToPixels(static_cast<int>(table->roadLabelSizes[roadClass]) + 4);
        font->setPixelSize(size);
        for (const RoadRun& run : longestRuns(roadClass)) {
            std::string text;
            if (run.first->map->decodeName(run.first->elementOffset, text, MapFile::NameMode::FirstPart, nullptr,
                                           nullptr, false) < 0 ||
                text.empty() || named.count(text))
                continue;
            const int w = font->textWidth(text.c_str(), true, false);
            // Room for the name and a little of the road on either side.
            const int need = w + size;
            // Both sides are squared, which spares the square root.
            if (run.squaredLength() < need * need) continue;
            int dx = run.x1 - run.x0, dy = run.y1 - run.y0;
            // Names read from left to right, and upwards on vertical roads.
            if (dx < 0 || (dx == 0 && dy > 0)) {
                dx = -dx;
                dy = -dy;
            }
            const int x = (run.x0 + run.x1) / 2, y = (run.y0 + run.y1) / 2;
            if (!reserveAlong(x, y, w, size, dx, dy)) continue;
            const ColourPair& c = colourScheme()->roadLabels[roadClass];
            // Recorded only once room was found, so a name refused here may still be placed on a
            // later run. The insert has to come before the text is moved away.
            named.insert(text);
            roadTexts_.push_back({std::move(text), x, y, size, c.fill, c.border, dx, dy});
        }
    }
}

void MapPainter::drawPlaced(const std::vector<PlacedText>& texts) {
    Font* font = currentFont();
    if (!font) return;
    for (const PlacedText& t : texts) {
        font->setPixelSize(t.size);
        // The direction stays with the font, hence the reset after the loop; without it later text
        // would come out slanted.
        font->setDirection(t.dx, t.dy, 0);
        setStrokeColor(t.colour);
        haloPacked = packColor(t.halo);
        // Switched on just around this text, so that other text on the canvas is drawn without a
        // halo.
        halo = 1;
        drawText(t.text.c_str(), t.x, t.y, false);
        halo = 0;
    }
    font->resetTransform();
}

void MapPainter::drawPlaceLabels() {
    drawPlaced(placeTexts_);
}
void MapPainter::drawRoadLabels() {
    drawPlaced(roadTexts_);
}

}  // namespace korvel
