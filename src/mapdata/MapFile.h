// One map data file: checks its fixed header and signed descriptive block,
// answers where sections lie in its section chain, and reads the header-level
// sections (information text, category list, lane header). Reads go through
// the page cache under the map's own page owner id.
#pragma once

#include "core/io/File.h"
#include "datafile/MapFormat.h"
#include "datafile/MapReader.h"
#include "geometry/MapPoint.h"
#include "mapdata/CellQuery.h"
#include "mapdata/ElementReader.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvel {

class NameDictionary;
class NameTable;
class RoadGraphSection;

constexpr uint16_t kNoVersion = 65535;

// Contents of the map information section.
struct MapInfo {
    bool present = false;
    std::string aboutText;
    std::string poiInfoText;
    std::string logoName;
    bool emergencyPois = false;
    bool disclaimer = false;
    int32_t logoRed = 0xFF0000;
    int32_t logoGreen = 0xFF00;
    int32_t logoBlue = 0xFF;
};

// The point-of-interest category table of the map drawing, as far as the
// map's category list marks it.
struct PoiCategoryTable {
    static constexpr int kCategories = 363;
    static constexpr int kGroups = 34;
    struct Category {
        uint16_t flags = 0;
        uint16_t group = 0;
    };
    Category categories[kCategories];
    uint8_t groupUsed[kGroups] = {};
};

// Progress of verifyChecksum, read by another thread while it runs. The
// status points to one of the fixed status texts.
struct ChecksumProgress {
    std::atomic<const char*> status{""};
    std::atomic<float> percent{0};
    std::atomic<bool> done{false};
    // Called on the checking thread after every change, when set.
    std::function<void(const ChecksumProgress&)> observer;
};

struct MapSection {
    uint32_t id;
    uint32_t offset;
    uint32_t length;
};

// The fixed fields at the start of a map file.
struct MapInfoHeader {
    uint16_t headerWord = 0;
    uint32_t fileSize = 0;
    uint32_t checksum = 0;
    uint16_t versionMajor = kNoVersion;
    uint16_t versionMinor = kNoVersion;
};

class MapFile : public MapReader {
public:
    MapFile();
    ~MapFile() override;

    // Opens the file and checks its header; false (map closed, reason in
    // lastError) when the header is rejected.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fileId_ >= 0; }
    // Why the last open refused the file (a failed header read included).
    const std::string& lastError() const { return lastError_; }
    // The last open refused the file only because its size differs from the
    // header's; the header's texts and country lists were read.
    bool sizeDiffers() const { return sizeDiffers_; }
    // The last open could not read the file at all (a named pipe or a
    // folder in its place, no permission): it is unreadable, not damaged.
    bool unreadable() const { return unreadable_; }

    // The fixed header of any file, without further checks.
    static bool readInfoHeader(const std::string& path, MapInfoHeader& header);

    // Body offset of the first section with this id (length stored), or 0.
    uint32_t findSection(uint32_t id, uint32_t* length) const;
    // Every section of the chain in file order.
    std::vector<MapSection> listSections() const;
    // Offset of the POI photo section, looked up once and kept; 0xFFFFFFFF
    // when absent (looked up again on the next call).
    uint32_t findPoiPhotoSection();
    uint32_t poiPhotoSectionLength() const { return poiPhotoSectionLength_; }
    // Opens file on this map and places it at the section's body.
    bool openSectionStream(uint32_t id, File& file) const;
    // The same for the section of the pair (a, b), both below 256.
    bool openSectionStreamAt(uint32_t a, uint32_t b, File& file) const;

    void readExtraHeader();
    void readInfoXml();
    void collectIdList(PoiCategoryTable& table);
    // Whole-file CRC-32 check; cancel may be set from another thread.
    bool verifyChecksum(ChecksumProgress& progress, const std::atomic<bool>& cancel) const;

    const std::string& path() const { return path_; }
    const std::string& getFileName();
    uint16_t getFirstCountry() const;
    const std::string& countryCodeText();

    int fileId() const { return fileId_; }
    uint16_t headerWord() const { return headerWord_; }
    uint32_t directoryOffset() const { return directoryOffset_; }
    uint32_t fileSize() const { return fileSize_; }
    uint32_t signedStart() const { return signedStart_; }
    uint16_t versionMajor() const { return versionMajor_; }
    uint16_t versionMinor() const { return versionMinor_; }
    const GridDescriptor& overviewGrid() const { return grids_[0]; }
    const GridDescriptor& detailGrid() const { return grids_[1]; }
    const GridDescriptor* drawGrid() const { return drawGrid_; }
    bool drawGridIsOverview() const { return drawGrid_ == &grids_[0]; }
    // Country codes without their terminating 0.
    const std::vector<uint16_t>& countries() const { return countries_; }
    const std::vector<uint16_t>& neighbourCountries() const { return neighbourCountries_; }
    bool speedsInMph() const { return speedsInMph_; }
    bool trafficSide() const { return trafficSide_; }
    // Carried after the traffic side flag; nothing interprets it.
    // Bits of the header's address word: the elements carry house numbers;
    // the numbers are written before the street name. 0 on older maps.
    static constexpr uint16_t kHouseNumbersPresent = 1;
    static constexpr uint16_t kNumbersBeforeStreet = 2;
    uint16_t addressFlags() const { return addressFlags_; }
    bool hasHouseNumbers() const { return (addressFlags_ & kHouseNumbersPresent) != 0; }
    const MapOrigin& origin(int index) const { return origins_[index]; }
    // The point element, name and POI coordinates count from.
    MapPoint elementOrigin() const { return MapPoint{origins_[1].x, origins_[1].y}; }
    const std::string& description() const { return description_; }
    const std::string& isoCode() const { return isoCode_; }
    const std::string& packageCode() const { return packageCode_; }
    const std::string& releaseText() const { return releaseText_; }
    // The text after the ISO code in maps that have it; not interpreted.
    const std::string& reservedText() const { return reservedText_; }
    const MapInfo& info() const { return *info_; }

    uint32_t registryFlags = 0;
    std::atomic<bool> cancelQuery{false};
    uint32_t groupNameBound = 0;

    uint32_t laneSectionOffset() const { return laneSectionOffset_; }
    uint32_t laneSectionLength() const { return laneSectionLength_; }
    uint32_t laneHeaderValue1() const { return laneHeaderValue1_; }
    uint32_t laneHeaderValue2() const { return laneHeaderValue2_; }
    uint8_t laneHeaderByte1() const { return laneHeaderByte1_; }
    uint8_t laneHeaderByte2() const { return laneHeaderByte2_; }

    // --- Elements, names and house numbers (MapFileElements.cpp) ---
    // Answered for an element that cannot be read.
    static constexpr uint32_t kBadElement = 0xFFFFFFFF;
    // What decodeName makes of a name in parts (parts are separated by the
    // token kPartSeparatorToken).
    enum class NameMode {
        // The part before the first separator; a name without one is empty
        // (kNameEmpty).
        PartBeforeSeparator,
        // The part before the first separator, or the whole name.
        FirstPart,
        // The part after the last separator, or the whole name.
        LastPart,
        // Every part, joined with a blank.
        AllParts,
    };
    // decodeName statuses.
    static constexpr int kNamePart = 0;  // the part before a separator
    static constexpr int kNameWhole = 1;
    static constexpr int kNameVariant = 2;  // a variant name record of kind 0
    static constexpr int kNameEmpty = 4;
    static constexpr int kNameError = -1;  // malformed record or unknown word
    // The word token that separates the parts of a name.
    static constexpr uint32_t kPartSeparatorToken = 9;

    // The element's header (and its points when asked); false when the
    // record is malformed.
    bool readElement(uint32_t offset, ElementHeader& header, PointBuffer* points) const;
    uint32_t readElementStartNode(uint32_t offset) const;
    // Appends the element's points; answers its first node.
    uint32_t readElementPolyline(uint32_t offset, PointBuffer& points) const;
    // The first point when `node` is the element's first node, else the last.
    MapPoint readElementEndPoint(uint32_t offset, uint32_t node) const;
    MapPoint elementPointAtPercent(uint32_t offset, uint32_t percent) const;
    // The element's street record, the element itself, or 0 without names.
    uint32_t readElementNameRef(uint32_t offset) const;
    // The street's records: the name record and every element it lists.
    uint32_t readElementNames(uint32_t offset, std::vector<uint32_t>& list) const;
    bool elementHasHouseNumbers(uint32_t offset) const;
    // The position of a house number along its street.
    MapPoint findHouseNumber(uint32_t offset, uint32_t number, uint32_t& numberFound, uint32_t& record) const;
    // Kind of the name record (kNameKindNone for offset 0, -1 when malformed); the text
    // and the offset of its main record.
    int readNameRecord(uint32_t offset, std::string& text, uint32_t& mainOffset) const;
    MapPoint readNamePosition(uint32_t offset) const;
    // The name of an element or variant record, its parts chosen by mode
    // (a variant record always gives all parts). Search words, when given,
    // count the words of the name that match them in order.
    int decodeName(uint32_t offset, std::string& text, NameMode mode, const std::vector<std::string>* searchWords,
                   int* matchCount, bool useNameTable) const;
    // The word dictionary and name table of the map, opened on first use;
    // null when the map has none.
    NameDictionary* nameDictionary() const;
    NameTable* nameTable() const;

    // --- Grid index and spatial queries (MapFileGrid.cpp) ---
    // Places the reader on a cell; false for a cell outside the grid or a
    // grid without index.
    bool queryGridCell(const GridDescriptor& grid, ElementReader& reader, uint32_t column, uint32_t row) const;
    // Marks the cells that cover the rectangle (grid choice 0: the detail
    // grid; otherwise chosen by the scale); null outside the grid or when
    // cancelled.
    const GridDescriptor* queryRect(CellQuery& state, const MapRect& rect, int gridChoice, int scale,
                                    const std::atomic<bool>* cancel) const;
    // Adds the nearest road elements within `radius` to `results` (keeping
    // the `capacity` nearest); answers the new count. Not sorted. Any
    // thread: each search walks the cells with a state of its own.
    int queryElementsNear(int32_t x, int32_t y, int32_t radius, NearRoadHit* results, int capacity, int count) const;
    // The routing node at a position, -1 when none; `highestClass` 255
    // accepts links of every class.
    int64_t findNodeAt(int32_t x, int32_t y, RoadGraphSection& graph, int highestClass) const;

    File* file() const { return &file_; }

private:
    struct HouseNumberItem {
        uint32_t numbers[4] = {0, 0, 0, 0};  // first and last of side 1, then of side 2
        bool present[4] = {false, false, false, false};
    };
    bool readHouseNumberItems(uint32_t record, std::vector<HouseNumberItem>& items) const;
    int decodeNameAt(uint32_t offset, std::string& text, NameMode mode, const std::vector<std::string>* searchWords,
                     int* matchCount, bool useNameTable, int depth) const;
    int expandName(MapReader& reader, uint32_t end, std::string& text, NameMode mode,
                   const std::vector<std::string>* searchWords, int* matchCount, bool useNameTable) const;

    bool parseHeader();
    bool reject(const std::string& reason);
    void resetHeader();
    bool readHeaderTexts();
    bool readCountryLists();
    bool verifySignature(uint32_t digestOffset);
    void readInfoElement(const std::string& element, const std::string& text, bool characterData);
    // Calls visit for each section until it answers false; false when the
    // chain is damaged (a malformed header or a body beyond the file end).
    bool walkSections(const std::function<bool(const MapSection&)>& visit) const;

    mutable File file_;
    int fileId_ = -1;
    std::string path_;
    std::string fileName_;
    std::string lastError_;
    uint16_t headerWord_ = 0;
    uint32_t directoryOffset_ = 0;
    uint32_t fileSize_ = 0;
    bool sizeDiffers_ = false;
    bool unreadable_ = false;
    uint32_t signedStart_ = 0;
    uint16_t versionMajor_ = kNoVersion;
    uint16_t versionMinor_ = kNoVersion;
    GridDescriptor grids_[2];
    const GridDescriptor* drawGrid_ = &grids_[0];
    std::vector<uint16_t> countries_;
    std::vector<uint16_t> neighbourCountries_;
    bool speedsInMph_ = false;
    bool trafficSide_ = false;
    uint16_t addressFlags_ = 0;
    MapOrigin origins_[2];
    uint32_t poiPhotoSectionLength_ = 0;
    uint32_t poiPhotoSectionOffset_ = 0xFFFFFFFF;
    std::string description_;
    std::string isoCode_;
    std::string packageCode_;
    std::string releaseText_;
    std::string reservedText_;
    std::string countryCodeText_;
    bool countryCodeTextMade_ = false;
    uint32_t laneSectionOffset_ = 0;
    uint32_t laneHeaderValue1_ = 0;
    uint32_t laneHeaderValue2_ = 0;
    uint8_t laneHeaderByte2_ = 0;
    uint8_t laneHeaderByte1_ = 0;
    uint32_t laneSectionLength_ = 0;
    std::unique_ptr<MapInfo> info_;
    mutable std::mutex namesLock_;
    mutable std::unique_ptr<NameDictionary> dictionary_;
    mutable std::unique_ptr<NameTable> nameTable_;
};

}  // namespace korvel
