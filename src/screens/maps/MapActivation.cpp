/*
 * Chooses a map in the registry, remembers the choice in the settings and moves the map screen to
 * the map's centre. activateMap runs the whole sequence between a pair of suspendUpdates calls:
 * the registry first, then settings and screen, then a pass that tidies the stored choices.
 * selectActiveMap reads the same settings back and repeats the registry's part without moving the
 * screen. A map without a country key or package code can be chosen but is not remembered.
 */
#include "screens/maps/MapActivation.h"

#include "core/text/TextFold.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "storage/SettingsStore.h"

#include <string>
#include <vector>

namespace korvel {
namespace {

constexpr int32_t kUnset = 0x7FFFFFFF;

bool chosen(const MapFile& map) {
    return (map.registryFlags & MapFlags::Chosen) != 0;
}

// The map's view becomes the one the map screen saves and starts with.
void storeView(MapPoint centre) {
    setSetting("WorldX", std::to_string(centre.x));
    setSetting("WorldY", std::to_string(centre.y));
    setSetting("ScaleFactor", std::to_string(int(kMapDefaultScale)));
}

void pointScreenAt(MapActivationHost& host, MapFile& map) {
    const MapPoint centre = mapCentre(map);
    // A map without a valid grid leaves the stored view, the active country and the screen's
    // position as they were.
    if (centre.x == kUnset || centre.y == kUnset) return;
    storeView(centre);
    host.setActiveCountry(map.getFirstCountry());
    host.setMapView(centre.x, centre.y, kMapDefaultScale);
}

// A choice is kept only for a country that another map could serve; the
// only map of a country needs none.
void cleanUpChoices(MapRegistry& registry) {
    // One slot for each value of a 16-bit country number. Two passes are needed, since a map late
    // in the list can contest the choice of an earlier one.
    std::vector<bool> contested(65536, false);
    for (int i = 0; i < registry.count(); ++i) {
        const MapFile& map = *registry.entry(i)->mapFile;
        if (!(mapUsable(map) && chosen(map))) contested[map.getFirstCountry()] = true;
    }
    for (int i = 0; i < registry.count(); ++i) {
        MapFile& map = *registry.entry(i)->mapFile;
        const std::string& key = map.countryCodeText();
        if (!mapUsable(map) || !chosen(map) || key.empty() || map.packageCode().empty()) continue;
        if (contested[map.getFirstCountry()]) {
            setSetting(key, map.packageCode());
        } else {
            removeSetting(key);
        }
    }
}

}  // namespace

MapPoint mapCentre(const MapFile& map) {
    const GridDescriptor& grid = map.overviewGrid();
    if (!grid.isValid()) return MapPoint{kUnset, kUnset};
    // Halving before adding keeps the sum of two large coordinates within 32 bits, at the cost of
    // some rounding: 3 and 5 give 1 + 2 = 3.
    return MapPoint{grid.minX / 2 + grid.maxX / 2, grid.minY / 2 + grid.maxY / 2};
}

bool mapUsable(const MapFile& map) {
    return (map.registryFlags & MapFlags::Compatible) != 0 && (map.registryFlags & MapFlags::Hidden) == 0;
}

bool activateMap(MapActivationHost& host, MapFile& map, bool show) {
    MapRegistry* registry = host.registry();
    if (registry == nullptr) return false;
    host.suspendUpdates(true);
    const bool done = registry->chooseMap(host.searchAttachment(), &map);
    if (done) {
        const std::string& key = map.countryCodeText();
        if (!key.empty() && !map.packageCode().empty()) {
            setSetting(key, map.packageCode());
            setSetting("MapISOCode", map.isoCode());
            host.setActiveCountry(map.getFirstCountry());
            host.requestMapRedraw();
        }
        if (host.mapScreenExists()) {
            host.forgetCentrePick();
            pointScreenAt(host, map);
        }
        host.rebuildMapAdjacency();
        // Has to follow the registry's choice, whose flags it reads; for a country's only map it
        // can remove the key stored above.
        cleanUpChoices(*registry);
    }
    host.suspendUpdates(false);
    // Shown only after updates have resumed, and only if the registry accepted the choice.
    if (done && show) showMapOnScreen(host, map);
    return done;
}

void showMapOnScreen(MapActivationHost& host, MapFile& map) {
    if (map.registryFlags & MapFlags::Hidden) return;
    // The view is set first, so the map screen already has its new position when the dialogs
    // close.
    pointScreenAt(host, map);
    host.returnToMap();
    host.requestMapRedraw();
}

void selectActiveMap(MapActivationHost& host) {
    MapRegistry* registry = host.registry();
    if (registry == nullptr || registry->count() == 0) return;
    const std::string iso = getSettingString("MapISOCode");
    for (int i = 0; i < registry->count(); ++i) {
        MapFile& map = *registry->entry(i)->mapFile;
        const std::string& key = map.countryCodeText();
        // Also keeps an empty stored choice from matching an empty package code.
        if (key.empty() || map.packageCode().empty()) continue;
        // Only the map whose product the country's choice names is chosen:
        // two releases of one country share the key and the ISO code.
        const std::string& remembered = getSettingString(key);
        if (remembered == map.packageCode() && foldedCompare(iso, map.isoCode()) == 0) {
            registry->chooseMap(host.searchAttachment(), &map);
        }
    }
    host.rebuildMapAdjacency();
}

}  // namespace korvel
