// One open map of the registry: its file with the section readers that
// routing, lanes and names need, and the map's own settings. Also the bits
// of a map's registry flags word.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class AttributeAccessor;
class CodeRecordSection;
class LaneInfoList;
class LaneSection;
class MapFile;
class NameTable;
class RoadAttributes;
class RoadGraphSection;
class TextRecordSection;

namespace MapFlags {
// The map's format version is exactly 2.18.
inline constexpr uint32_t Compatible = 0x1;
// The map serves the countries of its country list.
inline constexpr uint32_t Chosen = 0x8;
// The file's size differs from its header's: the map is listed, as damaged,
// and takes part in nothing else.
inline constexpr uint32_t Hidden = 0x10;
// The first country code is the group's main code or one of its members.
inline constexpr uint32_t GroupMember = 0x200;
// A group member whose release agrees with the group's main map.
inline constexpr uint32_t GroupReleaseMatch = 0x400;
// The map's search data was attached.
inline constexpr uint32_t SearchReady = 0x800;
}  // namespace MapFlags

class MapEntry {
public:
    static constexpr uint32_t kDefaultMaxSnapDistance = 2000;

    explicit MapEntry(std::unique_ptr<MapFile> file);
    virtual ~MapEntry();
    MapEntry(const MapEntry&) = delete;
    MapEntry& operator=(const MapEntry&) = delete;

    // Usable for a country query: compatible and chosen.
    bool servesCountries() const;
    // Takes part in the country choice: compatible and not hidden.
    bool takesPart() const;
    bool hasFlags(uint32_t flags) const;
    // The first country of the map's list; 0xFFFF when it lists none.
    uint16_t firstCountry() const;

    // Reads the map's settings section (snap distance, texts of the search).
    void readMapSettings();

    // Declared first so that the readers over its file go before it.
    std::unique_ptr<MapFile> mapFile;
    std::unique_ptr<RoadAttributes> roadAttributes;
    std::unique_ptr<AttributeAccessor> attributeAccessor;
    // Declared after the attribute objects it reads: destroyed first.
    std::unique_ptr<RoadGraphSection> routeGraph;
    std::unique_ptr<LaneSection> laneSection;
    // The junction lanes and signposts the lane assistant shows.
    std::unique_ptr<LaneInfoList> junctionLanes;
    std::unique_ptr<CodeRecordSection> codeRecords;
    std::unique_ptr<NameTable> nameTable;
    std::unique_ptr<TextRecordSection> textRecords;
    uint16_t registryIndex = 0;
    uint32_t maxSnapDistance = kDefaultMaxSnapDistance;
    uint8_t minNet2Class = 0;
    bool areaExpansion = true;
    bool policeNumbers = true;
    std::string wordDelimiters;
    std::string ignoreCharacters;
};

}  // namespace korvel
