#include "render/MapPainter.h"

#include "graphics/canvas/PixelRules.h"
#include "graphics/text/Font.h"
#include "mapdata/MapFile.h"
#include "render/MapRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>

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
    if (count < 3 || count > kMaxOutlinePoints) return;
    outlinePoints_.resize(static_cast<size_t>(count));
    outlineTags_.assign(static_cast<size_t>(count), FT_CURVE_TAG_ON);
    for (int i = 0; i < count; ++i) outlinePoints_[i] = {points[i].x, points[i].y};
    short last = static_cast<short>(count - 1);
    FT_Outline outline{};
    outline.n_points = static_cast<short>(count);
    outline.n_contours = 1;
    outline.points = outlinePoints_.data();
    outline.tags = outlineTags_.data();
    outline.contours = &last;
    outline.flags = FT_OUTLINE_NONE;
    setFillColor(colour);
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
            if (width < 3) {
                if (pass == 1) continue;
                penWidth = width < 2 ? 0 : 2;
                setStrokeColor(colours.border);
            } else {
                penWidth = pass == 0 ? width + 2 : width;
                setStrokeColor(pass == 0 ? colours.border : colours.fill);
            }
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
    for (const ScreenSegment& s : renderer_->segments) drawLine(s.x0, s.y0, s.x1, s.y1, true);
}

void MapPainter::drawLineTag13() {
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

void MapPainter::drawPoiMarkers(bool) {
    if (!renderer_) return;
    const ColourPair& pick = colourScheme()->pick[0];
    for (const PoiMarker& m : renderer_->markers) {
        setFillColor(pick.border);
        fillDisc(m.x, m.y, 4);
        setFillColor(pick.fill);
        fillDisc(m.x, m.y, 3);
    }
}

bool MapPainter::reserve(int x0, int y0, int x1, int y1) {
    if (x0 < 0 || y0 < 0 || x1 >= width() || y1 >= height()) return false;
    for (const Box& b : taken_)
        if (x0 <= b.x1 + kLabelGap && b.x0 <= x1 + kLabelGap && y0 <= b.y1 + kLabelGap && b.y0 <= y1 + kLabelGap)
            return false;
    taken_.push_back({x0, y0, x1, y1});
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
    std::stable_sort(order.begin(), order.end(),
                     [](const PlaceLabel* a, const PlaceLabel* b) { return a->placeClass < b->placeClass; });
    for (const PlaceLabel* l : order) {
        std::string text;
        uint32_t main = 0;
        if (l->map->readNameRecord(l->elementOffset, text, main) < 0 || text.empty()) continue;
        const int size = pointsToPixels(static_cast<int>(table->placeLabelSizes[l->placeClass]) + 4);
        font->setPixelSize(size);
        const int w = font->textWidth(text.c_str(), true, false);
        if (!reserve(l->x - w / 2, l->y - size / 2, l->x + w / 2, l->y + size / 2)) continue;
        const ColourPair& c = colourScheme()->placeClasses[l->placeClass];
        placeTexts_.push_back({std::move(text), l->x, l->y, size, c.fill, c.border});
    }
}

void MapPainter::placeRoadLabels() {
    roadTexts_.clear();
    Font* font = currentFont();
    if (!renderer_ || !font) return;
    const MapRenderer& r = *renderer_;
    const LodTable* table = lodTable();
    // The longest drawn piece of each named road carries its name.
    for (int roadClass = 0; roadClass < 10; ++roadClass) {
        if (roadWidth(roadClass) < 3) continue;
        std::map<std::pair<const MapFile*, uint32_t>, const ScreenSegment*> longest;
        auto length2 = [](const ScreenSegment* s) {
            const int dx = s->x1 - s->x0, dy = s->y1 - s->y0;
            return dx * dx + dy * dy;
        };
        for (int i = r.classStart[roadClass]; i < r.classStart[roadClass + 1]; ++i) {
            const ScreenSegment* s = &r.segments[i];
            const ScreenSegment*& best = longest[{s->map, s->elementOffset}];
            if (!best || length2(s) > length2(best)) best = s;
        }
        const int size = pointsToPixels(static_cast<int>(table->roadLabelSizes[roadClass]) + 4);
        font->setPixelSize(size);
        std::map<std::string, int> named;
        for (const auto& [key, s] : longest) {
            std::string text;
            if (key.first->decodeName(key.second, text, MapFile::NameMode::FirstPart, nullptr, nullptr, false) < 0 ||
                text.empty() || named[text]++ > 0)
                continue;
            const int w = font->textWidth(text.c_str(), true, false);
            if (length2(s) < w * w) continue;
            const int x = (s->x0 + s->x1) / 2, y = (s->y0 + s->y1) / 2;
            if (!reserve(x - w / 2, y - size / 2, x + w / 2, y + size / 2)) continue;
            const ColourPair& c = colourScheme()->roadLabels[roadClass];
            roadTexts_.push_back({std::move(text), x, y, size, c.fill, c.border});
        }
    }
}

void MapPainter::drawPlaced(const std::vector<PlacedText>& texts) {
    Font* font = currentFont();
    if (!font) return;
    for (const PlacedText& t : texts) {
        font->setPixelSize(t.size);
        setStrokeColor(t.colour);
        haloPacked = packColor(t.halo);
        halo = 1;
        drawText(t.text.c_str(), t.x, t.y, false);
        halo = 0;
    }
}

void MapPainter::drawPlaceLabels() {
    drawPlaced(placeTexts_);
}
void MapPainter::drawRoadLabels() {
    drawPlaced(roadTexts_);
}

}  // namespace korvel
