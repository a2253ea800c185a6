// The one list of open maps: scans the application's map folders, opens and
// checks each map, keeps the newest release of duplicated maps, chooses one
// map per country, keeps the base map apart and tells its followers when the
// map set changes. Built and rebuilt only while no other thread reads maps.
#pragma once

#include "geometry/MapPoint.h"
#include "mapdata/MapEntry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class AppEnvironment;
class MapFile;
struct PoiCategoryTable;

// Country codes of the one country group: its main map and its members.
inline constexpr uint16_t kGroupMainCountry = 226;
inline constexpr uint16_t kGroupFirstMember = 247;
inline constexpr uint16_t kGroupLastMember = 253;
inline constexpr uint16_t kNoCountry = 65535;
// Maps of this package are unusable without a routing graph.
inline constexpr std::string_view kRoutingRequiredPackage = "ZQ-EUR-PRT-";

// Told after every scan.
class MapSetListener {
public:
    virtual ~MapSetListener() = default;
    virtual void onMapsReloaded() = 0;
};

// The search engine that follows the chosen map of the current country.
class MapSearchAttachment {
public:
    virtual ~MapSearchAttachment() = default;
    virtual void openMapSections(MapEntry& entry) = 0;
};

// One country served by a chosen map (collectCountries).
struct CountryMapRecord {
    uint32_t country = 0;
    uint32_t registryFlags = 0;
    std::string path;
    std::string releaseText;
};

using BaseMapCallback = void (*)(void* context, MapEntry* baseMap);

// True when the code is the map's first code (65535 for a map without
// countries) or occurs in its country list.
bool mapHasCountry(uint16_t code, const MapFile& map);

class MapRegistry {
public:
    // The map folders come from the environment's search folders.
    explicit MapRegistry(const AppEnvironment& environment);
    ~MapRegistry();
    MapRegistry(const MapRegistry&) = delete;
    MapRegistry& operator=(const MapRegistry&) = delete;

    // Rebuilds the registry from the map folders; answers the entry count.
    int scanMaps();
    // Adds the one map file at `path` (as a scan would list it) and tells
    // the followers; answers the entry count.
    int openMapFile(std::string_view path);
    // Opens "folder/name" and builds its entry; null when it is unusable.
    std::unique_ptr<MapEntry> openMap(std::string_view folder, std::string_view name);
    // Deletes every entry and the base map, then tells the base-map listeners.
    void closeAll();

    // The first map in registry order that serves the country.
    MapEntry* findMapByCountry(uint16_t code) const;
    // The map a place belongs to: of the maps that serve countries, the one
    // with an element nearest the place within `radius` world units, else
    // the first whose area holds it; null when none does.
    const MapFile* mapAt(MapPoint position, int32_t radius) const;
    // The three-letter code of the country as its first map names it: ""
    // without such a map, "???" for ids 254 and above or an odd code.
    std::string countryAlpha3(uint16_t code) const;
    int countAvailableMaps() const;
    void collectCountries(std::vector<CountryMapRecord>& list) const;
    // Makes the map the chosen map of its countries; the search attachment,
    // when given, follows it when it covers the current country.
    bool chooseMap(MapSearchAttachment* search, MapFile* map);

    // Marks the point-of-interest categories of every listed map.
    void collectIdLists(PoiCategoryTable& table) const;

    void addListener(MapSetListener* listener);
    void removeListener(MapSetListener* listener);
    // At most one callback per context.
    void addBaseMapListener(void* context, BaseMapCallback callback);
    // Forgets the context's callback (a follower that goes away before the
    // registry).
    void removeBaseMapListener(void* context);

    int count() const { return static_cast<int>(entries_.size()); }
    MapEntry* entry(int i) const { return entries_[static_cast<size_t>(i)].get(); }
    MapEntry* baseMap() const { return baseMap_.get(); }
    const std::vector<uint16_t>& mismatchedGroups() const { return mismatchedGroups_; }
    // The maps of the folders that the last scan could not use, each as
    // "NAME: REASON" (a damaged file, a graph that does not load), so that
    // a route that finds no road can say why.
    std::vector<std::string> refusedMaps() const;
    // The names alone, of the maps that could not be read at all
    // (`unreadable`) or of the others, which are damaged: for the screens
    // that say which maps cannot be used and why.
    std::vector<std::string> refusedMapNames(bool unreadable) const;

    uint16_t currentCountry = kNoCountry;
    uint16_t currentState = kNoCountry;

private:
    struct BaseMapListener {
        void* context;
        BaseMapCallback callback;
    };

    void addScannedMap(std::unique_ptr<MapEntry> entry);
    void notifyListeners();
    void setBaseMap(std::unique_ptr<MapEntry> entry);
    void chooseCountryMaps();
    void checkGroupReleases();
    // False with the reason when the map is not usable.
    bool openReaders(MapEntry& entry, std::string& reason);
    void refuse(std::string_view name, const std::string& reason, bool unreadable = false);

    const AppEnvironment& environment_;
    std::unique_ptr<MapEntry> baseMap_;
    std::vector<BaseMapListener> baseMapListeners_;
    std::vector<MapSetListener*> listeners_;
    std::vector<std::unique_ptr<MapEntry>> entries_;
    std::vector<uint16_t> mismatchedGroups_;
    mutable std::mutex refusedLock_;
    struct RefusedMap {
        std::string name;
        std::string reason;
        bool unreadable = false;
    };
    std::vector<RefusedMap> refused_;
};

}  // namespace korvel
