/*
 * Keeps the view state behind a map frame and answers which road, marker or label lies near a
 * pixel. The setters check and store a value and mark the view dirty; setupView later turns all
 * pending changes into one rebuild of projection, clip rectangle and level limits. Panning goes
 * through the clamped setter to setCenter, so the world limits are checked in one place. Road
 * picking converts the pixel with the current projection, so setupView has to run after a view
 * change before a pick matches it. Marker and label lookups compare screen pixels in the frame
 * lists instead.
 */
#include "render/MapRenderer.h"

#include "geometry/WorldUnits.h"
#include "mapdata/MapFile.h"
#include "render/SchemeLoader.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace korvel {
namespace {

// pi / 180 in 16.16.
constexpr int64_t kDegreeToRadian = 1143;

// Converts to 16.16, cutting the fraction towards zero. Values outside the range stick at its
// ends, because casting them straight to the integer type would be undefined.
Fixed toFixedSaturated(double v) {
    if (v >= 32767.5) return 0x7FFFFFFF;
    if (v <= -32768.0) return static_cast<Fixed>(0x80000000u);
    return static_cast<Fixed>(v * 65536.0);
}

}  // namespace

MapRenderer::MapRenderer(Canvas* canvas)
    : canvas_(canvas),
      scheme_(std::make_unique<MapScheme>()),
      lod_{LodTable::normalDefaults(), LodTable::qualityDefaults()},
      polygon_(Clipper::kCapacity) {
    for (int i = 0; i < kLandmarkLimit; ++i) {
        // Pick colour of slot i: the RGB565 value i x 1285, each field a
        // 16.16 fraction of its maximum.
        const uint32_t c = static_cast<uint32_t>(i) * 1285u & 0xFFFF;
        // Slot 1 has the value 1285, which splits into red 0, green 40 and blue 5, stored as 0,
        // 41610 and 10570. The highest slot, 49, gives 62965, so 16 bits hold every slot without
        // wrapping and no two slots share a colour.
        landmarks[i].pickRed = static_cast<int32_t>(((c >> 11) & 31) * 65536 / 31);
        landmarks[i].pickGreen = static_cast<int32_t>(((c >> 5) & 63) * 65536 / 63);
        landmarks[i].pickBlue = static_cast<int32_t>((c & 31) * 65536 / 31);
    }
    if (canvas_) canvas_->attachMapContext(this);
}

MapRenderer::~MapRenderer() {
    // The registry holds plain pointers to this listener, so it must still exist here and must
    // forget the renderer before the memory goes.
    if (registry_) {
        registry_->removeListener(this);
        registry_->removeBaseMapListener(this);
    }
    // Another renderer may have attached itself to the canvas since; its attachment is left alone.
    if (canvas_ && canvas_->mapContext() == this) canvas_->attachMapContext(nullptr);
}

// The maps are borrowed, not owned. Each map gets a new query object at the same index, so the two
// vectors must change together; the base map has its own query outside this list.
void MapRenderer::setMaps(std::vector<const MapFile*> maps, const MapFile* baseMap) {
    maps_ = std::move(maps);
    baseMap_ = baseMap;
    queries_.clear();
    for (size_t i = 0; i < maps_.size(); ++i) queries_.push_back(std::make_unique<CellQuery>());
}

void MapRenderer::collectPoiCategories() {
    for (const MapFile* map : maps_) {
        PoiCategoryTable table;
        const_cast<MapFile*>(map)->collectIdList(table);
        for (int c = 0; c < PoiCategoryTable::kCategories; ++c) {
            const PoiCategoryTable::Category& record = table.categories[c];
            if (record.flags & PoiVisibility::kAssigned)
                pois_->assignPoiCategory(c, record.group, record.flags & PoiVisibility::kLevelMask);
        }
    }
}

// The limits themselves are allowed. False means either out of range or unchanged, and in both
// cases the old centre stays.
bool MapRenderer::setCenter(int32_t x, int32_t y) {
    if (x < -kWorldMaxX || x > kWorldMaxX || y < -kWorldMaxY || y > kWorldMaxY) return false;
    if (centre_.x == x && centre_.y == y) return false;
    centre_ = {x, y};
    viewDirty_ = true;
    return true;
}

bool MapRenderer::setScale(float s) {
    // Written as a negated range test so that NaN is refused too.
    if (!(s >= 2.0f && s <= 450000.0f) || s == scale_) return false;
    scale_ = s;
    minStep = static_cast<int32_t>(std::floor(s * 5.0f));
    viewDirty_ = projectionDirty_ = true;
    return true;
}

bool MapRenderer::setRotation(uint16_t degrees) {
    if (degrees >= 360 || degrees == rotation_) return false;
    rotation_ = degrees;
    viewDirty_ = true;
    return true;
}

bool MapRenderer::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return false;
    width_ = width;
    height_ = height;
    viewDirty_ = true;
    return true;
}

bool MapRenderer::setScreenAnchor(int x, int y) {
    if (x == anchorX_ && y == anchorY_) return false;
    anchorX_ = x;
    anchorY_ = y;
    viewDirty_ = true;
    return true;
}

bool MapRenderer::setTilt(uint32_t tilt) {
    if (tilt > 45 || tilt == tilt_) return false;
    tilt_ = tilt;
    viewDirty_ = projectionDirty_ = true;
    return true;
}

bool MapRenderer::setHeadingVector(int32_t vx, int32_t vy) {
    const double l = vectorLength({vx, vy});
    if (l == 0) return false;
    const Fixed s = toFixedSaturated(static_cast<float>(-vx / l));
    const Fixed c = toFixedSaturated(static_cast<float>(vy / l));
    if (s == headingSin_ && c == headingCos_) return false;
    headingSin_ = s;
    headingCos_ = c;
    if (std::floor(l + 0.5) == 0) return false;
    viewDirty_ = true;
    // 65535 marks the degrees as out of date; updateRotation works them out from the stored sine
    // and cosine.
    rotation_ = 65535;
    return true;
}

// Does nothing unless the 65535 mark is set. The vector (1, 0) is stored as sine -1 and cosine 0,
// which gives 270 degrees here and a rotation of 90. The modulo turns an angle that rounds up to
// 360 back into 0.
void MapRenderer::updateRotation() {
    if (rotation_ < 65535) return;
    double a = std::atan2(static_cast<double>(headingSin_), static_cast<double>(headingCos_));
    if (a < 0) a += 2 * std::numbers::pi;
    const int d = static_cast<int>(std::floor(a * 57.29577951308232 + 0.5));
    rotation_ = static_cast<uint16_t>(d > 0 ? (360 - d) % 360 : 0);
}

// Moves the centre from the given start point, not from the current centre, against the drag so
// that the map follows it: at rotation 0, dx lowers x and dy raises y.
bool MapRenderer::panByScreenOffset(int32_t x, int32_t y, int dx, int dy, bool clamp) {
    // Must come first: the mark 65535 modulo 360 would otherwise pass as a rotation of 15 degrees.
    updateRotation();
    const Fixed angle = static_cast<Fixed>((int64_t{rotation_ % 360} << 16) * kDegreeToRadian >> 16);
    const int64_t s = fxSin(angle), c = fxCos(angle);
    auto product = [](int offset, int64_t v) { return ((int64_t{offset} << 16) * v) >> 16; };
    // Both products keep their 16.16 fraction until they are added, so only the sum is cut to
    // whole pixels.
    const int64_t a = (product(dx, s) + product(dy, c)) >> 16;
    const int64_t b = (product(dy, s) - product(dx, c)) >> 16;
    viewDirty_ = true;
    // The x step is divided by the latitude factor at the start point; a table value of 512 gives
    // 0.5 and doubles the step.
    const float factor = static_cast<float>(latitudeCosFactor(y)) / 1024.0f;
    const int32_t ny = y + static_cast<int32_t>(static_cast<float>(a) * scale_ + 0.5f);
    const int32_t nx = x + static_cast<int32_t>(static_cast<float>(b) * scale_ / factor + 0.5f);
    return setCenterClamped(nx, ny, scale_, clamp);
}

// The half sizes ignore rotation. When the frame is wider than the world, the second x test has
// the last word and lines up the left edge. Without clamping, a centre outside the world is simply
// refused by setCenter.
bool MapRenderer::setCenterClamped(int32_t x, int32_t y, float s, bool clamp) {
    if (clamp) {
        const float hx = static_cast<float>(width_ >> 1) * s, hy = static_cast<float>(height_ >> 1) * s;
        if (x + hx > kWorldMaxX) x = static_cast<int32_t>(kWorldMaxX - hx);
        if (x - hx < -kWorldMaxX) x = static_cast<int32_t>(hx - kWorldMaxX);
        if (y + hy > kWorldMaxY + 1) y = static_cast<int32_t>(kWorldMaxY + 1 - hy);
        if (y - hy < -(kWorldMaxY + 1)) y = static_cast<int32_t>(hy - (kWorldMaxY + 1));
    }
    return setCenter(x, y);
}

bool MapRenderer::loadTemplate(const std::string& path) {
    const bool loaded = SchemeLoader::load(*scheme_, path);
    if (!loaded) scheme_->resetColours();
    return loaded;
}

void MapRenderer::applyAppearanceOptions() {
    SchemeLoader::readAppearanceOptions(*scheme_, &lod_[0]);
    SchemeLoader::readAppearanceOptions(*scheme_, &lod_[1]);
}

void MapRenderer::setupView() {
    if (!viewDirty_) return;
    if (projectionDirty_) updateRotation();
    projection_.setup(centre_, scale_, rotation_, tilt_, width_, height_, anchorX_, anchorY_, lod_[0].widthBase);
    const uint32_t current = static_cast<uint32_t>(std::floor(scale_ + 0.5f));
    lod_[0].current = lod_[1].current = current;
    // The clip rectangle comes out of the projection setup, so this has to follow it.
    clipper_.setRect(projection_.clip);
    // After an abort the view stays dirty, and the next call builds it again.
    if (!abort.load()) viewDirty_ = false;

    poiMaxLevel = 0;
    // Finds the end of the unbroken run of levels that still apply, starting from 0. With maxima
    // 100, 50 and 20 and a scale of 40 the result is 1. The result is 0 as well when not even
    // level 0 applies.
    for (int k = 0; k < 16 && current <= lod_[0].poiLevels[k].max; ++k) poiMaxLevel = static_cast<uint8_t>(k);
    labelMaxClass = 0;
    for (int k = 0; k < 14 && lod_[0].placeClasses[k].contains(current); ++k) labelMaxClass = static_cast<uint8_t>(k);
    projectionDirty_ = false;

    // Wide lines of the perspective view narrow towards the horizon.
    if (canvas_) {
        canvas_->perspectiveWidth = tilt_ > 0 ? 1 : 0;
        canvas_->perspectiveSlope = 0;
        canvas_->perspectiveOffset = 4096;
        if (tilt_ > 0 && height_ > 0) {
            // Half width grows linearly from a quarter at the top row to the
            // full width at the bottom row.
            canvas_->perspectiveOffset = 1024;
            // Whole-number division: 480 rows give a slope of 6, which adds 2880 and ends at 3904,
            // a little under the full 4096.
            canvas_->perspectiveSlope = 3072 / height_;
        }
    }
}

// All open maps share one hit buffer, and each receives the count so far, so the capacity applies
// to the maps together. The caller must provide room for that many results; entries past the
// returned count are left untouched.
int MapRenderer::findElementsNear(int32_t x, int32_t y, int32_t radius, MapPick* results, int capacity) {
    if (capacity <= 0) return 0;
    std::vector<NearRoadHit> hits(static_cast<size_t>(capacity));
    int count = 0;
    for (const MapFile* map : maps_) {
        if (!map->isOpen()) continue;
        count = map->queryElementsNear(x, y, radius, hits.data(), capacity, count);
    }
    for (int i = 0; i < count; ++i) {
        const NearRoadHit& h = hits[i];
        MapPick& p = results[i];
        p = MapPick{};
        p.firstPoint = h.firstPoint;
        p.lastPoint = h.lastPoint;
        p.nearest = h.nearest;
        p.query = {x, y};
        p.squaredDistance = h.squaredDistance;
        p.segmentVector = h.segmentVector;
        p.secondNumber = h.firstNode;
        p.map = h.map;
        p.segmentIndex = h.segmentIndex;
        // Direction 0 is reported as 3, the default of MapPick.
        p.direction = h.direction == 0 ? 3 : h.direction;
        p.elementOffset = h.offset;
        p.roadClass = h.roadClass;
    }
    return count;
}

// Tries a small radius first and widens it only when nothing was found. If both fail, the result
// keeps its old contents.
int MapRenderer::pickAtScreen(int32_t px, int32_t py, MapPick& result) {
    const MapPoint at = screenToWorld(px, py);
    const int near = findElementsNear(at.x, at.y, 1250, &result, 1);
    return near > 0 ? near : findElementsNear(at.x, at.y, 7500, &result, 1);
}

const PoiMarker* MapRenderer::findNearestMarker(int32_t px, int32_t py, int32_t radius) const {
    return nearestMarkerIn(markers.begin(), markers.end(), px, py, radius);
}

// The radius itself is excluded: with radius 10, an offset of (6, 8) has the square 100 and is
// missed, while (6, 7) with 85 is found. Among equal distances the first marker wins, and a radius
// of 0 finds nothing.
const PoiMarker* MapRenderer::nearestMarkerIn(const PoiMarker* first, const PoiMarker* last, int32_t px, int32_t py,
                                              int32_t radius) {
    const PoiMarker* best = nullptr;
    uint64_t bestD = uint64_t(int64_t{radius} * radius);
    for (const PoiMarker& m : std::span<const PoiMarker>(first, last)) {
        const int64_t dx = int64_t{m.x} - px, dy = int64_t{m.y} - py;
        if (dx > radius || dx < -radius || dy > radius || dy < -radius) continue;  // keeps the squares in range
        const uint64_t d = static_cast<uint64_t>(dx * dx + dy * dy);
        if (d < bestD) {
            bestD = d;
            best = &m;
        }
    }
    return best;
}

// Follows the same distance rules as nearestMarkerIn. The result points into the frame's label
// list, so it must not be kept once that list is refilled.
const PlaceLabel* MapRenderer::findNearestLabel(int32_t px, int32_t py, int32_t radius) const {
    const PlaceLabel* best = nullptr;
    uint64_t bestD = uint64_t(int64_t{radius} * radius);
    for (const PlaceLabel& l : labels) {
        const int64_t dx = int64_t{l.x} - px, dy = int64_t{l.y} - py;
        if (dx > radius || dx < -radius || dy > radius || dy < -radius) continue;  // keeps the squares in range
        const uint64_t d = static_cast<uint64_t>(dx * dx + dy * dy);
        if (d < bestD) {
            bestD = d;
            best = &l;
        }
    }
    return best;
}

}  // namespace korvel
