// The search over one map's search data: the word dictionary with its word
// index, the area tree, the town word index, the two-letter index and the
// state list. A screen writes a request (kind, sink, parameters), the search
// thread gives it the typed text (setQueryText) and runs it (runQuery);
// results go to the sink one by one. One engine serves one map; the engines
// of the other open maps are reached through SearchEngineSet.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "datafile/NameTrie.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "search/AreaTable.h"
#include "search/MapStateList.h"
#include "search/OnlineSearchClient.h"
#include "search/SearchResult.h"
#include "search/SearchWords.h"
#include "search/SectionReader.h"

namespace korvel {

class ElementReader;
class MapEntry;
class MapFile;
class PoiVisibility;
class DBManager;

// Request kinds.
enum SearchKind : uint32_t {
    kSearchNone = 0,
    kSearchTowns = 1,
    kSearchStreets = 2,
    kSearchPoiGroupsNear = 3,
    kSearchPoiCategoriesNear = 4,
    kSearchPoisNear = 5,
    kSearchPlacesInDictionary = 6,
    kSearchAreaPois = 7,
    kSearchAreaPoiCategories = 8,
    kSearchAreaPoiGroups = 9,
    kSearchPostalCodes = 10,
    kSearchPostalStreets = 11,
    kSearchFavourites = 12,
    kSearchFolder = 13,
    kSearchCrossings = 14,
    kSearchFavouriteCategories = 15,
    kSearchStates = 16,
    kSearchProviders = 17,
    kSearchOnline = 18,
    kSearchLastKind = 18,
};

class MapSearchEngine : public MapSearchAttachment {
public:
    static constexpr uint32_t kDictionarySectionId = 0x5000;
    static constexpr uint32_t kElementReferenceSectionId = 0x5001;
    static constexpr uint32_t kTownWordIndexSectionId = 0x500B;
    static constexpr uint32_t kTwoLetterIndexSectionId = 0x500C;
    static constexpr uint32_t kPostalTrieSectionId = 0x5006;
    static constexpr size_t kLongestWord = 511;
    // The two-letter index ends a place search once it delivered this many.
    static constexpr uint32_t kEnoughPlaces = 100;
    static constexpr int32_t kScopeNone = -1;
    static constexpr int32_t kScopeWholeMap = -2;
    static constexpr int32_t kUnsetPoint = 0x7FFFFFFF;
    static constexpr uint16_t kAnyPoi = 0xFFFF;
    // The near-a-point POI search ends once the sink keeps this many.
    static constexpr uint32_t kEnoughPois = 40;

    // `engineOf` finds the engine of another open map (null: none); the
    // registry gives the current country and state and the maps by country.
    MapSearchEngine(MapRegistry* registry, const std::atomic<bool>* abortFlag);
    ~MapSearchEngine() override;
    MapSearchEngine(const MapSearchEngine&) = delete;
    MapSearchEngine& operator=(const MapSearchEngine&) = delete;

    void openMapSections(MapEntry& entry) override { attach(entry); }
    // Attaches to the map's search sections; true only when the dictionary,
    // the element references and the area tree are all present and sound.
    // Without a dictionary nothing is attached.
    bool attach(MapEntry& entry);
    // Gives every reader's page back and forgets the map's state list.
    void releasePages();
    // Forgets the request and the words (the map stays attached).
    void reset();

    // --- The request ---
    void setKind(uint32_t kind) { kind_ = kind; }
    uint32_t kind() const { return kind_; }
    void setSink(SearchResultSink* sink) { sink_ = sink; }
    void setAreaScope(int32_t scope) { areaScope_ = scope; }
    void setEngineLookup(std::function<MapSearchEngine*(MapEntry&)> lookup) { engineOf_ = std::move(lookup); }
    void setProviderClient(OnlineSearchClient* client) { providers_ = client; }
    void setRequestPoint(int32_t x, int32_t y) {
        requestX_ = x;
        requestY_ = y;
    }
    // Kinds 3-5, 7 and 8: the POI group and category (kAnyPoi: any).
    // The flags say the group or category is one of the user's favourites.
    void setPoiFilters(uint16_t group, uint16_t category, bool favouritesGroup = false,
                       bool favouritesCategory = false) {
        groupFilter_ = group;
        categoryFilter_ = category;
        favouritesGroup_ = favouritesGroup;
        favouritesCategory_ = favouritesCategory;
    }
    // The user database of the favourites (the process-wide one when not set).
    void setDatabase(DBManager* database) { database_ = database; }
    // Kind 12: the favourites category.
    void setFavouriteCategory(int32_t category) { favouriteCategory_ = category; }
    // Kind 15: the favourites groups whose categories are listed (empty: all).
    void setFavouriteGroups(std::vector<uint32_t> groups) { favouriteGroups_ = std::move(groups); }
    // Appends the dynamic favourites groups (not the speed cameras).
    void dynamicGroups(std::vector<std::unique_ptr<PoiGroupRecord>>& list);
    // The POI group of the emergency services.
    static constexpr uint16_t kEmergencyGroup = 18;
    // The renderer's POI tables, for the last use of groups and categories
    // (0 without them).
    void setPoiTables(const PoiVisibility* tables) { poiTables_ = tables; }
    // The last use of a map POI group or category (0 without the tables).
    uint32_t groupLastUse(uint16_t group) const;
    uint32_t categoryLastUse(uint16_t category) const;
    // The group of a map POI category (0 when the map assigns none).
    uint16_t poiGroupOf(uint16_t category) const;
    // The categories of the selected area's data (within the group filter),
    // ascending; empty when no area is selected.
    void categoryMask(std::vector<uint16_t>& list);
    // Selects area n and lists the groups of its data, ascending; a map
    // whose information marks emergency POIs adds the emergency group.
    void groupMask(std::vector<uint16_t>& list, int32_t n);
    // Kind 2: the streets of the areas first..last (a town and its
    // descendants).
    void setStreetRange(uint32_t first, uint32_t last) {
        streetFirst_ = first;
        streetLast_ = last;
    }
    // Kind 2 for the town of area n and its descendants into sink; false
    // (nothing set) when the area cannot be read.
    bool requestTownStreets(SearchResultSink* sink, uint32_t n);
    // Kind 11: the postal-code entry (trieEntry of a kind 10 record).
    void setPostalEntry(uint32_t entry) { postalEntry_ = entry; }
    // Kind 14: a street element (id or element of a street record).
    void setStreetElement(uint32_t element) { streetElement_ = element; }
    // Kind 13: the folder to list and the sub-folders listed with it. Only
    // folders inside one of `roots` (the card, KORVEL_ROOT) are listed.
    void setFolderRequest(std::string folder, std::vector<std::string> subFolders, std::vector<std::string> roots);

    // Splits the text into words and looks up each new word.
    void setQueryText(std::string_view text);
    // Runs the request; false for an unknown kind, a missing sink or map,
    // a refusal, an abort or damaged data (see lastError).
    bool runQuery();

    // --- Words and names ---
    // Fills the slot's dictionary range; false when no word starts with it.
    bool lookupWord(SearchWords::Slot& slot) { return lookupWordIn(useTownIndex(), slot); }
    // True when some query word is not the beginning of a distinct word of
    // the candidate (false also without query words).
    bool matchWords(std::string_view candidate);
    const SearchWords& words() const { return words_; }

    // --- Areas ---
    // "Name", "Name (Parent)" or "Name (Parent, Grandparent)"; false (out
    // empty) when the area cannot be read.
    bool describeArea(uint32_t n, std::string& out);
    // The own name of area n; false (out empty) when it cannot be read.
    bool areaName(uint32_t n, std::string& out);
    // Scopes the request to area n's data (-2: the whole map); false when
    // the area has no data.
    bool selectArea(int32_t n);
    // The selected area's data in the area section: [start, end).
    uint32_t scopeStart() const { return scopeStart_; }
    uint32_t scopeEnd() const { return scopeEnd_; }
    AreaTable& areas() { return areas_; }
    // Metres between two points in world units, by the cosine of the
    // reference latitude.
    static uint32_t distanceMetres(int32_t x, int32_t y, int32_t refX, int32_t refY);

    // The area whose street list in the word index holds the street of
    // `element`; 0 when none does.
    uint32_t streetArea(uint32_t element);

    // The postal-code trie (null when the map has none); its entries start
    // with a country code on maps of several countries.
    NameTrie* postalTrie() { return postalTriePresent_ ? &postalTrie_ : nullptr; }
    bool postalEntriesHaveCountry() const { return townIndex_.present(); }

    // The map registry's current country (the map's first without a
    // registry; 65535 without either).
    uint16_t currentCountry() const;
    MapEntry* entry() const { return entry_; }
    MapFile* map() const { return map_; }
    const MapStateList& states() const { return states_; }
    // Why the last attach or run found the data damaged; empty when sound.
    const std::string& lastError() const { return error_; }

private:
    struct Dictionary {
        uint32_t words = 0, tokens = 0, longestName = 0;
        uint32_t recordTableAt = 0;
    };
    // The working sets of one place search.
    struct PlaceRun {
        std::unordered_set<uint64_t> delivered;
        std::unordered_map<uint64_t, uint32_t> masks;
        uint32_t deliveredCount = 0;
        bool refused = false;
    };
    // The working sets of one street or crossing search.
    struct StreetRun {
        std::unordered_set<uint32_t> delivered;
        std::unordered_map<uint32_t, uint32_t> masks;
        std::vector<std::string> words;
        uint32_t round = 0;
        int32_t count = 0;
        bool stopped = false;
    };
    struct Candidate {
        uint64_t key;
        uint32_t wordBit;
        uint32_t nameRef;
        uint32_t area;
        MapEntry* entry;
        MapSearchEngine* engine;
        uint16_t country;
        bool matchName;
    };

    bool aborted() const { return abortFlag_ != nullptr && abortFlag_->load(std::memory_order_relaxed); }
    bool damaged(const SectionReader& reader);
    void attachReader(SectionReader& reader, uint32_t id);
    bool readHeaders();
    // The word of record `index` of the current word table and where its
    // record ends; false on damaged data.
    bool readWordRecord(bool townIndex, uint32_t index, std::string& word, uint32_t* start, uint32_t* end);
    bool useTownIndex() const;
    bool lookupWordIn(bool townIndex, SearchWords::Slot& slot);

    bool searchTownStreets();
    // Offers the streets of the word records of the query words whose area
    // lies in [first, last]; false once the run stopped or the data failed.
    bool scanStreetWords(StreetRun& run, uint32_t first, uint32_t last);
    // Calls visit(area, element) for each element of the area list of word
    // record `index`; false on damaged data or when visit answers false.
    bool forEachStreetElement(uint32_t index, const std::function<bool(uint32_t, uint32_t)>& visit);
    bool offerStreet(StreetRun& run, uint32_t wordBit, uint32_t element, uint32_t area);
    // The name of a street record in the form the runners show, with the
    // number of query words found in it (null: not counted).
    static std::string streetName(const MapFile& map, uint32_t offset, const std::vector<std::string>* words,
                                  int* hits);
    bool searchCrossings();
    // Offers the named links of a routing node; false once the sink refused.
    bool offerCrossingsAt(StreetRun& run, uint32_t node, uint32_t segment);
    bool searchPostalCodes();
    bool searchPostalStreets();
    // The postal name of an element: its street name, else language text 15.
    static std::string postalName(const MapFile& map, uint32_t element);
    // What a postal-code row names: the street of a code of one street;
    // for a code of several streets the town whose street list holds the
    // first of them (its street name when no town is found).
    std::string postalPlace(MapFile& map, uint32_t element, bool severalStreets);
    // Reads a country switch of a postal list: its code and that country's
    // map; null when the country has no open map.
    MapFile* postalCountry(uint16_t& country);
    struct PoiRun;
    bool searchNearPoint();
    // The engines of the maps a search near the point scans: the map whose
    // bounds hold the point first, then every other open map that serves
    // its countries.
    std::vector<MapSearchEngine*> nearPointEngines();
    // Scans the marked cells of `source`'s map around the point; false when
    // the scan ended early.
    bool scanNearPoint(PoiRun& run, MapSearchEngine& source, const MapRect& box);
    bool scanPoiCell(PoiRun& run, ElementReader& cell, MapSearchEngine& source);
    bool searchAreaPois();
    bool searchAreaContents();
    // Offers a POI group or category of `source`'s map once per run; false
    // after a refusal.
    bool offerPoiGroup(PoiRun& run, uint16_t group, const MapSearchEngine& source);
    bool offerPoiCategory(PoiRun& run, uint16_t category, const MapSearchEngine& source);
    // Reads the POI record at the offset of `source`'s map and delivers it
    // when it passes the filters and the words; false after a refusal.
    bool offerPoi(PoiRun& run, uint16_t category, uint32_t offset, uint32_t rank, const std::string* address,
                  const MapSearchEngine& source);
    DBManager& database() const;
    // Hands the records read to the sink in order until the search is
    // aborted or, unless `pastRefusals`, the sink refuses one: false when it
    // stopped early.
    bool deliver(std::vector<std::unique_ptr<SearchRecord>>& records, bool pastRefusals = false);
    // The favourites near the request point (the filters choose which),
    // each delivered whatever the sink answers; false without a database.
    bool favouritesNearPoint(int32_t& count);
    bool favouriteCategoriesNearPoint(int32_t& count);
    bool searchFavouritesOfCategory();
    bool searchFavouriteCategories();
    bool searchPlaces();
    bool searchStatePlaces();
    bool searchStates();
    bool searchFolder();
    bool searchOnline();
    uint32_t searchTwoLetterIndex(PlaceRun& run, uint32_t firstArea, uint32_t lastArea);
    void searchTownWordIndex(PlaceRun& run);
    void searchWordIndex(PlaceRun& run, MapSearchEngine& engine, uint16_t country,
                         const std::function<bool(uint32_t)>& acceptArea);
    bool countryAreaRange(uint16_t country, uint32_t& first, uint32_t& last);
    // Delivers the candidate once all words found it; false after a refusal.
    bool offerPlace(PlaceRun& run, const Candidate& candidate);
    // The open, usable map of a country and its engine.
    MapEntry* mapOfCountry(uint16_t country) const;
    MapSearchEngine* engineFor(MapEntry& entry);
    uint16_t resultCountry() const;

    MapRegistry* registry_;
    const std::atomic<bool>* abortFlag_;
    std::function<MapSearchEngine*(MapEntry&)> engineOf_;
    OnlineSearchClient* providers_ = nullptr;
    MapEntry* entry_ = nullptr;
    MapFile* map_ = nullptr;

    SectionReader dictionary_;
    SectionReader references_;
    SectionReader townIndex_;
    SectionReader twoLetter_;
    AreaTable areas_;
    MapStateList states_;
    NameTrie postalTrie_;
    bool postalTriePresent_ = false;
    uint32_t postalLength_ = 0;
    Dictionary dict_;
    uint32_t townIndexLast_ = 0;
    uint32_t twoLetterCount_ = 0;
    bool twoLetterMulti_ = false;
    uint32_t twoLetterTableAt_ = 0;
    std::string ignorable_;

    uint32_t kind_ = kSearchNone;
    SearchResultSink* sink_ = nullptr;
    int32_t areaScope_ = kScopeNone;
    uint32_t scopeStart_ = 0, scopeEnd_ = 0, scopeOwner_ = 0;
    int32_t requestX_ = kUnsetPoint, requestY_ = kUnsetPoint;
    uint32_t streetFirst_ = 0, streetLast_ = 0;
    uint16_t groupFilter_ = kAnyPoi, categoryFilter_ = kAnyPoi;
    bool favouritesGroup_ = false, favouritesCategory_ = false;
    const PoiVisibility* poiTables_ = nullptr;
    DBManager* database_ = nullptr;
    int32_t favouriteCategory_ = 0;
    std::vector<uint32_t> favouriteGroups_;
    PoiCategoryTable poiCategories_;
    uint32_t postalEntry_ = 0;
    uint32_t streetElement_ = 0;
    std::string folder_;
    std::vector<std::string> subFolders_;
    std::vector<std::string> folderRoots_;
    SearchWords words_;
    std::string queryText_;
    std::string error_;
};

}  // namespace korvel
