// Writes a map file that MapFile accepts: the fixed header, the two grid
// descriptors, the signed block of texts and country lists with its SHA-1
// signature, the header values, the 4-byte-aligned section chain, the file
// size and the whole-file CRC-32.
//
// Use: set the header fields, add sections (their bodies may be given or
// replaced later), ask where a body will lie if a section must point into
// itself, then finish().
#pragma once

#include "mapdata/MapFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvel::mapwriter {

struct MapHeaderFields {
    uint16_t versionMajor = 2;
    uint16_t versionMinor = 18;
    uint16_t headerWord = 0;
    GridDescriptor overviewGrid = GridDescriptor::make(0, 0, 1, 1, 0, 0, 0);
    GridDescriptor detailGrid = GridDescriptor::make(0, 0, 1, 1, 0, 0, 0);
    std::string description;
    std::string packageCode;
    std::string releaseText;
    std::string isoCode;
    // Written only for versions that carry it (mapHasReservedText).
    std::string reservedText;
    // The first code may be 0 (a base map); no other code may be 0. An empty
    // list is written as the single code 0.
    std::vector<uint16_t> countries;
    std::vector<uint16_t> neighbourCountries;
    bool trafficSide = false;
    // MapFile::kHouseNumbersPresent, MapFile::kNumbersBeforeStreet.
    uint16_t addressFlags = 0;
    bool speedsInMph = false;
    MapOrigin origins[2];
};

class MapWriter {
public:
    MapHeaderFields& header() { return header_; }
    const MapHeaderFields& header() const { return header_; }

    // Appends a section to the chain; answers its index.
    size_t addSection(uint32_t id, std::vector<uint8_t> body = {});
    void setSectionBody(size_t index, std::vector<uint8_t> body);
    size_t sectionCount() const { return sections_.size(); }

    // File offset of a section's body. It depends on the header and on the
    // bodies of the sections before it, never on the section's own body:
    // section lengths are written in the full five-byte form.
    uint32_t sectionBodyOffset(size_t index) const;
    uint32_t directoryOffset() const;

    // The whole file; false with a reason when the header breaks the limits
    // of the format (signed span, 512-byte header) or a country list holds a
    // misplaced 0.
    bool build(std::vector<uint8_t>& image, std::string* error = nullptr) const;
    // The same bytes without the checks, for fixtures of broken maps.
    std::vector<uint8_t> buildUnchecked() const;
    bool finish(const std::string& path, std::string* error = nullptr) const;

private:
    struct Section {
        uint32_t id;
        std::vector<uint8_t> body;
    };
    struct HeaderLayout {
        std::vector<uint8_t> bytes;
        uint32_t signedStart;
        uint32_t digestOffset;
    };

    HeaderLayout buildHeader() const;
    bool check(const HeaderLayout& layout, std::string* error) const;
    using ByteSink = std::function<void(const uint8_t*, size_t)>;
    std::vector<uint8_t> finalHeader(HeaderLayout layout) const;
    uint32_t fileSize(uint32_t directory) const;
    void emitSections(uint32_t directory, const ByteSink& sink) const;
    uint32_t checksum(const std::vector<uint8_t>& header) const;
    std::vector<uint8_t> finishedHeader(HeaderLayout layout) const;
    std::vector<uint8_t> assemble(HeaderLayout layout) const;

    MapHeaderFields header_;
    std::vector<Section> sections_;
};

// Replaces a file with the bytes as a whole, or leaves it as it was.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Damage for tests of the readers.
void flipByte(std::vector<uint8_t>& image, size_t offset);
void setStoredFileSize(std::vector<uint8_t>& image, uint32_t size);
void truncateImage(std::vector<uint8_t>& image, size_t size);

}  // namespace korvel::mapwriter
