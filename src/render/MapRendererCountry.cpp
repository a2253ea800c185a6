// The renderer and the map registry: which maps are drawn, and which map is
// the current country's, whose search data the search engine follows.
#include "mapdata/MapFile.h"
#include "render/MapRenderer.h"

#include "graphics/3d/LandmarkRenderer.h"

#include <mutex>

namespace korvel {
namespace {

// A state code that asks for the recent destinations' state.
constexpr uint16_t kRecentState = 65534;

// All four edges count as inside, so a point on the border shared by two grids lies in both and
// the first map asked wins.
bool containsPoint(const GridDescriptor& grid, MapPoint p) {
    return p.x >= grid.minX && p.x <= grid.maxX && p.y >= grid.minY && p.y <= grid.maxY;
}

}  // namespace

// Moves the renderer from one registry to another; null just detaches it. The listeners are taken
// off the old registry before its pointer is overwritten, as it could not be reached afterwards.
void MapRenderer::attachRegistry(MapRegistry* registry) {
    if (registry_) {
        registry_->removeListener(this);
        registry_->removeBaseMapListener(this);
    }
    registry_ = registry;
    refreshMapList();
    collectPoiCategories();
    if (registry_) registry_->addListener(this);
}

// Rebuilds the list of drawable maps from the registry. Without a registry, setMaps still runs,
// with an empty list and no base map, so that no map of the former registry stays in use.
void MapRenderer::refreshMapList() {
    std::vector<const MapFile*> maps;
    const MapFile* base = nullptr;
    if (registry_) {
        // A damaged map is listed by the registry but never drawn.
        for (int i = 0; i < registry_->count(); ++i)
            if (!registry_->entry(i)->hasFlags(MapFlags::Hidden)) maps.push_back(registry_->entry(i)->mapFile.get());
        if (MapEntry* entry = registry_->baseMap()) {
            registry_->addBaseMapListener(this, &MapRenderer::onBaseMapChanged);
            base = entry->mapFile.get();
        }
    }
    setMaps(std::move(maps), base);
}

// The context is the renderer that refreshMapList passed when it registered this function. A null
// entry means that there is no base map any more.
void MapRenderer::onBaseMapChanged(void* context, MapEntry* baseMap) {
    static_cast<MapRenderer*>(context)->baseMap_ = baseMap ? baseMap->mapFile.get() : nullptr;
}

void MapRenderer::onMapsReloaded() {
    refreshMapList();
    if (registry_) setActiveCountry(registry_->currentCountry, 1, false);
}

uint16_t MapRenderer::recentStateCode(uint16_t, const MapFile&) const {
    return kNoCountry;
}

// A given state passes through, except that kRecentState becomes kNoCountry. Only a missing state
// with an entry at hand reaches recentStateCode, so a null entry is never followed.
uint16_t MapRenderer::chooseState(const MapEntry* entry, uint16_t country, uint16_t state) const {
    if (!entry || state != kNoCountry) return state == kRecentState ? kNoCountry : state;
    return recentStateCode(country, *entry->mapFile);
}

// The country is stored before its map is looked up and the state before the flags are tested, so
// a false result does not mean that nothing changed.
bool MapRenderer::setActiveCountry(uint16_t country, uint16_t state, bool force) {
    if (!registry_) return false;
    // Asking again for the current pair does not reopen the search sections; force gets past this
    // shortcut.
    if (country == registry_->currentCountry && state == registry_->currentState && !force) return true;
    registry_->currentCountry = country;
    MapEntry* entry = registry_->findMapByCountry(country);
    if (!entry) return false;
    registry_->currentState = chooseState(entry, country, state);
    if (!entry->hasFlags(MapFlags::Compatible | MapFlags::Chosen | MapFlags::SearchReady) || !searchEngine_)
        return false;
    searchEngine_->openMapSections(*entry);
    viewDirty_ = true;
    return true;
}

// Picks the first usable map whose detail grid holds the view centre, or else the first usable
// one. With an unset centre the first usable map is taken at once.
bool MapRenderer::updateActiveCountry() {
    if (!registry_) return false;
    const bool unset = centre_.x == kUnsetCoordinate && centre_.y == kUnsetCoordinate;
    auto usable = [](const MapEntry& e) { return e.hasFlags(MapFlags::Compatible | MapFlags::Chosen); };
    MapEntry* found = nullptr;
    for (int i = 0; i < registry_->count() && !found; ++i) {
        MapEntry* e = registry_->entry(i);
        if (usable(*e) && (unset || containsPoint(e->mapFile->detailGrid(), centre_))) found = e;
    }
    // Only a map found under a real centre leaves the view where it is; in the other cases the
    // view is moved to the country's map below.
    const bool underCentre = found && !unset;
    for (int i = 0; i < registry_->count() && !found; ++i)
        if (usable(*registry_->entry(i))) found = registry_->entry(i);
    if (!found) return setActiveCountry(kNoCountry, kNoCountry, false);
    const bool result = setActiveCountry(normaliseCountryCode(found->mapFile->getFirstCountry()), kNoCountry, false);
    if (underCentre) return result;
    // The view goes to the country's map: the centre of its grid.
    MapEntry* country = registry_->findMapByCountry(registry_->currentCountry);
    if (!country) return result;
    const GridDescriptor& grid = country->mapFile->detailGrid();
    // The sum is formed in 64 bits because two valid coordinates can overflow 32: 2000000000 and
    // 2100000000 add up to 4100000000, while their middle, 2050000000, fits again.
    setCenter(static_cast<int32_t>((int64_t{grid.minX} + grid.maxX) / 2),
              static_cast<int32_t>((int64_t{grid.minY} + grid.maxY) / 2));
    return result;
}

void MapRenderer::load3DObjects() {
    {
        // The objects are replaced under the landmark lock, and the old set is destroyed before
        // the new one is built on the same view3D_.
        std::lock_guard lock(LandmarkRenderer::lock());
        objects3D_.reset();
        objects3D_ = std::make_unique<Map3DObjects>(&view3D_);
    }
    for (const MapFile* map : maps_) {
        if (!map || !map->isOpen()) continue;
        uint32_t length = 0;
        const uint32_t offset = map->findSection(Map3DObjects::kSectionId, &length);
        // An offset of 0 means that the map has no such section.
        if (offset != 0) objects3D_->loadSection(map->path(), offset);
    }
}

}  // namespace korvel
