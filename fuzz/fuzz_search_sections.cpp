// Searches a damaged copy of the demo card's real map (Liechtenstein). The
// input is a list of patches of four bytes (a section choice, a 16-bit
// position and a value) applied to the map's search sections: the word
// dictionary and its index, the element references, the area tree, the
// two-letter index, the postal codes and the states. Attaching the engine, looking words up,
// the place and state searches, the area descriptions and the street,
// postal-code and area POI runners must end without a crash, a hang or a
// read outside the data.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "FuzzScratch.h"
#include "datafile/PageCache.h"
#include "map/MapWriter.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "search/MapSearchEngine.h"

namespace {

using namespace korvel;

constexpr uint32_t kSearchSections[] = {0x5000, 0x5001, 0x5003, 0x5006, 0x500B, 0x500C, 0x5010};

struct Original {
    std::vector<uint8_t> image;
    std::vector<MapSection> sections;  // the search sections the map has
};

Original loadOriginal() {
    Original o;
    std::ifstream in(KORVEL_DEMO_MAP, std::ios::binary);
    o.image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    MapFile map;
    if (!map.open(KORVEL_DEMO_MAP)) {
        std::fprintf(stderr, "fuzz_search_sections: cannot open %s\n", KORVEL_DEMO_MAP);
        o.image.clear();
        return o;
    }
    for (uint32_t id : kSearchSections) {
        uint32_t length = 0;
        if (const uint32_t offset = map.findSection(id, &length); offset != 0 && length != 0)
            o.sections.push_back({id, offset, length});
    }
    return o;
}

class Discard : public SearchResultSink {
public:
    void begin(int32_t, int32_t) override {}
    void finish(int32_t) override {}
    bool add(std::unique_ptr<SearchRecord>) override { return true; }
};

// The runners after the town: the streets of the whole country and their
// areas, the postal codes and the streets of each, the POIs of an area and
// its ancestors, and what an area holds.
void runRunners(MapSearchEngine& engine) {
    class Rows : public SearchResultSink {
    public:
        void begin(int32_t, int32_t) override {}
        void finish(int32_t) override {}
        bool add(std::unique_ptr<SearchRecord> record) override {
            if (rows.size() < 8) rows.push_back(std::move(record));
            return true;
        }
        std::vector<std::unique_ptr<SearchRecord>> rows;
    } rows;
    if (!engine.requestTownStreets(&rows, 1)) return;
    for (const char* text : {"l", "im p", "st"}) {
        engine.setQueryText(text);
        engine.runQuery();
    }
    for (const auto& row : rows.rows) engine.streetArea(static_cast<const SearchResultRecord&>(*row).id);
    rows.rows.clear();
    engine.setKind(kSearchPostalCodes);
    engine.setQueryText("9");
    engine.runQuery();
    std::vector<uint32_t> entries;
    for (const auto& row : rows.rows) entries.push_back(static_cast<const SearchResultRecord&>(*row).trieEntry);
    engine.setKind(kSearchPostalStreets);
    engine.setQueryText("");
    for (uint32_t entry : entries) {
        engine.setPostalEntry(entry);
        engine.runQuery();
    }
    for (const uint32_t kind : {kSearchAreaPois, kSearchAreaPoiCategories, kSearchAreaPoiGroups}) {
        engine.selectArea(3);
        engine.setKind(kind);
        engine.runQuery();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScopedPageCache pageCache;
    static const Original original = loadOriginal();
    if (original.image.empty() || original.sections.empty()) return 0;
    std::vector<uint8_t> image = original.image;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const MapSection& s = original.sections[data[i] % original.sections.size()];
        image[s.offset + (data[i + 1] | (data[i + 2] << 8)) % s.length] = data[i + 3];
    }
    const char* path = korvel::fuzz::scratchPath("fuzz_search_sections", ".map");
    if (!mapwriter::writeFileBytes(path, image)) return 0;
    auto file = std::make_unique<MapFile>();
    if (!file->open(path)) return 0;
    MapEntry entry(std::move(file));
    MapSearchEngine engine(nullptr, nullptr);
    engine.attach(entry);
    Discard sink;
    engine.setSink(&sink);
    engine.setKind(kSearchTowns);
    for (const char* text : {"s", "ga be", "VADUZ", "t r i", "ü"}) {
        engine.setQueryText(text);
        engine.runQuery();
    }
    engine.setKind(kSearchPlacesInDictionary);
    engine.setQueryText("m");
    engine.runQuery();
    engine.setKind(kSearchStates);
    engine.setQueryText("");
    engine.runQuery();
    if (NameTrie* trie = engine.postalTrie(); trie != nullptr && trie->beginPrefix("94"))
        for (int n = 0; n < 30 && trie->nextEntry() != 0; ++n) {}
    std::string text;
    for (uint32_t area = 0; area < 40; ++area) {
        engine.describeArea(area, text);
        engine.selectArea(static_cast<int32_t>(area));
    }
    runRunners(engine);
    return 0;
}
