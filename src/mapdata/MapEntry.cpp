/*
 * Answers questions about one registered map from its file's registry flags and country list, and
 * fills the entry's own settings from a section of that file. readMapSettings() finds the section,
 * reads its body through a separate File and hands the text to the element walk, which stores the
 * elements it knows in fields of the entry. A setting the section does not give keeps its default.
 */
#include "mapdata/MapEntry.h"

#include "core/io/File.h"
#include "core/io/XmlElementWalk.h"
#include "mapdata/AttributeAccessor.h"
#include "mapdata/LaneInfoList.h"
#include "mapdata/LaneSection.h"
#include "mapdata/MapFile.h"
#include "mapdata/NameTable.h"
#include "mapdata/RoadAttributes.h"
#include "mapdata/RoadGraphSection.h"
#include "mapdata/TextRecordSection.h"

#include <cstdlib>

namespace korvel {

namespace {

constexpr uint32_t kSettingsSectionId = 0x5008;

// The number at the start of a text, as "%d" or "%u" reads it; false when
// there is none.
bool leadingNumber(const std::string& text, long long& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtoll(begin, &end, 10);
    // strtoll leaves end at begin when it converts nothing, which tells "abc" (false) from "0"
    // (true, value 0); "12abc" gives 12.
    return end != begin;
}

}  // namespace

MapEntry::MapEntry(std::unique_ptr<MapFile> file) : mapFile(std::move(file)) {}

// Defined here because the header only forward declares most reader types, and unique_ptr needs
// them complete to delete them.
MapEntry::~MapEntry() = default;

bool MapEntry::hasFlags(uint32_t flags) const {
    // Every asked bit has to be set: a word of 0x1 does not meet 0x9. An entry without a file has
    // no flags.
    return mapFile && (mapFile->registryFlags & flags) == flags;
}

uint16_t MapEntry::firstCountry() const {
    return mapFile && !mapFile->countries().empty() ? mapFile->countries().front() : uint16_t(0xFFFF);
}

bool MapEntry::servesCountries() const {
    return hasFlags(MapFlags::Compatible | MapFlags::Chosen);
}

bool MapEntry::takesPart() const {
    return hasFlags(MapFlags::Compatible);
}

// Needs a mapFile; unlike the queries above, it does not test for one.
void MapEntry::readMapSettings() {
    uint32_t length = 0;
    if (mapFile->findSection(kSettingsSectionId, &length) == 0) {
        return;
    }
    File file;
    std::string text(length, '\0');
    if (!mapFile->openSectionStream(kSettingsSectionId, file) ||
        file.read(text.data(), length) != static_cast<int64_t>(length)) {
        return;
    }
    // The text ends at its first zero byte.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    walkXmlElements(text, [this](const std::string& element, const std::string& value, bool characterData) {
        long long number = 0;
        if (characterData) {
            if (element == "wordDelimiters") {
                wordDelimiters = value;
            } else if (element == "ignoreCharacters") {
                ignoreCharacters = value;
            }
        } else if (element == "minNet2Class") {
            if (leadingNumber(value, number)) {
                minNet2Class = static_cast<uint8_t>(number);
            }
        } else if (element == "maxSnapDistance") {
            if (leadingNumber(value, number)) {
                // The text "2" gives 2000, the same as the default.
                maxSnapDistance = static_cast<uint32_t>(number) * 1000u;
            }
        } else if (element == "areaExpansion") {
            // Only the exact text "true" switches it on; "1" switches it off.
            areaExpansion = value == "true";
        } else if (element == "policeNumbers") {
            policeNumbers = value == "true";
        }
    });
}

}  // namespace korvel
