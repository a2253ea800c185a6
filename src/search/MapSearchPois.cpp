// The POI runners of the search engine: around the request point in boxes
// that double from 250 m (kinds 3, 4 and 5) and in the selected area and
// its ancestors (kind 7), with the groups and categories an area holds
// (kinds 8 and 9).
#include <algorithm>
#include <set>
#include <unordered_set>

#include "datafile/MapFormat.h"
#include "mapdata/CellQuery.h"
#include "mapdata/ElementReader.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/PoiVisibility.h"
#include "search/MapSearchEngine.h"

namespace korvel {
namespace {

// About 5.4 world units make a metre. Doubling from 1350 gives 2700, 5400 and so on up to 172800,
// about 32 km; the next step, 345600, is past kLastHalfSize, so at most eight boxes are searched.
constexpr int32_t kFirstHalfSize = 1350;    // 250 m
constexpr double kLastHalfSize = 269978.4;  // 50 km
constexpr uint32_t kCategoryAssigned = 0x40;

}  // namespace

// What one POI run has delivered: groups, categories and names once each,
// the grid cells scanned.
struct MapSearchEngine::PoiRun {
    std::unordered_set<uint16_t> groups, categories;
    std::unordered_set<uint32_t> names;
    std::unordered_set<uint64_t> cells;
    int32_t count = 0;
    bool stopped = false;
};

// The map's own table decides first, then the renderer's tables; without an answer from either the
// group is 0. The range test must come first because the category indexes the table.
uint16_t MapSearchEngine::poiGroupOf(uint16_t category) const {
    if (category >= PoiCategoryTable::kCategories) return 0;
    const PoiCategoryTable::Category& c = poiCategories_.categories[category];
    if ((c.flags & kCategoryAssigned) != 0) return c.group;
    const int group = poiTables_ != nullptr ? poiTables_->poiCategoryGroup(category) : -1;
    return group > 0 ? static_cast<uint16_t>(group) : 0;
}

uint32_t MapSearchEngine::groupLastUse(uint16_t group) const {
    return poiTables_ != nullptr && group < PoiVisibility::kGroups ? poiTables_->poiGroupValue(group) : 0;
}

uint32_t MapSearchEngine::categoryLastUse(uint16_t category) const {
    return poiTables_ != nullptr && category < PoiVisibility::kCategories ? poiTables_->poiCategoryValue(category) : 0;
}

// The insert both tests and marks the group, so a repeat returns true, which means carry on. A
// refusal returns false and sets run.stopped for the callers. The map and country come from
// source, the last use from this engine's own tables.
bool MapSearchEngine::offerPoiGroup(PoiRun& run, uint16_t group, const MapSearchEngine& source) {
    if (!run.groups.insert(group).second) return true;
    auto record = std::make_unique<PoiGroupRecord>();
    record->map = source.map_;
    record->type = kResultPoiGroup;
    record->country = source.map_->getFirstCountry();
    record->groupId = group;
    record->lastUse = groupLastUse(group);
    ++run.count;
    run.stopped = !sink_->add(std::move(record));
    return !run.stopped;
}

bool MapSearchEngine::offerPoiCategory(PoiRun& run, uint16_t category, const MapSearchEngine& source) {
    const uint16_t group = source.poiGroupOf(category);
    if ((groupFilter_ != kAnyPoi && group != groupFilter_) || !run.categories.insert(category).second) return true;
    auto record = std::make_unique<PoiCategoryRecord>();
    record->map = source.map_;
    record->type = kResultPoiCategory;
    record->country = source.map_->getFirstCountry();
    record->categoryId = category;
    record->groupId = group;
    record->lastUse = categoryLastUse(category);
    ++run.count;
    run.stopped = !sink_->add(std::move(record));
    return !run.stopped;
}

// Returns true for each POI it passes over, whether filtered, damaged or a repeat, so that the
// scan goes on; false comes from a refusal alone. The filters need only the category and are
// tested before the record is read.
bool MapSearchEngine::offerPoi(PoiRun& run, uint16_t category, uint32_t offset, uint32_t rank,
                               const std::string* address, const MapSearchEngine& source) {
    MapFile* map = source.map_;
    const uint16_t group = source.poiGroupOf(category);
    if ((groupFilter_ != kAnyPoi && group != groupFilter_) ||
        (categoryFilter_ != kAnyPoi && category != categoryFilter_))
        return true;
    if (offset >= map->fileSize()) return true;
    // The record holds x and y relative to the map's element origin, then the name value. If that
    // third value is negative it is a detail id instead, and four more values stand between it and
    // the name value.
    ElementReader reader(*map, offset);
    const MapPoint origin = map->elementOrigin();
    const int32_t x = origin.x + reader.readMbInt32();
    const int32_t y = origin.y + reader.readMbInt32();
    int32_t v = reader.readMbInt32();
    int32_t detail = -1;
    if (v < 0) {
        // A value of -7 gives detail 7. INT32_MIN has no positive counterpart in 32 bits, so it
        // becomes INT32_MAX instead of overflowing.
        detail = v == INT32_MIN ? INT32_MAX : -v;
        for (int i = 0; i < 4; ++i) reader.readMbInt32();
        v = reader.readMbInt32();
    }
    if (reader.failed()) return true;
    // The low bit is a list flag that scanPoiCell() uses; the rest is the name id. A value of 13
    // gives id 6, while 0 and 1 give id 0, which leaves the name empty.
    const uint32_t nameId = static_cast<uint32_t>(v) >> 1;
    // A POI reached through an area and its ancestors comes once.
    if (address != nullptr && nameId != 0 && !run.names.insert(nameId).second) return true;
    std::string name;
    uint32_t main = 0;
    if (nameId != 0) map->readNameRecord(nameId, name, main);
    if (words_.count() != 0 && matchWords(name)) return true;
    auto record = std::make_unique<PoiRecord>();
    record->map = map;
    record->type = kResultPoi;
    record->country = map->getFirstCountry();
    record->distance = requestX_ == kUnsetPoint ? 0 : distanceMetres(x, y, requestX_, requestY_);
    record->groupId = group;
    record->categoryId = category;
    record->name = std::move(name);
    record->x = x;
    record->y = y;
    record->recordOffset = offset;
    record->nameId = nameId;
    record->detailId = detail;
    record->rank = rank;
    if (address != nullptr) record->address = *address;
    ++run.count;
    run.stopped = !sink_->add(std::move(record));
    return !run.stopped;
}

// Walks the cell's POI entry, where one category number stands before a run of POIs that share it.
// Whole cells are offered: no POI is compared with the search box. False means an abort or a
// refusal.
bool MapSearchEngine::scanPoiCell(PoiRun& run, ElementReader& cell, MapSearchEngine& source) {
    if (!cell.findEntry(kPoiEntry)) return true;
    const uint32_t end = cell.entryEnd;
    uint16_t category = 0;
    for (bool pending = true; cell.tell() < end && !cell.failed();) {
        if (aborted()) return false;
        if (pending) category = static_cast<uint16_t>(cell.readMbUint32() & 0xFFFF);
        // Taken after the category and before x, because offerPoi() opens its own reader here and
        // expects the coordinates first.
        const uint32_t offset = cell.fileOffset();
        cell.readMbInt32();
        cell.readMbInt32();
        int32_t v = cell.readMbInt32();
        if (v < 0) {
            for (int i = 0; i < 4; ++i) cell.readMbInt32();
            v = cell.readMbInt32();
        }
        // A damaged record ends this cell only: the result is still true, so the other cells are
        // searched.
        if (cell.failed()) break;
        // An even value closes the run, so the next POI is preceded by a new category number.
        // After an odd one, such as 13, the next POI keeps the current category.
        pending = (v & 1) == 0;
        bool goOn = true;
        if (kind_ == kSearchPoiGroupsNear)
            goOn = offerPoiGroup(run, source.poiGroupOf(category), source);
        else if (kind_ == kSearchPoiCategoriesNear)
            goOn = offerPoiCategory(run, category, source);
        else
            goOn = offerPoi(run, category, offset, 0, nullptr, source);
        if (!goOn) return false;
    }
    return true;
}

// Failures before begin() leave the sink untouched; after it each path reaches finish(), also on
// an abort or a refusal. A favourites-only request reads the user database and needs no map.
bool MapSearchEngine::searchNearPoint() {
    if (sink_ == nullptr || requestX_ == kUnsetPoint) return false;
    const bool favouritesOnly =
        (kind_ == kSearchPoiCategoriesNear && favouritesGroup_) || (kind_ == kSearchPoisNear && favouritesCategory_);
    if (map_ == nullptr && !favouritesOnly) return false;
    sink_->begin(-1, 0);
    PoiRun run;
    // A favourites group or category: the user's favourites alone.
    if (favouritesOnly) {
        if (kind_ == kSearchPoisNear)
            favouritesNearPoint(run.count);
        else
            favouriteCategoriesNearPoint(run.count);
        sink_->finish(run.count);
        return !aborted();
    }
    const std::vector<MapSearchEngine*> engines = nearPointEngines();
    bool whole = true;
    for (double r = kFirstHalfSize; whole && r <= kLastHalfSize; r *= 2) {
        const auto h = static_cast<int32_t>(r);
        const MapRect box{requestX_ - h, requestY_ - h, requestX_ + h, requestY_ + h};
        bool enough = false;
        for (size_t i = 0; whole && !enough && i < engines.size(); ++i) {
            whole = scanNearPoint(run, *engines[i], box);
            // Enough POIs are checked after the map under the point and
            // after the other maps.
            if (i == 0 || i + 1 == engines.size())
                enough = kind_ == kSearchPoisNear && sink_->keptCount.load() >= kEnoughPois;
        }
        if (enough) break;
    }
    // The user's favourites join only a POI search without a group filter whose scan did not end
    // early. They are added to the same total.
    if (whole && kind_ == kSearchPoisNear && groupFilter_ == kAnyPoi) favouritesNearPoint(run.count);
    sink_->finish(run.count);
    return whole;
}

std::vector<MapSearchEngine*> MapSearchEngine::nearPointEngines() {
    std::vector<MapSearchEngine*> engines;
    if (map_ != nullptr) engines.push_back(this);
    for (int i = 0; registry_ != nullptr && i < registry_->count(); ++i) {
        MapEntry* entry = registry_->entry(i);
        if (entry == nullptr || entry == entry_ || !entry->servesCountries() || !entry->mapFile) continue;
        MapSearchEngine* engine = engineFor(*entry);
        if (engine != nullptr && engine->map_ != nullptr) engines.push_back(engine);
    }
    const MapPoint point{requestX_, requestY_};
    // The stable form keeps the order within both halves, so this engine stays first among the
    // maps that hold the point. If its own map does not hold it, maps that do move ahead. Points
    // on the edge count as inside.
    std::stable_partition(engines.begin(), engines.end(), [&](const MapSearchEngine* engine) {
        const GridDescriptor& grid = engine->map_->overviewGrid();
        return point.x >= grid.minX && point.x <= grid.maxX && point.y >= grid.minY && point.y <= grid.maxY;
    });
    return engines;
}

bool MapSearchEngine::scanNearPoint(PoiRun& run, MapSearchEngine& source, const MapRect& box) {
    MapFile& map = *source.map_;
    CellQuery query;
    ElementReader cell(map, MapReader::kNoBase);
    const GridDescriptor* grid = map.queryRect(query, box, 0, 0, abortFlag_);
    // The abort is tested before the null grid: an abort must end the whole search, while a
    // missing grid only means that this map adds nothing for the box.
    if (aborted()) return false;
    if (grid == nullptr) return true;
    query.restart(true);
    for (uint32_t column = 0, row = 0; query.next(column, row);) {
        // The cell key fills the upper 32 bits and the file id the lower, so cells at the same
        // column and row of two maps stay apart. Each larger box covers the smaller ones again,
        // and this key keeps their cells from being scanned twice.
        const uint64_t key = uint64_t{CellQuery::key(column, row)} << 32 | static_cast<uint32_t>(map.fileId());
        if (!run.cells.insert(key).second) continue;
        if (map.queryGridCell(*grid, cell, column, row) && !scanPoiCell(run, cell, source)) return false;
    }
    return true;
}

// Climbs from the selected area through its parents, at most kMaxDepth levels, and passes the
// level on as the rank: 0 for the selected area, 1 for its parent. It moves the engine's area
// scope as it climbs.
bool MapSearchEngine::searchAreaPois() {
    if (sink_ == nullptr || map_ == nullptr || areaScope_ <= 0) return false;
    const int32_t selected = areaScope_;
    sink_->begin(-1, 0);
    PoiRun run;
    const bool favourites = favouritesGroup_ || favouritesCategory_;
    if (favourites && groupFilter_ != kAnyPoi) {
        favouritesNearPoint(run.count);
        sink_->finish(run.count);
        return !aborted();
    }
    bool whole = true;
    std::string address;
    uint32_t area = static_cast<uint32_t>(selected);
    for (uint32_t level = 0; whole && level < AreaTable::kMaxDepth; ++level) {
        if (!selectArea(static_cast<int32_t>(area))) break;
        describeArea(area, address);
        whole = areas_.readBlocks(scopeStart_, scopeEnd_, [&](uint16_t category, const std::vector<uint32_t>& pois) {
            for (uint32_t offset : pois)
                if (aborted() || !offerPoi(run, category, offset, level, &address, *this)) return false;
            return true;
        });
        whole = whole && !run.stopped && !aborted();
        // After the selected area, even after a refusal there, the user's
        // favourites around the point join once.
        if (level == 0 && (favourites || groupFilter_ == kAnyPoi) && !aborted()) favouritesNearPoint(run.count);
        AreaRecord record;
        if (!areas_.read(area, record) || record.parent == AreaTable::kNoParent) break;
        area = record.parent;
    }
    // categoryMask() and later runs read the scope, so the selected area must be in force again.
    selectArea(selected);
    sink_->finish(run.count);
    return whole;
}

// Climbs to the topmost ancestor of the selected area and lists what that area's data holds, each
// group or category once. If area 7 lies in 3 and 3 lies in 1, which has no parent, the contents
// of area 1 are listed.
bool MapSearchEngine::searchAreaContents() {
    if (sink_ == nullptr || map_ == nullptr) return false;
    if (kind_ == kSearchAreaPoiCategories && favouritesGroup_) {
        int32_t count = 0;
        sink_->begin(-1, 0);
        favouriteCategoriesNearPoint(count);
        sink_->finish(count);
        return !aborted();
    }
    const int32_t selected = areaScope_;
    AreaRecord record;
    uint32_t root = selected > 0 ? static_cast<uint32_t>(selected) : 0;
    for (int depth = 0; root != 0 && depth < AreaTable::kMaxDepth && areas_.read(root, record) &&
                        record.parent != AreaTable::kNoParent;
         ++depth)
        root = record.parent;
    if (root == 0 || !selectArea(static_cast<int32_t>(root))) {
        selectArea(selected);
        sink_->finish(0);
        return false;
    }
    sink_->begin(-1, 0);
    PoiRun run;
    const bool whole = areas_.readBlocks(scopeStart_, scopeEnd_, [&](uint16_t category, const std::vector<uint32_t>&) {
        if (aborted()) return false;
        return kind_ == kSearchAreaPoiGroups ? offerPoiGroup(run, poiGroupOf(category), *this)
                                             : offerPoiCategory(run, category, *this);
    });
    selectArea(selected);
    sink_->finish(run.count);
    return whole && !run.stopped && !aborted();
}

// Works on the scope left by an earlier selectArea(); a request scoped to the whole map gives an
// empty list as well. The set drops repeats and supplies the ascending order.
void MapSearchEngine::categoryMask(std::vector<uint16_t>& list) {
    list.clear();
    if (areaScope_ <= 0) return;
    std::set<uint16_t> found;
    areas_.readBlocks(scopeStart_, scopeEnd_, [&](uint16_t category, const std::vector<uint32_t>&) {
        if (groupFilter_ == kAnyPoi || poiGroupOf(category) == groupFilter_) found.insert(category);
        return true;
    });
    list.assign(found.begin(), found.end());
}

// Leaves area n selected, unlike the runners, which restore the scope, so categoryMask() can
// follow directly. Categories without a group enter the list as group 0.
void MapSearchEngine::groupMask(std::vector<uint16_t>& list, int32_t n) {
    list.clear();
    if (!selectArea(n)) return;
    std::set<uint16_t> found;
    areas_.readBlocks(scopeStart_, scopeEnd_, [&](uint16_t category, const std::vector<uint32_t>&) {
        found.insert(poiGroupOf(category));
        return true;
    });
    if (map_ != nullptr && map_->info().present && map_->info().emergencyPois) found.insert(kEmergencyGroup);
    list.assign(found.begin(), found.end());
}

}  // namespace korvel
