// The drawing pass: chooses the maps and grid cells that cover the view,
// decodes their element blocks into screen primitives and hands them stage by
// stage to the canvas.
#include "datafile/MapFormat.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "mapdata/ElementReader.h"
#include "mapdata/MapFile.h"
#include "render/Map3DFrame.h"
#include "render/MapRenderer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace korvel {
namespace {

// The low five bits of a cell's flags select its background: flags of 45 give code 13.
constexpr uint32_t kBackgroundCodeMask = 31;
constexpr uint32_t kPoiBlock = 6;
constexpr uint32_t kPlaceBlock = 5;
constexpr uint32_t kThinLineTag = 8;
// Once a quality frame holds more road segments than this, it leaves out the road classes that the
// current level hides.
constexpr int kQualityInvisibleClassSegments = 500;

// Each area layer has its own block in a cell: layer 0 is under tag 2, layer 1 under 18 and layer
// 13 under 210.
uint32_t areaBlockTag(int layer) {
    return 16u * static_cast<uint32_t>(layer) + 2;
}

// Limits a pixel coordinate before narrowing it. A point far outside the screen, such as 40000,
// stays at the edge of the range as 32767, where a plain cast would wrap it to -25536 on the other
// side.
int16_t toPixel16(int32_t v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// Measures the stages of a pass for their time budget, on the steady clock, which setting the
// system time does not disturb.
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    // Milliseconds since the last call (or construction).
    int lap() {
        const auto now = std::chrono::steady_clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
        // The same reading ends one lap and starts the next, so no time falls between them.
        // Fractions are cut off in each lap: 2.9 ms counts as 2.
        start_ = now;
        return static_cast<int>(ms);
    }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

// Works like a stopwatch lap, but its start time lives in the renderer and so spans frames.
int MapRenderer::labelElapsedMs() {
    const auto now = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - labelTime_).count();
    labelTime_ = now;
    return static_cast<int>(ms);
}

// The range may come from either detail table, but it is compared with the current level of the
// table chosen for drawing.
bool MapRenderer::visibleInTable(const ScaleRange& range) const {
    return range.contains(drawTable().current);
}

// Visits each cell of the map's query that can be opened. The abort flag is looked at after each
// cell, so a visit that has begun is finished. A false result means that the frame was aborted,
// and callers pass it up so that drawElements gives up.
template <typename Visit>
bool MapRenderer::forEachCell(const DrawMap& m, bool withExtras, ElementReader& reader, Visit visit) {
    // The same query is walked once per layer, road class and stage, so it has to start from its
    // first cell each time.
    m.query->restart(withExtras);
    uint32_t column = 0, row = 0;
    while (m.query->next(column, row)) {
        if (m.map->queryGridCell(*m.grid, reader, column, row)) visit(reader);
        if (abort.load()) return false;
    }
    return true;
}

// Queries each open map for the cells under the clip rectangle and lists those that return a grid.
// The result is false only on abort; an empty list is a valid result. The order of the list is the
// drawing order within a stage.
bool MapRenderer::selectMaps(std::vector<DrawMap>& drawList) {
    const MapRect& clip = projection_.clip;
    const int floorScale = static_cast<int>(scale_);
    // The base map comes first, on its fine grid at every scale: its cell
    // backgrounds lie under the other maps'.
    if (baseMap_ && baseMap_->isOpen()) {
        const GridDescriptor* grid = baseMap_->queryRect(*baseQuery_, clip, 0, floorScale, &abort);
        if (abort.load()) return false;
        if (grid) drawList.push_back({baseMap_, grid, baseQuery_.get()});
    }
    for (size_t i = 0; i < maps_.size(); ++i) {
        // The queries run parallel to maps_, with one query for each index. The base map is passed
        // over here because it already heads the list with its own query.
        const MapFile* map = maps_[i];
        if (!map->isOpen() || map == baseMap_) continue;
        const GridDescriptor* grid = map->queryRect(*queries_[i], clip, 1, floorScale, &abort);
        if (abort.load()) return false;
        if (grid) drawList.push_back({map, grid, queries_[i].get()});
    }
    return true;
}

// Fills the first count points of polygon_. Clipping works in that buffer and overwrites it, so a
// caller that needs its points again must keep them elsewhere. A polygon left with fewer than
// three points is dropped.
void MapRenderer::fillClippedPolygon(int count, uint32_t colour) {
    count = clipper_.clipPolygon(polygon_.data(), count);
    if (count < 3) return;
    std::vector<PixelPoint>& pixels = pixelBuffer_;
    pixels.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int32_t px = 0, py = 0;
        projection_.worldToScreen(polygon_[i].x, polygon_[i].y, px, py);
        // The canvas takes polygon points in 1/64 pixel, so pixel 100 becomes 6400. Clamping first
        // keeps the product within 32 bits: the largest is 32767 * 64 = 2097088.
        pixels[i] = {std::clamp(px, -32768, 32767) * 64, std::clamp(py, -32768, 32767) * 64};
    }
    canvas_->fillPolygon(pixels.data(), count, colour);
}

// Fills each cell's rectangle in the colour of its background code, as a ground for the area
// polygons. The list must not be empty; drawElements leaves before this point if it is.
bool MapRenderer::drawCellBackgrounds(const std::vector<DrawMap>& drawList, bool worldOnly) {
    const LodTable& table = drawTable();
    ElementReader reader(*drawList.front().map, MapReader::kNoBase);
    for (const DrawMap& m : drawList) {
        if (worldOnly && m.map != baseMap_) continue;
        // Neighbouring cells share their edges, and smoothed edges would let what lies beneath
        // shine through as a fine grid of lines.
        canvas_->setAntialias(false);
        ElementReader cellReader(*m.map, MapReader::kNoBase);
        const bool finished = forEachCell(m, false, cellReader, [&](ElementReader& cell) {
            const uint32_t code = cell.cellFlags & kBackgroundCodeMask;
            if (code == 0) return;
            // A code outside the scheme's layers, or one hidden at the current level, gets the
            // colour of layer 1, so the cell is still covered. The range test comes first because
            // the code indexes the table.
            const bool visible = code < MapScheme::kAreaLayers && table.areaLayers[code].contains(table.current);
            const uint32_t colour = scheme_->areaLayers[visible ? code : 1].fill;
            polygon_[0] = {cell.rect.minX, cell.rect.minY};
            polygon_[1] = {cell.rect.maxX, cell.rect.minY};
            polygon_[2] = {cell.rect.maxX, cell.rect.maxY};
            polygon_[3] = {cell.rect.minX, cell.rect.maxY};
            fillClippedPolygon(4, colour);
        });
        // Restored before the abort is acted on, so that an aborted frame does not leave smoothing
        // switched off.
        canvas_->setAntialias(quality);
        if (!finished) return false;
    }
    return true;
}

// Reads the cell's block for one layer: a row of polygons, each a point count followed by steps
// from point to point. Every polygon starts again from the lower corner of the cell. Points are
// thinned out on the way, then the polygon is clipped and filled.
void MapRenderer::drawAreaBlock(ElementReader& reader, int layer, uint32_t colour) {
    if (!reader.findEntry(areaBlockTag(layer))) return;
    const uint32_t end = reader.entryEnd;
    const MapRect box = reader.rect;
    // Points within one unit of the cell's edge are kept whatever their distance. Dropping one
    // would pull the outline away from the border, and the area would no longer meet its
    // continuation in the next cell.
    auto onBorder = [&](MapPoint p) {
        return std::abs(int64_t{p.x} - box.minX) <= 1 || std::abs(int64_t{box.maxX} - p.x) <= 1 ||
               std::abs(int64_t{p.y} - box.minY) <= 1 || std::abs(int64_t{box.maxY} - p.y) <= 1;
    };
    while (reader.tell() < end && !reader.failed()) {
        // The count sits above the low three bits: a value of 43 stands for 5 points.
        const uint32_t n = reader.readMbUint32() >> 3;
        int count = 0;
        int64_t x = box.minX, y = box.minY;
        int64_t accX = 0, accY = 0;
        MapPoint last;
        for (uint32_t i = 0; i < n && reader.tell() < end && !reader.failed(); ++i) {
            const int32_t dx = reader.readMbInt32(), dy = reader.readMbInt32();
            x += dx;
            y += dy;
            // The first step leads from the cell corner to the first point and is no part of the
            // outline, so it does not count as distance.
            if (i > 0) {
                accX += std::abs(int64_t{dx});
                accY += std::abs(int64_t{dy});
            }
            const MapPoint p{static_cast<int32_t>(std::clamp<int64_t>(x, -kWorldMaxX, kWorldMaxX)),
                             static_cast<int32_t>(std::clamp<int64_t>(y, -kWorldMaxY, kWorldMaxY))};
            last = p;
            // The distance is summed over all steps since the last point kept. With a minStep of
            // 10 and three steps of 4 in x, the sums are 4, 8 and 12, and the third point is kept.
            // Absolute values are added, so a zigzag also reaches the limit.
            const bool keep = i == 0 || accX >= minStep || accY >= minStep || onBorder(p);
            // Points beyond the buffer are read over: the polygon is cut.
            if (keep && count < Clipper::kCapacity) {
                polygon_[count++] = p;
                accX = accY = 0;
            }
        }
        // A remaining distance means that the last point read was skipped. It is added so that the
        // outline ends where the record does, if the buffer has room.
        if ((accX || accY) && count < Clipper::kCapacity) polygon_[count++] = last;
        // After a failed read the points cannot be relied on, so the polygon is dropped along with
        // the rest of the block.
        if (reader.failed()) return;
        if (count >= 3) fillClippedPolygon(count, colour);
        if (abort.load()) return;
    }
}

// Draws map by map, and within a map layer by layer from 0 to 20, so higher layers cover lower
// ones. Visibility, the time budget and the choice between the base map and the others decide what
// is left out.
bool MapRenderer::drawAreaLayers(const std::vector<DrawMap>& drawList, bool worldOnly) {
    Stopwatch stage;
    int budget = quality ? kQualityBudgetMs : kBudgetMs;
    for (const DrawMap& m : drawList) {
        ElementReader reader(*m.map, MapReader::kNoBase);
        for (int layer = 0; layer <= 20; ++layer) {
            const bool building = layer == 13 || layer == 14;
            if (building && !buildings) continue;
            // With a base map, the areas come either from it alone or from all the others, never
            // from both. Without one, every listed map is drawn.
            if (baseMap_ && ((worldOnly && m.map != baseMap_) || (!worldOnly && m.map == baseMap_))) continue;
            // The budget is shared by all maps. If 3 ms are left and a layer takes 5, the rest is
            // -2 and all further layers are skipped, also for the maps that follow. Layers 0 and 1
            // are exempt, so that the ground is still covered.
            if (!noBudget && budget <= 0 && layer > 1) continue;
            // Quality frames go by the second detail table, quick frames by the first, and quick
            // frames never show the building layers.
            if (quality ? !visibleInTable(lod_[1].areaLayers[layer])
                        : (building || !visibleInTable(lod_[0].areaLayers[layer])))
                continue;
            const uint32_t colour = scheme_->areaLayers[layer].fill;
            if (!forEachCell(m, false, reader, [&](ElementReader& cell) { drawAreaBlock(cell, layer, colour); }))
                return false;
            budget -= stage.lap();
        }
    }
    return true;
}

// Turns a polyline into clipped screen lines. A negative kind sends them to segments, with the
// element's offset and map; any other kind sends them to lines, which keep only the kind. Fewer
// than two points give nothing.
void MapRenderer::emitPolyline(const MapPoint* points, size_t count, int32_t step, uint32_t offset, const MapFile* map,
                               int kind) {
    if (count < 2) return;
    MapPoint start = points[0];
    int32_t startX = 0, startY = 0;
    bool startProjected = false;
    for (size_t i = 1; i < count; ++i) {
        const MapPoint end = points[i];
        // Short steps are merged into the next segment, but the last point
        // always ends one.
        if (i + 1 < count && std::abs(int64_t{end.x} - start.x) < step && std::abs(int64_t{end.y} - start.y) < step)
            continue;
        MapPoint a = start, b = end;
        if (clipper_.clipSegment(a, b)) {
            // The end of the last line is still held in startX and startY and is used again if
            // this line begins there unclipped. Three points in view thus need three projections
            // instead of four.
            if (!startProjected || !(a == start)) projection_.worldToScreen(a.x, a.y, startX, startY);
            int32_t endX = 0, endY = 0;
            projection_.worldToScreen(b.x, b.y, endX, endY);
            if (kind < 0) {
                segments.push({toPixel16(startX), toPixel16(startY), toPixel16(endX), toPixel16(endY), offset, map});
            } else {
                lines.push({toPixel16(startX), toPixel16(startY), toPixel16(endX), toPixel16(endY),
                            static_cast<uint8_t>(kind)});
            }
            startX = endX;
            startY = endY;
            // If the end was clipped, the stored pixel lies on the clip edge and not at the point
            // itself, so the next line must project its own start.
            startProjected = b == end;
        } else {
            startProjected = false;
        }
        // The start moves on even when the line was clipped away; otherwise the next one would be
        // drawn from a point already passed.
        start = end;
    }
}

// Walks the road elements of one class. The block's end is turned into a file offset because each
// element is opened by file offset in a reader of its own, which leaves the cell's reader
// untouched.
void MapRenderer::emitRoadBlock(const MapFile& map, ElementReader& cell, int roadClass) {
    if (!cell.findEntry(roadEntryKind(static_cast<uint32_t>(roadClass)))) return;
    const uint32_t end = cell.base() + cell.entryEnd;
    uint32_t at = cell.fileOffset();
    ElementReader element(map, MapReader::kNoBase);
    const MapPoint origin = map.elementOrigin();
    while (at < end && !segments.full()) {
        element.reopen(map.file(), map.fileId(), at);
        ElementHeader header;
        points_.clear();
        const bool read = element.readElementHeader(header) && element.readPoints(header.pointCount, origin, points_);
        // A record that cannot be read ends its block: nothing after it can
        // be found.
        if (!element.inside() || element.failed()) break;
        // The next record starts where the reader stopped, so header and points must have been
        // read even for an element that draws nothing. An offset that does not advance ends the
        // walk, which would otherwise never finish.
        const uint32_t next = element.fileOffset();
        if (next <= at) break;
        if (read) emitPolyline(points_.data(), points_.size(), minStep, at, &map, -1);
        at = next;
    }
}

// Collects the roads of all maps class by class. Class c occupies the segments from classStart[c]
// up to classStart[c + 1], so the classes must be emitted in order and without other segments
// between them.
bool MapRenderer::emitRoads(const std::vector<DrawMap>& drawList) {
    Stopwatch stage;
    int budget = quality ? kQualityBudgetMs : kBudgetMs;
    roadClassesDrawn = 0;
    segments.clear();
    for (int roadClass = 0; roadClass < 10; ++roadClass) {
        // Set before any skip, so that a skipped class gets an empty range. With 120 segments in
        // class 0, none in class 1 and 30 in class 2, the starts are 0, 120, 120 and 150.
        classStart[roadClass] = segments.count();
        // The loop goes on instead of stopping, because the remaining classes still need their
        // start entries.
        if (!noBudget && budget <= 0) continue;
        if (quality) {
            // A quality frame also takes in classes hidden at this level, as long as there are few
            // segments so far.
            if (!visibleInTable(lod_[1].roadClasses[roadClass]) && segments.count() > kQualityInvisibleClassSegments)
                continue;
        } else if (!visibleInTable(lod_[0].roadClasses[roadClass])) {
            continue;
        }
        for (const DrawMap& m : drawList) {
            ElementReader reader(*m.map, MapReader::kNoBase);
            if (!forEachCell(m, true, reader, [&](ElementReader& cell) { emitRoadBlock(*m.map, cell, roadClass); }))
                return false;
        }
        roadClassesDrawn |= static_cast<uint16_t>(roadClass);
        budget -= stage.lap();
    }
    // The extra entry closes the range of class 9.
    classStart[10] = segments.count();
    return true;
}

// Reads the lines of one tag. Each has a point count, a start given as unsigned distances from the
// cell's lower corner, and signed steps for the further points. The segments carry offset 0, as
// these lines are not separate elements.
void MapRenderer::emitLineBlock(const MapFile& map, ElementReader& cell, uint32_t tag, int32_t step) {
    if (!cell.findEntry(tag)) return;
    const uint32_t end = cell.entryEnd;
    while (cell.tell() < end && !cell.failed() && !segments.full()) {
        const uint32_t n = cell.readMbUint32();
        points_.clear();
        int64_t x = int64_t{cell.rect.minX} + cell.readMbUint32();
        int64_t y = int64_t{cell.rect.minY} + cell.readMbUint32();
        // The start has been read before the loop, so a position exactly at the block's end still
        // allows that point to be added.
        for (uint32_t i = 0; i < n && cell.tell() <= end && !cell.failed(); ++i) {
            if (i > 0) {
                x += cell.readMbInt32();
                y += cell.readMbInt32();
            }
            points_.push_back({static_cast<int32_t>(std::clamp<int64_t>(x, -kWorldMaxX, kWorldMaxX)),
                               static_cast<int32_t>(std::clamp<int64_t>(y, -kWorldMaxY, kWorldMaxY))});
            if (points_.size() >= Clipper::kCapacity) break;
        }
        if (cell.failed()) return;
        emitPolyline(points_.data(), points_.size(), step, 0, &map, -1);
    }
}

// Empties segments first, so the buffer holds a single layer, which must be drawn before the next
// one is collected.
bool MapRenderer::emitLineLayer(const std::vector<DrawMap>& drawList, uint32_t tag, int32_t step) {
    segments.clear();
    for (const DrawMap& m : drawList) {
        ElementReader reader(*m.map, MapReader::kNoBase);
        if (!forEachCell(m, true, reader, [&](ElementReader& cell) { emitLineBlock(*m.map, cell, tag, step); }))
            return false;
    }
    return true;
}

// Reads the cell's POIs, which are stored in groups: a category, then its entries. Positions are
// relative to the map's element origin. Ordinary POIs go to markers, landmarks to acceptLandmark.
void MapRenderer::collectPoiBlock(const MapFile& map, ElementReader& cell) {
    if (!cell.findEntry(kPoiBlock)) return;
    const uint32_t end = cell.entryEnd;
    const MapPoint origin = map.elementOrigin();
    const MapRect& clip = projection_.clip;
    bool pending = true;
    uint32_t category = 0;
    uint16_t flags = 0;
    while (cell.tell() < end && !cell.failed()) {
        if (pending) {
            category = cell.readMbUint32() & 0xFFFF;
            flags = pois_->drawFlags(category);
        }
        const int level = flags & PoiVisibility::kLevelMask;
        // The first category above the level limit ends the whole block, so the reading relies on
        // groups stored in order of rising level.
        if (level > poiMaxLevel) return;
        const uint32_t offset = cell.fileOffset();
        const int64_t x = int64_t{origin.x} + cell.readMbInt32();
        const int64_t y = int64_t{origin.y} + cell.readMbInt32();
        const int32_t v = cell.readMbInt32();
        if (cell.failed()) return;
        // The test is made on 64-bit sums, before the values are narrowed for the projection, so a
        // distant point cannot wrap into view.
        const bool inside = x > clip.minX && x < clip.maxX && y > clip.minY && y < clip.maxY;
        int32_t more = v;
        // The sign tells the two kinds of entry apart: a negative value belongs to a landmark, and
        // a box and a further value follow it.
        if (v >= 0) {
            if (PoiVisibility::visibleFlags(flags) && inside && !markers.full()) {
                int32_t px = 0, py = 0;
                projection_.worldToScreen(static_cast<int32_t>(x), static_cast<int32_t>(y), px, py);
                markers.push({&map, offset, static_cast<uint32_t>(v) >> 1, toPixel16(px), toPixel16(py),
                              static_cast<uint16_t>(category), static_cast<uint8_t>(level)});
            }
        } else {
            // A landmark: its box and name are read even when the frame has
            // no room left, so that the following POIs decode correctly.
            int32_t box[4];
            for (int32_t& b : box) b = cell.readMbInt32();
            more = cell.readMbInt32();
            if (cell.failed()) return;
            // The limit counts the landmarks read, not the ones accepted, and their ids are noted
            // even if the box turns out to be out of view.
            if (landmarksRead < kLandmarkLimit) {
                landmarkIds[landmarksRead++] = v == INT32_MIN ? INT32_MAX : -v;
                acceptLandmark(map, offset, -v, box, more, static_cast<uint16_t>(category),
                               static_cast<uint8_t>(level));
            }
        }
        // The low bit of the entry's last value says that another entry of the same category
        // follows. A value of 7 holds reference 3 and goes on with the category; 6 holds the same
        // reference, but a new category comes next.
        pending = (more & 1) == 0;
    }
}

// Fills the first free record and counts it only at the end, so a landmark rejected on the way
// leaves a slot that the next one overwrites. The count cannot pass landmarksRead, which the
// caller has limited.
void MapRenderer::acceptLandmark(const MapFile& map, uint32_t offset, int32_t id, const int32_t box[4],
                                 int32_t nameValue, uint16_t category, uint8_t level) {
    const MapPoint origin = map.elementOrigin();
    const MapRect& clip = projection_.clip;
    LandmarkRecord& r = landmarks[landmarkCount];
    r.id = id;
    r.nameRef = nameValue >> 1;
    // The box is cut to the clip rectangle. The sums are made in 64 bits and limited, as origin
    // and offset together may exceed 32.
    r.xmin = std::max(clip.minX,
                      static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin.x} + box[0], INT32_MIN, INT32_MAX)));
    r.ymin = std::max(clip.minY,
                      static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin.y} + box[1], INT32_MIN, INT32_MAX)));
    r.xmax = std::min(clip.maxX,
                      static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin.x} + box[2], INT32_MIN, INT32_MAX)));
    r.ymax = std::min(clip.maxY,
                      static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin.y} + box[3], INT32_MIN, INT32_MAX)));
    r.map = &map;
    r.elementOffset = offset;
    r.category = category;
    r.level = level;
    // A box wholly outside comes out reversed: with a clip edge at 1000 and a box from 1200 to
    // 1500, xmin is 1200 and xmax 1000.
    if (r.xmin > r.xmax || r.ymin > r.ymax) return;
    if (!projection_.edgesValid) projection_.computeFrustumEdges();
    const MapPoint c = projection_.frustumCentre;
    // A box can overlap the clip rectangle and still lie outside the visible frustum, so it is
    // tested against the frustum edges too, in coordinates relative to the frustum's centre.
    if (!projection_.boxInFrustum((int64_t{r.xmin} - c.x) * 256, (int64_t{r.ymin} - c.y) * 256,
                                  (int64_t{r.xmax} - c.x) * 256, (int64_t{r.ymax} - c.y) * 256))
        return;
    const MapPoint corners[5] = {
        {r.xmin, r.ymin},
        {r.xmax, r.ymin},
        {r.xmax, r.ymax},
        {r.xmin, r.ymax},
        {static_cast<int32_t>((int64_t{r.xmin} + r.xmax) / 2), static_cast<int32_t>((int64_t{r.ymin} + r.ymax) / 2)}};
    // Both values start at their maximum for the minimum search. The top row comes from the four
    // corners only; the distance is the smallest over the corners and the middle of the cut box.
    r.topRow = INT32_MAX;
    r.squaredDistance = UINT64_MAX;
    const MapPoint centre = projection_.centre;
    for (int i = 0; i < 5; ++i) {
        if (i < 4) {
            int32_t px = 0, py = 0;
            projection_.worldToScreen(corners[i].x, corners[i].y, px, py);
            r.topRow = std::min(r.topRow, py);
        }
        const int64_t dx = int64_t{corners[i].x} - centre.x, dy = int64_t{corners[i].y} - centre.y;
        r.squaredDistance = std::min(r.squaredDistance, static_cast<uint64_t>(dx * dx + dy * dy));
    }
    ++landmarkCount;
}

bool MapRenderer::collectPois(const std::vector<DrawMap>& drawList) {
    for (const DrawMap& m : drawList) {
        ElementReader reader(*m.map, MapReader::kNoBase);
        if (!forEachCell(m, false, reader, [&](ElementReader& cell) { collectPoiBlock(*m.map, cell); })) return false;
    }
    return true;
}

// Reads the cell's place records and keeps those that are in the clip rectangle, on the screen and
// visible at the current level. Each record states its length, so its unread remainder can be
// skipped.
void MapRenderer::collectPlaceBlock(const MapFile& map, ElementReader& cell) {
    if (!cell.findEntry(kPlaceBlock)) return;
    const uint32_t end = cell.entryEnd;
    const MapPoint origin = map.elementOrigin();
    const MapRect& clip = projection_.clip;
    while (cell.tell() < end && !cell.failed()) {
        const uint32_t offset = cell.fileOffset();
        const uint32_t h = cell.readMbUint32();
        // The length counts from behind the header value: 0x53 means class 3 and 5 more bytes.
        const uint32_t next = cell.tell() + (h >> 4);
        const uint32_t placeClass = h & 15;
        // The next record must lie behind this one and within the block. That also catches a
        // length so large that the sum wraps round, which could otherwise make the loop run for
        // ever.
        if (cell.failed() || next > end || next <= offset - cell.base()) return;
        if (placeClass <= labelMaxClass) {
            const int64_t x = int64_t{origin.x} + cell.readMbInt32();
            const int64_t y = int64_t{origin.y} + cell.readMbInt32();
            if (cell.failed()) return;
            if (x > clip.minX && x < clip.maxX && y > clip.minY && y < clip.maxY) {
                int32_t px = 0, py = 0;
                projection_.worldToScreen(static_cast<int32_t>(x), static_cast<int32_t>(y), px, py);
                if (px >= 0 && px < width_ && py >= 0 && py <= height_ && placeClass < 14 &&
                    lod_[0].placeClasses[placeClass].contains(lod_[0].current))
                    labels.push({toPixel16(px), toPixel16(py), &map, offset, static_cast<uint8_t>(placeClass)});
            }
        }
        // Goes to the stated end, whether the record was read in part or not at all.
        cell.seek(next);
    }
}

// Follows the same split as the area layers: labels come from the base map alone or from all other
// maps.
bool MapRenderer::collectPlaceLabels(const std::vector<DrawMap>& drawList, bool worldOnly) {
    for (const DrawMap& m : drawList) {
        if (baseMap_ && ((worldOnly && m.map != baseMap_) || (!worldOnly && m.map == baseMap_))) continue;
        ElementReader reader(*m.map, MapReader::kNoBase);
        if (!forEachCell(m, false, reader, [&](ElementReader& cell) { collectPlaceBlock(*m.map, cell); })) return false;
    }
    return true;
}

// Draws one frame. Each stage paints over those before it, from background and areas through
// lines, roads, route and markers to the labels. A stage that reports an abort ends the frame at
// once, without finishFrame.
void MapRenderer::drawElements() {
    if (!canvas_ || width_ <= 0 || height_ <= 0) return;
    setupView();
    canvas_->beginMapFrame();
    // The labels are not emptied here: quick frames go on showing the last set until its countdown
    // runs out.
    segments.clear();
    lines.clear();
    markers.clear();
    landmarkCount = landmarksRead = 0;
    std::vector<DrawMap> drawList;
    if (!selectMaps(drawList)) return;
    const bool worldOnly = baseMap_ && scale_ >= kBaseMapScale;

    // The background is painted even if no map covers the view, so the last frame does not stay
    // visible.
    if (layerMask & kBackground) canvas_->fillBackground(scheme_->areaLayers[0].fill);
    if (drawList.empty()) return;
    if ((layerMask & kAreas) && !drawCellBackgrounds(drawList, worldOnly)) return;
    if ((layerMask & kAreas) && !drawAreaLayers(drawList, worldOnly)) return;

    struct LineLayer {
        uint32_t bit, tag;
        int32_t step;
        void (Canvas::*draw)();
    };
    // The layers are drawn in this order. The thin lines belong to the roads' mask bit and use
    // twice the step, which gives them fewer points.
    const LineLayer lineLayers[] = {{kLineTag13, 13, minStep, &Canvas::drawLineTag13},
                                    {kLineTag12, 12, minStep, &Canvas::drawLineTag12},
                                    {kLineTag14, 14, minStep, &Canvas::drawLineTag14},
                                    {kRoads, kThinLineTag, 2 * minStep, &Canvas::drawLineTag8}};
    for (const LineLayer& layer : lineLayers) {
        if (!(layerMask & layer.bit)) continue;
        if (!emitLineLayer(drawList, layer.tag, layer.step)) return;
        (canvas_->*layer.draw)();
    }

    // Road segments are collected for the labels too, even when the roads themselves are switched
    // off. This has to follow the line layers, which use the same buffer; from here on it keeps
    // the roads until the end of the frame.
    if (layerMask & (kRoads | kLabels)) {
        if (!emitRoads(drawList)) return;
        if (segments.count() > 0 && (layerMask & kRoads)) canvas_->drawRoads();
    }
    // In the itinerary overview the route stage still runs, but no turn arrows follow.
    const bool routeShown = (layerMask & kRoute) && drawRoute() && !itineraryOverview;
    if (buildBlockedLines()) {
        canvas_->setAntialias(true);
        canvas_->drawBlockedRoads();
    }
    if (layerMask & kPois) {
        if (!collectPois(drawList)) return;
        if (markers.count() > 0) canvas_->drawPoiMarkers(quality);
    }
    canvas_->drawSpeedCameras();
    if (quality) canvas_->drawFavourites();
    if (routeShown) drawTurnArrows();
    if (objects3D_) {
        // The layer reads this frame's landmarks, also for picking on it later.
        std::lock_guard lock(LandmarkRenderer::lock());
        fillMap3DView(*this, canvas_->pixels(), view3D_);
    }
    if ((layerMask & kObjects3D) && !labelsFrozen) canvas_->drawObjects3D();
    canvas_->drawBoatModel();

    // While labels are frozen, quick frames hold the countdown at 0, so the first frame after the
    // freeze collects the labels anew.
    if (!quality && labelsFrozen) {
        labelCountdown_ = 0;
    } else {
        // With 400 ms left and 150 ms since the last call, 250 remain, and a quick frame keeps its
        // labels. A quality frame collects them again in any case.
        labelCountdown_ -= labelElapsedMs();
        if (labelCountdown_ > 0 && !quality) {
            layerMask |= kLabels;
        } else {
            labels.clear();
            if (!collectPlaceLabels(drawList, worldOnly)) return;
            canvas_->placePlaceLabels();
            canvas_->placeRoadLabels();
            // Restarted only after the labels have been placed, so a quick frame aborted while
            // collecting leaves the countdown run out and the next one tries again.
            labelCountdown_ = kLabelCountdownMs;
            layerMask |= kLabels;
        }
    }
    if ((labels.count() > 0 || segments.count() > 0) && (layerMask & kLabels)) {
        canvas_->drawPlaceLabels();
        canvas_->drawRoadLabels();
    }
    if (layerMask & kLabels) canvas_->finishFrame();
}

}  // namespace korvel
