/*
 * Keeps the set of open maps and decides which of them serves each country. Each candidate file
 * goes through openMap, which opens it, builds its section readers and sets its flags, and then
 * addScannedMap, which lists it, lets it replace an older release, drops it or sets it aside as
 * the base map. After that the country choice and the group release check rewrite registryFlags in
 * the listed map files, and the followers are told last. chooseMap edits the same flags later
 * without a new scan. The registry owns all entries, so the pointers it hands out last only as
 * long as the entry stays listed.
 */
#include "mapdata/MapRegistry.h"

#include "core/config/AppEnvironment.h"
#include "core/io/FolderOperations.h"
#include "core/text/TextFold.h"
#include "mapdata/AttributeAccessor.h"
#include "mapdata/LaneInfoList.h"
#include "mapdata/LaneSection.h"
#include "mapdata/MapFile.h"
#include "mapdata/NameTable.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "mapdata/TextRecordSection.h"

#include <algorithm>
#include <cstdio>

namespace korvel {

namespace {

// Needs an entry with a map file. A base map answers 0, which is what openMap and addScannedMap go
// by.
uint16_t firstCountry(const MapEntry& entry) {
    return entry.mapFile->getFirstCountry();
}

// Both ends count: 247 and 253 are members, 246 and 254 are not. The main map's code, 226, lies
// outside the range, so callers that want it test it separately.
bool isGroupMemberCode(uint16_t code) {
    return code >= kGroupFirstMember && code <= kGroupLastMember;
}

// The codes a map covers; a list starting with 0 (a base map) covers none.
const std::vector<uint16_t>& coveredCountries(const MapFile& map) {
    // Static, because the function returns a reference and the empty list must outlive the call.
    static const std::vector<uint16_t> none;
    const std::vector<uint16_t>& list = map.countries();
    return !list.empty() && list.front() == 0 ? none : list;
}

// False when either side covers nothing, so a base map or a map without countries never counts as
// a rival of another map.
bool shareCountry(const MapFile& a, const MapFile& b) {
    for (uint16_t c : coveredCountries(a)) {
        for (uint16_t d : coveredCountries(b)) {
            if (c == d) {
                return true;
            }
        }
    }
    return false;
}

// The release is no part of the identity: two releases of one map must compare equal here, or
// addScannedMap would list both instead of keeping the newer.
bool sameMap(const MapFile& a, const MapFile& b) {
    return a.packageCode() == b.packageCode() && foldedEquals(a.isoCode(), b.isoCode()) &&
           a.getFirstCountry() == b.getFirstCountry();
}

}  // namespace

bool mapHasCountry(uint16_t code, const MapFile& map) {
    const std::vector<uint16_t>& list = map.countries();
    return code == map.getFirstCountry() || std::find(list.begin(), list.end(), code) != list.end();
}

MapRegistry::MapRegistry(const AppEnvironment& environment) : environment_(environment) {}

MapRegistry::~MapRegistry() = default;

int MapRegistry::scanMaps() {
    {
        // The lock covers this block only. openMap below may call refuse, which takes the same
        // mutex, and a std::mutex must not be locked twice by one thread.
        std::lock_guard hold(refusedLock_);
        refused_.clear();
    }
    for (int i = 0; i < AppEnvironment::kSearchFolders; ++i) {
        const std::string& folder = environment_.searchFolder(i);
        if (folder.empty()) {
            // The first empty folder ends the scan, so folders set after a gap are not read.
            break;
        }
        FileSystemFolders listing;
        listing.listFolder(folder, "*.map");
        std::string name;
        while (listing.nextName(name)) {
            if (std::unique_ptr<MapEntry> entry = openMap(folder, name)) {
                // Scan order has consequences: of two copies with the same release the one added
                // first stays, and earlier entries win ties in the country choice.
                addScannedMap(std::move(entry));
            }
        }
    }
    chooseCountryMaps();
    checkGroupReleases();
    notifyListeners();
    return count();
}

// Splits at the last slash: "maps/a.map" gives folder "maps" and name "a.map", while plain "a.map"
// gives folder ".". The choice, the check and the notification run even when the file was refused,
// and earlier refusals stay recorded, unlike in scanMaps.
int MapRegistry::openMapFile(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view(".") : path.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (std::unique_ptr<MapEntry> entry = openMap(folder, name)) {
        addScannedMap(std::move(entry));
    }
    chooseCountryMaps();
    checkGroupReleases();
    notifyListeners();
    return count();
}

// After the country choice, so that followers see which maps serve.
void MapRegistry::notifyListeners() {
    // Works on a copy, so a listener may add or remove listeners from its callback without
    // upsetting the loop. One removed during the round is still called, so it must stay alive
    // until the round ends.
    const std::vector<MapSetListener*> listeners = listeners_;
    for (MapSetListener* listener : listeners) {
        listener->onMapsReloaded();
    }
}

// A newer release of a map already listed takes its place; an equal or
// older one is dropped. A base map is kept apart from the list.
void MapRegistry::addScannedMap(std::unique_ptr<MapEntry> entry) {
    const bool hidden = entry->hasFlags(MapFlags::Hidden);
    // The end of the list stands for "not listed yet". A hidden entry skips the search and is
    // appended, so a damaged file cannot push out a working copy of the same map.
    size_t position = entries_.size();
    for (size_t i = 0; i < entries_.size() && !hidden; ++i) {
        if (sameMap(*entries_[i]->mapFile, *entry->mapFile)) {
            position = i;
            break;
        }
    }
    // The index is the entry's place in the list. A listed replacement goes in exactly where the
    // old entry was erased: with three entries and a match at 1, the new one lands at 1 and the
    // entry at 2 keeps its index.
    entry->registryIndex = static_cast<uint16_t>(position);
    if (position < entries_.size()) {
        // Negated so that equal releases also end here; the rejected entry is destroyed on return.
        if (!(entries_[position]->mapFile->releaseText() < entry->mapFile->releaseText())) {
            return;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    }
    // A damaged base map stays in the list as a hidden entry and so does not displace a base map
    // that works.
    if (!hidden && firstCountry(*entry) == 0) {
        setBaseMap(std::move(entry));
        return;
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
}

// The assignment destroys the previous base map before the callbacks run, so a listener must
// replace its pointer without reading through the old one. The loop walks the live vector, so a
// callback must not add or remove base-map listeners.
void MapRegistry::setBaseMap(std::unique_ptr<MapEntry> entry) {
    baseMap_ = std::move(entry);
    for (const BaseMapListener& listener : baseMapListeners_) {
        listener.callback(listener.context, baseMap_.get());
    }
}

std::unique_ptr<MapEntry> MapRegistry::openMap(std::string_view folder, std::string_view name) {
    auto file = std::make_unique<MapFile>();
    if (!file->open(joinPath(folder, name))) {
        refuse(name, file->lastError(), file->unreadable());
        // A size mismatch is the one failure that still yields an entry; after any other the map
        // is only recorded as refused.
        if (!file->sizeDiffers()) return nullptr;
        // Listed so that the user sees the damaged map; its file stays
        // closed and it gets no readers.
        auto hidden = std::make_unique<MapEntry>(std::move(file));
        hidden->mapFile->registryFlags = MapFlags::Hidden | (firstCountry(*hidden) == 0 ? MapFlags::Chosen : 0);
        return hidden;
    }
    auto entry = std::make_unique<MapEntry>(std::move(file));
    // Taken from the entry because file was moved from and is empty from here on.
    MapFile& map = *entry->mapFile;
    if (std::string reason; !openReaders(*entry, reason)) {
        refuse(name, reason);
        return nullptr;
    }
    entry->readMapSettings();
    // Exactly 2.18 counts. A 2.17 or 2.19 map is still returned and listed, only without the
    // Compatible flag.
    const bool compatible = map.versionMajor() == 2 && map.versionMinor() == 18;
    const uint16_t first = firstCountry(*entry);
    // A plain assignment, so it replaces whatever flags the map had. A first code of 226 or 250
    // gives GroupMember, and 0 gives Chosen. A base map keeps that mark because chooseCountryMaps
    // walks only the listed entries.
    map.registryFlags = (compatible ? MapFlags::Compatible : 0) |
                        (first == kGroupMainCountry || isGroupMemberCode(first) ? MapFlags::GroupMember : 0) |
                        (first == 0 ? MapFlags::Chosen : 0);
    return entry;
}

// Creates the section readers; false when the map is not usable: a package
// that needs a routing graph lacks one, or the graph or the text records
// do not load.
void MapRegistry::refuse(std::string_view name, const std::string& reason, bool unreadable) {
    // The length is passed explicitly because a string_view need not end in a null character.
    std::fprintf(stderr, "maps: %.*s cannot be used: %s\n", int(name.size()), name.data(), reason.c_str());
    std::lock_guard hold(refusedLock_);
    refused_.push_back({std::string(name), reason, unreadable});
}

std::vector<std::string> MapRegistry::refusedMaps() const {
    // The result is built as copies under the lock, so the caller can use it while another refusal
    // is being recorded.
    std::lock_guard hold(refusedLock_);
    std::vector<std::string> maps;
    for (const RefusedMap& map : refused_) {
        maps.push_back(map.name + ": " + map.reason);
    }
    return maps;
}

std::vector<std::string> MapRegistry::refusedMapNames(bool unreadable) const {
    std::lock_guard hold(refusedLock_);
    std::vector<std::string> names;
    for (const RefusedMap& map : refused_) {
        if (map.unreadable == unreadable) {
            names.push_back(map.name);
        }
    }
    return names;
}

// Fills the entry with one reader per section found; the others stay unset. After a false answer
// the entry may be partly filled, and openMap discards it whole.
bool MapRegistry::openReaders(MapEntry& entry, std::string& reason) {
    MapFile& map = *entry.mapFile;
    File* file = map.file();
    const int fileId = map.fileId();
    // The answer for a map without a graph: false for a package that starts with the routing
    // prefix, true otherwise. Once a graph object exists its load result replaces this, so a graph
    // that fails to load makes any package unusable.
    bool usable = !map.packageCode().starts_with(kRoutingRequiredPackage);

    MapRoadGraph road;
    std::string error;
    const bool graphLoaded = openRoadGraph(map, road, error);
    if (road.graph) {
        entry.roadAttributes = std::move(road.codec.attributes);
        entry.attributeAccessor = std::move(road.codec.accessor);
        entry.routeGraph = std::move(road.graph);
        usable = graphLoaded;
    }
    if (!usable) {
        reason = road.graph ? "its road graph cannot be read" + (error.empty() ? "" : " (" + error + ")")
                            : "it holds no road graph";
    }
    uint32_t length = 0;
    uint32_t offset = 0;
    // Offset 0 means that the map has no such section. All lookups share offset and length, so
    // each pair must be used before the next lookup.
    if ((offset = map.findSection(LaneSection::kSectionId, &length)) != 0) {
        entry.laneSection = std::make_unique<LaneSection>(file, fileId, offset, length);
    }
    if ((offset = map.findSection(LaneInfoList::kSectionId, &length)) != 0) {
        entry.junctionLanes = LaneInfoList::build(file, fileId, offset, length);
    }
    if ((offset = map.findSection(NameTable::kSectionId, &length)) != 0) {
        entry.nameTable = std::make_unique<NameTable>(file, fileId, offset, length);
    }
    // Skipped once the map is unusable, which also keeps the reason already given from being
    // overwritten.
    if (usable && (offset = map.findSection(TextRecordSection::kSectionId, &length)) != 0) {
        entry.textRecords = std::make_unique<TextRecordSection>(SectionWindow{file, fileId, offset, length}, fileId);
        usable = entry.textRecords->load(false);
        if (!usable) reason = "its text records cannot be read";
    }
    if ((offset = map.findSection(CodeRecordSection::kSectionId, &length)) != 0) {
        entry.codeRecords = std::make_unique<CodeRecordSection>(file, fileId, offset, length);
    }
    map.readInfoXml();
    return usable;
}

// Base-map listeners hear of this only after the map is gone, so they must drop their pointer
// without following it. Map-set listeners are not called. Pointers obtained earlier from entry(),
// findMapByCountry or mapAt are dead afterwards.
void MapRegistry::closeAll() {
    entries_.clear();
    entries_.shrink_to_fit();
    baseMap_.reset();
    for (const BaseMapListener& listener : baseMapListeners_) {
        listener.callback(listener.context, nullptr);
    }
}

MapEntry* MapRegistry::findMapByCountry(uint16_t code) const {
    for (const auto& entry : entries_) {
        if (entry->servesCountries() && mapHasCountry(code, *entry->mapFile)) {
            return entry.get();
        }
    }
    return nullptr;
}

const MapFile* MapRegistry::mapAt(MapPoint position, int32_t radius) const {
    NearRoadHit best;
    bool found = false;
    const MapFile* holder = nullptr;
    for (const auto& entry : entries_) {
        if (!entry->servesCountries() || !entry->mapFile || !entry->mapFile->isOpen()) continue;
        const MapFile& map = *entry->mapFile;
        NearRoadHit hit;
        // The comparison is strict, so at equal distance the map earlier in registry order keeps
        // the place. Squared distances order the same way as distances, so no root is needed.
        if (map.queryElementsNear(position.x, position.y, radius, &hit, 1, 0) != 0 &&
            (!found || hit.squaredDistance < best.squaredDistance)) {
            best = hit;
            found = true;
        }
        // A place off every road (a favourite in a field) still lies in the
        // area its map covers.
        const GridDescriptor& area = map.detailGrid();
        // Positions on the edge count as inside. This is only the fallback: an element in reach in
        // a later map still beats an area match in an earlier one.
        if (holder == nullptr && position.x >= area.minX && position.x <= area.maxX && position.y >= area.minY &&
            position.y <= area.maxY) {
            holder = &map;
        }
    }
    return found ? best.map : holder;
}

std::string MapRegistry::countryAlpha3(uint16_t code) const {
    const MapEntry* entry = findMapByCountry(code);
    if (entry == nullptr || !entry->mapFile) {
        return {};
    }
    const std::string& iso = entry->mapFile->isoCode();
    return iso.size() == 3 && code < 254 ? iso : "???";
}

// Differs from count(), which includes the damaged maps listed as hidden.
int MapRegistry::countAvailableMaps() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const auto& entry) { return !entry->hasFlags(MapFlags::Hidden); }));
}

void MapRegistry::collectCountries(std::vector<CountryMapRecord>& list) const {
    for (const auto& entry : entries_) {
        if (!entry->servesCountries()) {
            continue;
        }
        const MapFile& map = *entry->mapFile;
        // Adds one record per code, so a map with three countries adds three. Records go behind
        // what the list already holds.
        for (uint16_t code : map.countries()) {
            list.push_back(CountryMapRecord{code, map.registryFlags, map.path(), map.releaseText()});
        }
    }
}

void MapRegistry::collectIdLists(PoiCategoryTable& table) const {
    for (const auto& entry : entries_) {
        if (!entry->hasFlags(MapFlags::Hidden)) entry->mapFile->collectIdList(table);
    }
}

// Among maps of equal priority that share a country, the one earlier in
// registry order serves it: each later rival loses one priority step.
void MapRegistry::chooseCountryMaps() {
    // Say maps A and B, in that order, both cover country 5. On A's turn both stand at 0, so B
    // drops to -1 and A is marked. On B's turn its mark is cleared, A's 0 beats -1, and A is
    // marked again, leaving B without the mark.
    std::vector<int> priority(entries_.size(), 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        MapFile& mapI = *entries_[i]->mapFile;
        mapI.registryFlags &= ~MapFlags::Chosen;
        if (!entries_[i]->takesPart()) {
            continue;
        }
        size_t best = i;
        bool conflict = false;
        for (size_t j = 0; j < entries_.size(); ++j) {
            if (!entries_[j]->takesPart()) {
                continue;
            }
            MapFile& mapJ = *entries_[j]->mapFile;
            for (uint16_t c : coveredCountries(mapI)) {
                for (uint16_t d : coveredCountries(mapJ)) {
                    // The file name test skips the map itself, which would otherwise be its own
                    // rival, and also copies under the same name.
                    if (c != d || mapI.getFileName() == mapJ.getFileName()) {
                        continue;
                    }
                    conflict = true;
                    if (priority[j] > priority[best]) {
                        best = j;
                    } else if (priority[j] == priority[best]) {
                        --priority[j];
                    }
                }
            }
        }
        entries_[conflict ? best : i]->mapFile->registryFlags |= MapFlags::Chosen;
    }
}

// Members of the country group must carry the release of its main map. All
// members are marked first, so that the main map's verdict holds whatever
// the registry order.
void MapRegistry::checkGroupReleases() {
    for (const auto& entry : entries_) {
        if (entry->hasFlags(MapFlags::GroupMember)) {
            entry->mapFile->registryFlags |= MapFlags::GroupReleaseMatch;
        }
    }
    // Without a usable 226 map in the list this loop changes nothing and the members keep the mark
    // given above.
    for (const auto& main : entries_) {
        if (!main->hasFlags(MapFlags::GroupMember) || firstCountry(*main) != kGroupMainCountry) {
            continue;
        }
        for (const auto& member : entries_) {
            if (!isGroupMemberCode(firstCountry(*member))) {
                continue;
            }
            MapFile& map = *member->mapFile;
            if (map.releaseText() == main->mapFile->releaseText()) {
                map.registryFlags |= MapFlags::GroupReleaseMatch;
                continue;
            }
            map.registryFlags &= ~MapFlags::GroupReleaseMatch;
            // Lists the group once, however many members differ and however often the check runs.
            if (std::find(mismatchedGroups_.begin(), mismatchedGroups_.end(), kGroupMainCountry) ==
                mismatchedGroups_.end()) {
                mismatchedGroups_.push_back(kGroupMainCountry);
            }
        }
    }
}

bool MapRegistry::chooseMap(MapSearchAttachment* search, MapFile* map) {
    if (map == nullptr || map->countries().empty()) {
        return false;
    }
    // The entry that owns the given map. It stays null for a map that is not listed or takes no
    // part, and the answer is then false.
    MapEntry* given = nullptr;
    MapFile* holder = nullptr;
    for (const auto& entry : entries_) {
        if (!entry->takesPart()) {
            continue;
        }
        MapFile& other = *entry->mapFile;
        if (&other == map) {
            if (given == nullptr) {
                given = entry.get();
            }
            continue;
        }
        if (!(other.registryFlags & MapFlags::Chosen) || !shareCountry(other, *map)) {
            continue;
        }
        if (holder == nullptr) {
            holder = &other;
        } else {
            other.registryFlags &= ~MapFlags::Chosen;
        }
    }
    if (given == nullptr) {
        return false;
    }
    if (holder != nullptr) {
        holder->registryFlags &= ~MapFlags::Chosen;
    }
    map->registryFlags |= MapFlags::Chosen;
    if (search != nullptr && mapHasCountry(currentCountry, *map)) {
        search->openMapSections(*given);
    }
    // Countries that lost their map to this choice get one back.
    for (const auto& entry : entries_) {
        MapFile& candidate = *entry->mapFile;
        if (candidate.registryFlags & MapFlags::Chosen) {
            continue;
        }
        // Say X covers 1 and 2 and was chosen, Y covers 1 and is chosen now, and Z covers 2. X
        // lost its mark and stays without it, since Y covers country 1; Z shares nothing with Y,
        // so it is marked and country 2 is served again.
        const bool covered = std::any_of(entries_.begin(), entries_.end(), [&](const auto& other) {
            return other.get() != entry.get() && (other->mapFile->registryFlags & MapFlags::Chosen) &&
                   shareCountry(*other->mapFile, candidate);
        });
        if (!covered) {
            // Counts at once as cover for the candidates still to come, so of two unmarked maps
            // for one country the earlier gets it.
            candidate.registryFlags |= MapFlags::Chosen;
            if (search != nullptr) {
                search->openMapSections(*given);
            }
        }
    }
    return true;
}

// The pointer is not owned: a listener must be removed before it is destroyed. Adding it twice has
// no effect, so it is called once per round.
void MapRegistry::addListener(MapSetListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void MapRegistry::removeListener(MapSetListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void MapRegistry::removeBaseMapListener(void* context) {
    std::erase_if(baseMapListeners_, [context](const BaseMapListener& l) { return l.context == context; });
}

void MapRegistry::addBaseMapListener(void* context, BaseMapCallback callback) {
    // For a known context the first callback stays and the new one is ignored. A new listener is
    // not called with the base map already in place; it has to ask baseMap() for that.
    const bool known = std::any_of(baseMapListeners_.begin(), baseMapListeners_.end(),
                                   [context](const BaseMapListener& l) { return l.context == context; });
    if (!known) {
        baseMapListeners_.push_back(BaseMapListener{context, callback});
    }
}

}  // namespace korvel
