/*
 * Answers search requests against one attached map and streams the hits as records into sink_.
 * Attaching binds a reader to each section of the map and checks the headers; setting the query
 * text then turns each word into a range of matching word records, and runQuery picks the runner
 * by kind_. The runners share those ranges, so the order matters: attach clears the words, and the
 * kind decides which index a range belongs to, so it has to be set before the text. Place searches
 * may reach into the engines of other maps, while one PlaceRun collects what has been delivered.
 */
#include "search/MapSearchEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"

namespace korvel {
namespace {

// Bit 31 tells a posting from the area list stored before it in a dictionary record, and is
// stripped before use: 0x80000123 is a posting for reference 0x123.
constexpr uint32_t kPostingFlag = 0x80000000u;
// In a two-letter list the value 1 in place of a reference ends the list, and in an index covering
// several countries the value 2 announces a new country byte.
constexpr uint32_t kListEnd = 1;
constexpr uint32_t kCountrySwitch = 2;
constexpr size_t kKeyBytes = 2;
constexpr uint32_t kDictionaryHeader = 12;

bool isCompositeCountry(uint16_t code) {
    return code == kGroupMainCountry || (code >= kGroupFirstMember && code <= kGroupLastMember);
}

// True when `path` lies inside `root` (both canonical).
bool isInside(const std::filesystem::path& path, const std::filesystem::path& root) {
    // Comparing component by component keeps "/maps2" out of "/maps", which a plain string prefix
    // would let in. A path equal to the root counts as inside.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return true;
}

}  // namespace

MapSearchEngine::MapSearchEngine(MapRegistry* registry, const std::atomic<bool>* abortFlag)
    : registry_(registry), abortFlag_(abortFlag) {}

MapSearchEngine::~MapSearchEngine() {
    releasePages();
}

// Forgets the request but leaves the map attached. With sink_ null the runners refuse to start
// until a new sink is set.
void MapSearchEngine::reset() {
    kind_ = kSearchNone;
    sink_ = nullptr;
    areaScope_ = kScopeNone;
    requestX_ = requestY_ = kUnsetPoint;
    streetFirst_ = streetLast_ = 0;
    groupFilter_ = categoryFilter_ = kAnyPoi;
    favouritesGroup_ = favouritesCategory_ = false;
    favouriteCategory_ = 0;
    favouriteGroups_.clear();
    postalEntry_ = streetElement_ = 0;
    folder_.clear();
    subFolders_.clear();
    folderRoots_.clear();
    words_.clear();
    queryText_.clear();
}

void MapSearchEngine::releasePages() {
    dictionary_.detachSection();
    references_.detachSection();
    townIndex_.detachSection();
    twoLetter_.detachSection();
    areas_.detach();
    states_ = MapStateList();
    postalTrie_.detach();
    postalTriePresent_ = false;
    queryText_.clear();
}

// Offset 0 means the map has no such section. The reader is then detached, so that present()
// answers false and callers can treat the section as optional.
void MapSearchEngine::attachReader(SectionReader& reader, uint32_t id) {
    uint32_t length = 0;
    const uint32_t offset = map_->findSection(id, &length);
    if (offset == 0)
        reader.detachSection();
    else
        reader.attach(map_->file(), map_->fileId(), offset, length);
}

// Succeeds only with a dictionary, element references, areas and sound headers. The town index,
// two-letter index, postal codes and states are optional. Words are cleared because their ranges
// index the previous map's dictionary.
bool MapSearchEngine::attach(MapEntry& entry) {
    releasePages();
    entry_ = &entry;
    map_ = entry.mapFile.get();
    error_.clear();
    words_.clear();
    dict_ = Dictionary{};
    if (map_ == nullptr || !map_->isOpen()) return false;
    attachReader(dictionary_, kDictionarySectionId);
    if (!dictionary_.present()) return false;
    attachReader(references_, kElementReferenceSectionId);
    attachReader(townIndex_, kTownWordIndexSectionId);
    attachReader(twoLetter_, kTwoLetterIndexSectionId);
    uint32_t length = 0;
    if (const uint32_t offset = map_->findSection(AreaTable::kSectionId, &length); offset != 0)
        areas_.attach(map_->file(), map_->fileId(), offset, length);
    if (const uint32_t offset = map_->findSection(kPostalTrieSectionId, &length); offset != 0) {
        postalTriePresent_ = postalTrie_.openOnFile(map_->file(), map_->fileId(), offset);
        postalLength_ = length;
        // Unreadable postal codes leave a message but do not make attach fail; postalTriePresent_
        // stays false and the other searches remain usable.
        if (!postalTriePresent_ && error_.empty()) error_ = "damaged postal codes: " + postalTrie_.lastError();
    }
    if (const uint32_t offset = map_->findSection(MapStateList::kSectionId, &length); offset != 0)
        if (!states_.load(map_->file(), map_->fileId(), offset, length)) error_ = states_.lastError();
    words_.setDelimiters(entry.wordDelimiters.empty() ? kDefaultWordDelimiters : entry.wordDelimiters);
    ignorable_ = entry.ignoreCharacters;
    poiCategories_ = PoiCategoryTable();
    map_->collectIdList(poiCategories_);
    const bool sound = readHeaders();
    return sound && references_.present() && areas_.present();
}

// Reads run on from where the readers stand, so this has to follow attach directly, before
// anything else moves them.
bool MapSearchEngine::readHeaders() {
    bool ok = dictionary_.u32(dict_.words) && dictionary_.u32(dict_.tokens) && dictionary_.u32(dict_.longestName);
    // The word table follows the 12-byte header and one 4-byte number per word and token. It holds
    // words + 1 offsets, because a record ends where the next one starts. With 1000 words and 200
    // tokens it begins at 12 + 4 * 1200 = 4812 and needs 4004 bytes. The sums are done in 64 bits
    // so that huge counts cannot wrap round and pass the check.
    const uint64_t tableAt = kDictionaryHeader + 4 * (uint64_t{dict_.words} + dict_.tokens);
    if (ok && tableAt + 4 * (uint64_t{dict_.words} + 1) > dictionary_.length()) {
        dictionary_.fail("the word table does not fit");
        ok = false;
    }
    dict_.recordTableAt = static_cast<uint32_t>(tableAt);
    // This number is the index of the last word, not a count, which is why lookupWordIn takes it
    // as it is but subtracts one from dict_.words.
    if (townIndex_.present()) ok = townIndex_.u32(townIndexLast_) && ok;
    if (twoLetter_.present()) {
        uint8_t flags = 0;
        ok = twoLetter_.u32(twoLetterCount_) && twoLetter_.u8(flags) && ok;
        twoLetterMulti_ = (flags & 1) != 0;
        uint8_t ranges = 0;
        if (!twoLetterMulti_ && twoLetter_.u8(ranges)) {
            // Steps over the country ranges, each a code byte and two varints, only to find where
            // they end; countryAreaRange reads them again when needed. Reusing flags as scratch is
            // fine here, as its bit has already been taken.
            for (uint32_t k = 0, v = 0; k < 3u * ranges; ++k)
                if (!(k % 3 == 0 ? twoLetter_.u8(flags) : twoLetter_.varint(v))) break;
        }
        // The entry table starts at the next multiple of four: a position of 14 gives 17 & ~3 =
        // 16.
        twoLetterTableAt_ = (twoLetter_.tell() + 3) & ~3u;
        if (uint64_t{twoLetterTableAt_} + 4 * uint64_t{twoLetterCount_} > twoLetter_.length())
            twoLetter_.fail("the entry table does not fit");
    }
    return !damaged(dictionary_) && !damaged(townIndex_) && !damaged(twoLetter_) && ok &&
           (!areas_.present() || areas_.lastError().empty());
}

// Turns a reader's sticky failure into error_, keeping the first message. Runners stop quietly
// when a read fails, so this call is what separates damage from an ordinary end of data.
bool MapSearchEngine::damaged(const SectionReader& reader) {
    if (!reader.failed()) return false;
    if (error_.empty()) error_ = "damaged search data: " + reader.lastError();
    return true;
}

bool MapSearchEngine::useTownIndex() const {
    return kind_ == kSearchTowns && townIndex_.present();
}

// --- Words ---

void MapSearchEngine::setQueryText(std::string_view text) {
    // Only changed words are looked up again, so typing on costs little, but a change of index
    // needs words_.clear() first. With an area selected no ranges are looked up at all.
    queryText_ = text;
    words_.setText(text);
    for (uint32_t k = 0; k < words_.count() && !aborted(); ++k) {
        SearchWords::Slot& slot = words_.slot(k);
        if (!slot.changed || areaScope_ >= 0) continue;
        lookupWord(slot);
    }
}

// Yields the word of a record and, through start and end, the bytes that follow it up to the next
// record. Bad extents mark the reader as failed, which damaged() reports later.
bool MapSearchEngine::readWordRecord(bool townIndex, uint32_t index, std::string& word, uint32_t* start,
                                     uint32_t* end) {
    SectionReader& reader = townIndex ? townIndex_ : dictionary_;
    const uint32_t tableAt = townIndex ? 4 : dict_.recordTableAt;
    uint32_t from = 0, to = 0;
    // Two neighbouring table entries give the extent: for town word 5 they lie at 4 + 20 = 24 and
    // at 28.
    if (!reader.u32At(tableAt + 4 * index, from) || !reader.u32(to)) return false;
    if (from >= to || to > reader.length()) {
        reader.fail("word record " + std::to_string(index) + " has a bad extent");
        return false;
    }
    if (!reader.at(from) || !reader.text(word, kLongestWord)) return false;
    if (reader.tell() > to) {
        reader.fail("word record " + std::to_string(index) + " overruns its end");
        return false;
    }
    if (start != nullptr) *start = reader.tell();
    if (end != nullptr) *end = to;
    return true;
}

// Finds the run of words that begin with the typed text, relying on the table being sorted so that
// they stand together. One binary search hits some match, two more widen it to both ends. For
// "ber" in bad, berg, berlin, bern, bonn the first probe hits index 2, and the others settle on 1
// and 3, so count is 3. A count of 0 means no match or a failed read; first and last say nothing
// then.
bool MapSearchEngine::lookupWordIn(bool town, SearchWords::Slot& slot) {
    slot.count = slot.first = slot.last = 0;
    const int64_t upper = town ? int64_t{townIndexLast_} : int64_t{dict_.words} - 1;
    // An empty dictionary gives upper = -1. The cap on the town index keeps index + 1 and the
    // loops up to slot.last within 32 bits.
    if (!dictionary_.present() || upper < 0 || (town && upper >= int64_t{UINT32_MAX} - 1)) return false;
    std::string word;
    // The return value reports only whether the record could be read; the comparison result comes
    // back in k. A failed read abandons the lookup with count still 0.
    auto compare = [&](int64_t index, int& k) {
        if (!readWordRecord(town, static_cast<uint32_t>(index), word, nullptr, nullptr)) return false;
        k = SearchWords::comparePrefix(slot.text, word, ignorable_);
        return true;
    };
    int64_t lo = 0, hi = upper, mid = -1;
    int k = 0;
    while (lo <= hi) {
        const int64_t m = (lo + hi) / 2;
        if (!compare(m, k)) return false;
        if (k == 0) {
            mid = m;
            break;
        }
        (k < 0 ? hi : lo) = k < 0 ? m - 1 : m + 1;
    }
    if (mid < 0) return false;
    // The lowest index in [lo, mid] and the highest in [mid, hi] that still
    // begin with the word.
    int64_t first = mid, a = lo, b = mid - 1;
    while (a <= b) {
        const int64_t m = (a + b) / 2;
        if (!compare(m, k)) return false;
        if (k == 0) {
            first = m;
            b = m - 1;
        } else {
            a = m + 1;
        }
    }
    int64_t last = mid;
    a = mid + 1;
    b = hi;
    while (a <= b) {
        const int64_t m = (a + b) / 2;
        if (!compare(m, k)) return false;
        if (k == 0) {
            last = m;
            a = m + 1;
        } else {
            b = m - 1;
        }
    }
    slot.first = static_cast<uint32_t>(first);
    slot.last = static_cast<uint32_t>(last);
    slot.count = slot.last - slot.first + 1;
    return true;
}

// True means the candidate does NOT fit the typed words, so callers skip it on true.
bool MapSearchEngine::matchWords(std::string_view candidate) {
    return words_.rejects(candidate, ignorable_) != 0;
}

// --- Areas ---

bool MapSearchEngine::areaName(uint32_t n, std::string& out) {
    out.clear();
    AreaRecord area;
    uint32_t main = 0;
    if (map_ == nullptr || !areas_.read(n, area) || map_->readNameRecord(area.nameId, out, main) < 0) {
        out.clear();
        return false;
    }
    return true;
}

// Builds "Name (Parent, Grandparent)" with at most two levels above the area. A parent that cannot
// be read ends the chain early and still counts as success.
bool MapSearchEngine::describeArea(uint32_t n, std::string& out) {
    AreaRecord area;
    uint32_t main = 0;
    if (!areaName(n, out) || !areas_.read(n, area)) return false;
    std::string name;
    const char* separator = " (";
    for (int level = 0; level < 2 && area.parent != AreaTable::kNoParent; ++level) {
        if (!areas_.read(area.parent, area) || map_->readNameRecord(area.nameId, name, main) < 0 || name.empty()) break;
        out += separator;
        out += name;
        separator = ", ";
    }
    // The separator turns into a comma only after a parent was written, so it also tells whether a
    // bracket is open.
    if (separator[0] == ',') out += ')';
    return true;
}

// Returns true only for a single area whose data range could be read. The whole map is selected as
// well, yet answers false, so callers have to look at areaScope_ to tell it from a failure.
bool MapSearchEngine::selectArea(int32_t n) {
    if (n == kScopeWholeMap) {
        areaScope_ = kScopeWholeMap;
        return false;
    }
    areaScope_ = kScopeNone;
    if (n <= 0 || !areas_.dataRange(static_cast<uint32_t>(n), scopeStart_, scopeEnd_, scopeOwner_)) return false;
    areaScope_ = n;
    return true;
}

uint32_t MapSearchEngine::distanceMetres(int32_t x, int32_t y, int32_t refX, int32_t refY) {
    // Coordinates have 600000 units per degree, so a minute of latitude is 10000 units or 1852 m,
    // hence 0.1852 m per unit. East-west distance shrinks with the cosine of the latitude, taken
    // in steps of 32768 units and scaled by 1024. At 60 degrees (36000000) the step is 1098 and
    // the factor 513, so an x difference of 10000 becomes 5009 units, or 928 m.
    const uint32_t step = static_cast<uint32_t>(std::abs(int64_t{refY})) >> 15;
    const double degrees = step * 32768.0 / 600000.0;
    int32_t factor = static_cast<int32_t>(std::lround(1024 * std::cos(degrees * M_PI / 180)));
    // Near the poles the cosine rounds to 0, which would make all longitudes coincide.
    if (factor == 0) factor = 1;
    const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(x - refX) * static_cast<uint32_t>(factor)) >> 10;
    const int64_t dy = int64_t{y} - refY;
    const uint64_t squares = static_cast<uint64_t>(int64_t{dx} * dx + dy * dy);
    const auto d = static_cast<uint32_t>(std::sqrt(static_cast<double>(squares)));
    return static_cast<uint32_t>(static_cast<float>(d) * 0.1852f + 0.5f);
}

// --- Requests ---

void MapSearchEngine::setFolderRequest(std::string folder, std::vector<std::string> subFolders,
                                       std::vector<std::string> roots) {
    folder_ = std::move(folder);
    subFolders_ = std::move(subFolders);
    folderRoots_ = std::move(roots);
}

bool MapSearchEngine::runQuery() {
    switch (kind_) {
        case kSearchTowns:
        case kSearchPlacesInDictionary:
            return searchPlaces();
        case kSearchStreets:
            return searchTownStreets();
        case kSearchPoiGroupsNear:
        case kSearchPoiCategoriesNear:
        case kSearchPoisNear:
            return searchNearPoint();
        case kSearchAreaPois:
            return searchAreaPois();
        case kSearchAreaPoiCategories:
        case kSearchAreaPoiGroups:
            return searchAreaContents();
        case kSearchPostalCodes:
            return searchPostalCodes();
        case kSearchPostalStreets:
            return searchPostalStreets();
        case kSearchCrossings:
            return searchCrossings();
        case kSearchFavourites:
            return searchFavouritesOfCategory();
        case kSearchFavouriteCategories:
            return searchFavouriteCategories();
        case kSearchFolder:
            return searchFolder();
        case kSearchStates:
            return searchStates();
        case kSearchProviders:
        case kSearchOnline:
            return searchOnline();
        default:
            // Unknown kinds, and kinds whose runners this engine lacks.
            return false;
    }
}

bool MapSearchEngine::searchOnline() {
    if (providers_ == nullptr || sink_ == nullptr) return false;
    if (kind_ == kSearchProviders) return providers_->listProviders(*sink_, abortFlag_);
    return providers_->query(queryText_, requestX_, requestY_, *sink_, abortFlag_);
}

// Lists the requested folder and its subfolders, but only where their canonical paths lie inside
// an allowed root. Links and ".." are therefore judged by where they lead. Without a usable root
// nothing is listed.
bool MapSearchEngine::searchFolder() {
    namespace fs = std::filesystem;
    if (sink_ == nullptr || folder_.empty()) return false;
    std::vector<fs::path> roots;
    std::error_code ec;
    std::vector<std::string> allowed = folderRoots_;
    if (const char* root = std::getenv("KORVEL_ROOT")) allowed.emplace_back(root);
    for (const std::string& r : allowed)
        if (fs::path c = fs::canonical(r, ec); !ec) roots.push_back(c);
    auto allowedFolder = [&](const fs::path& p, fs::path& canonical) {
        canonical = fs::canonical(p, ec);
        if (ec || !fs::is_directory(canonical, ec)) return false;
        for (const fs::path& root : roots)
            if (isInside(canonical, root)) return true;
        return false;
    };
    std::vector<fs::path> folders;
    fs::path base;
    // A refused main folder fails the request before the sink hears of it, while a refused
    // subfolder is merely left out.
    if (!allowedFolder(folder_, base)) return false;
    folders.push_back(base);
    for (const std::string& sub : subFolders_)
        if (fs::path c; allowedFolder(base / sub, c)) folders.push_back(c);
    sink_->begin(0, 0);
    for (const fs::path& folder : folders) {
        // The error_code forms do not throw: a folder that cannot be read ends its own loop and
        // the next one is tried.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            auto record = std::make_unique<SearchResultRecord>();
            record->map = map_;
            record->type = kResultFolderEntry;
            record->name = it->path().filename().string();
            const bool isFolder = it->is_directory(ec);
            // Sizes stop at the 32-bit maximum, so a 5 GB file reports 4294967295. A size that
            // cannot be read comes back as the largest uintmax_t and ends up at the same value.
            record->size = isFolder ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(it->file_size(ec), UINT32_MAX));
            record->isFolder = isFolder;
            if (!sink_->add(std::move(record)) || kind_ == kSearchNone || aborted()) {
                sink_->finish(0);
                return false;
            }
        }
    }
    sink_->finish(0);
    return true;
}

bool MapSearchEngine::searchStates() {
    if (sink_ == nullptr || map_ == nullptr) return false;
    sink_->begin(-1, 0);
    int32_t count = 0;
    for (const auto& state : states_.entries()) {
        // A state is dropped only when both of its names fail to fit; without words the whole list
        // is delivered.
        if (words_.count() != 0 && matchWords(state->secondName) && matchWords(state->name)) continue;
        // The sink keeps its own copy: the list goes when the engine
        // attaches to another map.
        auto copy = std::make_unique<MapStateEntry>(*state);
        copy->map = map_;
        sink_->add(std::move(copy));
        ++count;
    }
    sink_->finish(count);
    return true;
}

// --- Places ---

uint16_t MapSearchEngine::currentCountry() const {
    if (registry_ != nullptr) return registry_->currentCountry;
    return map_ != nullptr ? map_->getFirstCountry() : uint16_t{0xFFFF};
}

uint16_t MapSearchEngine::resultCountry() const {
    // The group's main code is not put on results; they carry the first country of the attached
    // map instead, which must be set here.
    const uint16_t current = currentCountry();
    return current == kGroupMainCountry ? map_->getFirstCountry() : current;
}

// Asks the registry first and falls back on the attached map if that covers the country. Null
// tells callers to skip the posting.
MapEntry* MapSearchEngine::mapOfCountry(uint16_t country) const {
    MapEntry* entry = registry_ != nullptr ? registry_->findMapByCountry(country) : nullptr;
    if (entry == nullptr && mapHasCountry(country, *map_)) entry = entry_;
    if (entry == nullptr || entry->mapFile == nullptr) return nullptr;
    // A map of the country group is searched only while it is chosen.
    if (isCompositeCountry(entry->mapFile->getFirstCountry()) && !entry->hasFlags(MapFlags::Chosen)) return nullptr;
    return entry;
}

// The attached map must resolve to this very engine, because searchStatePlaces compares pointers
// to decide whether a request has to be switched.
MapSearchEngine* MapSearchEngine::engineFor(MapEntry& entry) {
    if (&entry == entry_) return this;
    return engineOf_ ? engineOf_(entry) : nullptr;
}

bool MapSearchEngine::countryAreaRange(uint16_t country, uint32_t& first, uint32_t& last) {
    if (!twoLetter_.present() || twoLetterMulti_) return false;
    uint8_t ranges = 0;
    // Offset 5 is just past the four-byte entry count and the flags byte that readHeaders
    // consumed.
    if (!twoLetter_.at(5) || !twoLetter_.u8(ranges)) return false;
    for (uint32_t k = 0; k < ranges; ++k) {
        uint8_t code = 0;
        if (!twoLetter_.u8(code) || !twoLetter_.varint(first) || !twoLetter_.varint(last)) return false;
        if (code == country) return first != 0 && first <= last;
    }
    return false;
}

// Delivers a place once every word has been seen for it. Returns false only when the sink refuses;
// a duplicate, an incomplete match or an unreadable name returns true and the search goes on.
bool MapSearchEngine::offerPlace(PlaceRun& run, const Candidate& c) {
    if (run.delivered.count(c.key) != 0) return true;
    const uint32_t words = words_.count();
    if (words > 1) {
        uint32_t& mask = run.masks[c.key];
        // Each word sets its own bit. With two words the mask goes from 1 to 3, which equals (1 <<
        // 2) - 1, and the place passes. Since callers loop over the words outermost, this happens
        // during a later word's pass.
        mask |= 1u << c.wordBit;
        if (mask != (1u << words) - 1) return true;
    }
    MapFile& map = *c.entry->mapFile;
    std::string name;
    uint32_t base = 0;
    const int kind = map.readNameRecord(c.nameRef, name, base);
    if (kind < 0 || base == 0) return true;
    // Candidates from the two-letter index agree only in their first bytes, so the full name is
    // checked here. Those from the word indexes come from ranges that already matched.
    if (c.matchName && matchWords(name)) return true;
    auto record = std::make_unique<SearchResultRecord>();
    record->map = &map;
    record->type = kResultPlace;
    record->country = c.country;
    record->name = std::move(name);
    std::string description;
    // Area numbers belong to the candidate's own map, so its engine has to describe them, not this
    // one.
    c.engine->describeArea(c.area, description);
    record->detail = std::move(description);
    record->id = base;
    record->areaIndex = c.area;
    record->placeClass = static_cast<uint32_t>(kind);
    ++run.deliveredCount;
    if (!sink_->add(std::move(record))) {
        run.refused = true;
        return false;
    }
    run.delivered.insert(c.key);
    return true;
}

// Scans all entries for keys that fit the first two bytes of each word. An entry is its key, a
// country byte if the index covers several countries, then pairs of reference and area. For
// example 5, 40, 7, 2, 9, 52, 3, 1 reads as reference 40 in area 7 of country 5, then 52 in area 3
// of country 9, then the end.
uint32_t MapSearchEngine::searchTwoLetterIndex(PlaceRun& run, uint32_t firstArea, uint32_t lastArea) {
    std::string entryKey;
    for (uint32_t k = 0; k < words_.count(); ++k) {
        const std::string& text = words_.slot(k).text;
        std::string key = text.substr(0, kKeyBytes);
        for (uint32_t e = 0; e < twoLetterCount_ && !run.refused; ++e) {
            if (aborted()) return run.deliveredCount;
            uint32_t offset = 0;
            if (!twoLetter_.u32At(twoLetterTableAt_ + 4 * e, offset) || !twoLetter_.at(offset) ||
                !twoLetter_.text(entryKey, kLongestWord))
                return run.deliveredCount;
            if (SearchWords::comparePrefix(key, entryKey, ignorable_) != 0) continue;
            uint8_t country = 0;
            if (twoLetterMulti_ && !twoLetter_.u8(country)) return run.deliveredCount;
            for (uint32_t v = 0;;) {
                if (aborted() || run.refused || !twoLetter_.varint(v) || v == kListEnd) break;
                if (twoLetterMulti_ && v == kCountrySwitch) {
                    if (!twoLetter_.u8(country)) break;
                    continue;
                }
                uint32_t area = 0;
                // The area is read before any candidate is skipped; otherwise the next round would
                // take it for a reference.
                if (!twoLetter_.varint(area)) break;
                // Without country bytes country stays 0 and the key is the bare reference, the
                // same key searchWordIndex builds. That is how a place found by both is delivered
                // once.
                Candidate c{(uint64_t{country} << 32) | v, k, v, area, entry_, this, resultCountry(), true};
                if (twoLetterMulti_) {
                    c.country = country;
                    c.entry = mapOfCountry(country);
                    c.engine = c.entry != nullptr ? engineFor(*c.entry) : nullptr;
                    if (c.engine == nullptr) continue;
                } else if (area < firstArea || area > lastArea) {
                    continue;
                }
                offerPlace(run, c);
            }
            if (damaged(twoLetter_)) return run.deliveredCount;
        }
    }
    return run.deliveredCount;
}

// Needs ranges looked up in the town index. After its word a record holds 8-byte postings, a
// reference and a packed number with the country in the top byte and the area below: 0x0500012C is
// area 300 of country 5.
void MapSearchEngine::searchTownWordIndex(PlaceRun& run) {
    std::string word;
    for (uint32_t k = 0; k < words_.count(); ++k) {
        const SearchWords::Slot& slot = words_.slot(k);
        // The count has to be tested, because first = last = 0 of an unmatched word would
        // otherwise visit record 0.
        for (uint32_t i = slot.first; slot.count != 0 && i <= slot.last && !run.refused; ++i) {
            uint32_t pos = 0, end = 0;
            if (!readWordRecord(true, i, word, &pos, &end)) return;
            for (; pos + 8 <= end && !run.refused; pos += 8) {
                if (aborted()) return;
                uint32_t ref = 0, packed = 0;
                if (!townIndex_.u32At(pos, ref) || !townIndex_.u32(packed)) return;
                const auto country = static_cast<uint16_t>(packed >> 24);
                MapEntry* entry = mapOfCountry(country);
                MapSearchEngine* engine = entry != nullptr ? engineFor(*entry) : nullptr;
                if (engine == nullptr) continue;
                offerPlace(run,
                           {(uint64_t{country} << 32) | ref, k, ref, packed & 0xFFFFFF, entry, engine, country, false});
            }
        }
    }
}

// Walks e's dictionary with e's word ranges, which must come from the dictionary and not from the
// town index, while the run, sink and abort flag are this engine's.
void MapSearchEngine::searchWordIndex(PlaceRun& run, MapSearchEngine& e, uint16_t country,
                                      const std::function<bool(uint32_t)>& acceptArea) {
    std::string word;
    for (uint32_t k = 0; k < e.words_.count(); ++k) {
        const SearchWords::Slot& slot = e.words_.slot(k);
        for (uint32_t i = slot.first; slot.count != 0 && i <= slot.last && !run.refused; ++i) {
            uint32_t start = 0, pos = 0;
            if (!e.readWordRecord(false, i, word, &start, &pos)) return;
            // Postings end the record; the area list before them ends with
            // a pair whose first number has bit 31 clear.
            for (; pos >= start + 8 && !run.refused; pos -= 8) {
                if (aborted()) return;
                uint32_t ref = 0, area = 0;
                if (!e.dictionary_.u32At(pos - 8, ref) || !e.dictionary_.u32(area)) return;
                if ((ref & kPostingFlag) == 0) break;
                ref &= ~kPostingFlag;
                if (!acceptArea(area)) continue;
                offerPlace(run, {ref, k, ref, area, e.entry_, &e, country, false});
            }
        }
    }
}

bool MapSearchEngine::searchPlaces() {
    if (sink_ == nullptr || map_ == nullptr) return false;
    if (registry_ != nullptr && registry_->currentState != kNoCountry && !states_.entries().empty())
        return searchStatePlaces();
    sink_->begin(-1, 0);
    if (words_.count() == 0) {
        sink_->finish(0);
        return true;
    }
    PlaceRun run;
    if (useTownIndex()) {
        if (twoLetter_.present()) searchTwoLetterIndex(run, 0, UINT32_MAX);
        // The slower word index is consulted only if the two-letter index gave too few places.
        if (!run.refused && run.deliveredCount < kEnoughPlaces && !aborted()) searchTownWordIndex(run);
    } else {
        uint32_t first = 0, last = UINT32_MAX;
        const bool ranged = countryAreaRange(currentCountry(), first, last);
        if (ranged) searchTwoLetterIndex(run, first, last);
        if (!run.refused && run.deliveredCount < kEnoughPlaces && !aborted())
            searchWordIndex(run, *this, resultCountry(), [&](uint32_t area) { return area >= first && area <= last; });
    }
    sink_->finish(static_cast<int32_t>(run.deliveredCount));
    // The sink has been finished by now, so false tells the caller that the delivered places may
    // be incomplete, not that there are none.
    const bool sound = !damaged(dictionary_) && !damaged(twoLetter_) && !damaged(townIndex_);
    return sound && !run.refused && !aborted();
}

bool MapSearchEngine::searchStatePlaces() {
    const MapStateEntry* state = nullptr;
    for (const auto& s : states_.entries())
        if (s->id == registry_->currentState) state = s.get();
    if (sink_ == nullptr || state == nullptr) return false;
    // Every engine of the state looks the words up in its dictionary's word
    // index for this run; afterwards each gets its own request back with
    // its words looked up again, so that its next query with the same text
    // does not read stale ranges.
    struct Switched {
        MapSearchEngine* engine;
        uint32_t kind;
        std::string text;
    };
    std::vector<Switched> switched;
    std::vector<std::pair<const StateRange*, MapSearchEngine*>> engines;
    for (const StateRange& range : state->ranges) {
        MapEntry* entry = mapOfCountry(range.country);
        MapSearchEngine* engine = entry != nullptr ? engineFor(*entry) : nullptr;
        if (engine == nullptr) continue;
        // An engine can serve several ranges but may be saved only once: a second save would
        // record the temporary kind and text as its own request.
        const bool seen =
            std::any_of(switched.begin(), switched.end(), [engine](const Switched& s) { return s.engine == engine; });
        if (!seen && (engine != this || useTownIndex())) {
            switched.push_back({engine, engine->kind_, engine->queryText_});
            engine->kind_ = kSearchPlacesInDictionary;
            engine->words_.clear();
            engine->setQueryText(queryText_);
        }
        engines.emplace_back(&range, engine);
    }
    sink_->begin(-1, 0);
    PlaceRun run;
    for (const auto& [range, engine] : engines) {
        const uint16_t country = range->country;
        // Testing all ranges of the country makes the first pass complete; a further range of the
        // same country finds its places already delivered.
        searchWordIndex(run, *engine, country, [&](uint32_t area) {
            for (const StateRange& r : state->ranges)
                if (r.country == country && area >= r.firstArea && area <= r.lastArea) return true;
            return false;
        });
        // Leaves the loop instead of returning, so that the switched engines still get their
        // requests back.
        if (run.refused || aborted()) break;
    }
    for (const Switched& s : switched) {
        // The kind goes back before the text, since the lookup started by setQueryText depends on
        // it.
        s.engine->kind_ = s.kind;
        s.engine->words_.clear();
        s.engine->setQueryText(s.text);
    }
    sink_->finish(static_cast<int32_t>(run.deliveredCount));
    return !run.refused && !aborted();
}

}  // namespace korvel
