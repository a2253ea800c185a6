// The postal-code runners of the search engine: the codes that begin with
// the first typed word (kind 10), each with its street or its town, and the
// streets of one code (kind 11),
// both read from the postal-code trie. A code's list is outside data: a
// list without end, a switch to a country without map or a reference
// outside the map ends the run with finish.
#include "core/text/LanguageTable.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "search/MapSearchEngine.h"

namespace korvel {
namespace {

constexpr uint32_t kEnoughCodes = 30;
constexpr uint32_t kEnoughStreets = 40;
constexpr size_t kLongestCode = 199;
constexpr int kUnnamedText = 15;
constexpr int kMessageTable = 6;
constexpr int64_t kListEnd = 1;
constexpr int64_t kCountrySwitch = 2;

std::string upperCode(const std::string& key) {
    std::string code = key.substr(0, kLongestCode);
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return code;
}

}  // namespace

std::string MapSearchEngine::postalName(const MapFile& map, uint32_t element) {
    std::string name = streetName(map, element, nullptr, nullptr);
    return name.empty() ? getString(kUnnamedText, kMessageTable) : name;
}

std::string MapSearchEngine::postalPlace(MapFile& map, uint32_t element, bool severalStreets) {
    // The word index read for the town is the engine's map's: a code on
    // another country's map keeps its street name.
    std::string town;
    if (severalStreets && &map == map_ && areaName(streetArea(element), town) && !town.empty()) return town;
    return postalName(map, element);
}

MapFile* MapSearchEngine::postalCountry(uint16_t& country) {
    const uint8_t first = postalTrie_.readByte();
    country = first & 0x7F;
    if ((first & 0x80) != 0) country = static_cast<uint16_t>(country << 7 | (postalTrie_.readByte() & 0x7F));
    MapEntry* entry = !postalTrie_.failed() ? mapOfCountry(country) : nullptr;
    return entry != nullptr ? entry->mapFile.get() : nullptr;
}

bool MapSearchEngine::searchPostalCodes() {
    NameTrie* trie = postalTrie();
    if (sink_ == nullptr || map_ == nullptr || trie == nullptr) return false;
    sink_->begin(-1, 0);
    int32_t count = 0;
    bool whole = true;
    const bool started = words_.count() != 0 && trie->beginPrefix(words_.slot(0).text);
    for (uint32_t taken = 0; started && taken < kEnoughCodes; ++taken) {
        const uint32_t data = aborted() ? 0 : trie->nextEntry();
        if (data == 0) break;
        trie->seek(data);
        MapFile* map = map_;
        uint16_t country = currentCountry();
        if (postalEntriesHaveCountry()) {
            country = trie->readMbUint16();
            MapEntry* entry = mapOfCountry(country);
            if (entry == nullptr) continue;
            map = entry->mapFile.get();
        }
        const uint32_t element = trie->readMbUint32();
        const int32_t second = trie->readMbInt32();
        if (trie->failed() || element == 0 || element >= map->fileSize()) continue;
        auto record = std::make_unique<SearchResultRecord>();
        record->map = map;
        record->type = kResultPostalCode;
        record->country = country;
        record->name = upperCode(trie->name());
        record->severalStreets = second != kListEnd;
        record->detail = postalPlace(*map, element, record->severalStreets);
        record->trieEntry = data;
        record->element = element;
        ++count;
        if (!sink_->add(std::move(record))) {
            whole = false;
            break;
        }
    }
    sink_->finish(count);
    return whole && !aborted();
}

bool MapSearchEngine::searchPostalStreets() {
    NameTrie* trie = postalTrie();
    if (sink_ == nullptr || map_ == nullptr || trie == nullptr) return false;
    sink_->begin(-1, 0);
    int32_t count = 0;
    bool whole = true;
    trie->seek(postalEntry_);
    MapFile* map = map_;
    uint16_t country = currentCountry();
    if (postalEntriesHaveCountry()) {
        country = trie->readMbUint16();
        MapEntry* entry = mapOfCountry(country);
        map = entry != nullptr ? entry->mapFile.get() : nullptr;
        whole = map != nullptr;
    }
    uint32_t current = map != nullptr ? trie->readMbUint32() : 0;
    bool start = true;
    // Every value takes a byte at least: a list cannot hold more values than
    // the section has bytes.
    for (uint32_t steps = 0; map != nullptr && static_cast<uint32_t>(count) < kEnoughStreets; ++steps) {
        if (aborted() || trie->failed() || steps > postalLength_ || current == 0 || current >= map->fileSize()) {
            whole = false;
            break;
        }
        std::string name = postalName(*map, current);
        if (words_.count() == 0 || !matchWords(name)) {
            auto record = std::make_unique<SearchResultRecord>();
            record->map = map;
            record->type = kResultPostalStreet;
            record->country = country;
            record->name = std::move(name);
            record->id = current;
            ++count;
            if (!sink_->add(std::move(record))) {
                whole = false;
                break;
            }
        }
        const int64_t v = start ? int64_t{trie->readMbInt32()} : int64_t{trie->readMbUint32()};
        start = false;
        if (v == kListEnd) break;
        if (v == kCountrySwitch) {
            map = postalCountry(country);
            current = map != nullptr ? trie->readMbUint32() : 0;
            start = true;
            whole = map != nullptr;
            continue;
        }
        // A step of 0 would read the same street for ever.
        if (v == 0 || v >= int64_t{current}) {
            whole = false;
            break;
        }
        current -= static_cast<uint32_t>(v);
    }
    sink_->finish(count);
    return whole;
}

}  // namespace korvel
