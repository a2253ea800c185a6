// Encoders of the smaller map sections: the paged compressed container, text
// records, code records, lanes, the node matrix, the name table and the word
// dictionary. Each answers the section body; the map writer places it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "map/ByteBuffer.h"
#include "mapdata/LaneSection.h"
#include "mapdata/PoiDetailTable.h"

namespace korvel::mapwriter {

// The content cut into 4096-byte pages, each compressed on its own with zlib,
// after a 16-byte header (0xCAFE, content size, page parameter, page table
// offset) and followed by the page table. Fails (empty result) when a page
// does not compress into 4096 bytes.
std::optional<std::vector<uint8_t>> compressSection(const std::vector<uint8_t>& content, uint32_t pageParameter = 4096);

// A text in one language or several: (language byte, text) segments. Texts
// must not contain the bytes 0 and 1.
struct MultiText {
    std::string plain;
    std::vector<std::pair<uint8_t, std::string>> languages;  // non-empty: multi-language
};

// One record of the text record section; absent fields are left out and the
// record's flags say which are present. The fields stand in flag-bit order
// and are named after what a POI's details read from them; no reader shows
// otherText.
struct TextRecord {
    MultiText name;
    std::optional<std::string> phone, email, webpage;
    std::optional<uint32_t> number;
    std::optional<MultiText> otherText, address;
    std::optional<std::string> fax;
    std::optional<std::vector<uint32_t>> list;
};

// Text records back to back; add answers the record's content offset, which
// the search data refers to. The section is compressed without a header.
class TextRecordWriter {
public:
    uint32_t add(const TextRecord& record);
    bool empty() const { return content_.size() == 0; }
    std::optional<std::vector<uint8_t>> build() const { return compressSection(content_.bytes()); }

private:
    ByteBuffer content_;
};

// The contact details of one point of interest, by its record's file offset.
struct PoiDetailEntry {
    uint32_t poiOffset = 0;
    std::string name;
    PoiContact contact;
    PoiPictures pictures;
};

// The text records of the POI details (the layout PoiDetailTable reads): the
// index chain, then one record per entry. Texts are cut to 255 bytes and
// lose the bytes 0 and 1. The entries need not be sorted.
TextRecordWriter buildPoiDetailRecords(std::vector<PoiDetailEntry> entries);

struct CodeRecord {
    std::string code;  // at most 4 bytes
    uint32_t values[4] = {0, 0, 0, 0};
};

std::vector<uint8_t> buildCodeRecordSection(uint32_t firstWord, uint16_t secondWord,
                                            const std::vector<CodeRecord>& records);

// The lane section: ten header bytes, then lane blocks; addBlock answers the
// block's offset in the section, which a link's attributes carry.
class LaneSectionWriter {
public:
    LaneSectionWriter(uint32_t firstHeaderValue = 0, uint32_t secondHeaderValue = 0, uint8_t firstHeaderByte = 0,
                      uint8_t secondHeaderByte = 0);
    // At least one set, each with at most 15 arrows and at least one pair.
    // The block's record list follows the sets.
    uint32_t addBlock(const std::vector<LaneSet>& sets, const std::vector<LaneRecord>& records);
    std::vector<uint8_t> build() const { return body_.bytes(); }
    bool empty() const { return body_.size() == kHeaderSize; }

private:
    static constexpr uint32_t kHeaderSize = 10;
    ByteBuffer body_;
};

// Node numbers in ascending order and the N x N values, row by row.
std::vector<uint8_t> buildNodeMatrixSection(const std::vector<uint32_t>& nodes, const std::vector<uint32_t>& values);

// Name ids (any order) mapped to lists of word tokens.
std::vector<uint8_t> buildNameTableSection(const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& entries,
                                           uint32_t firstWord = 0);

// Word table: entry t is the word of token t, empty for tokens without a word.
std::vector<uint8_t> buildDictionarySection(const std::vector<std::string>& words, uint32_t longestName,
                                            uint32_t secondCount = 0);

}  // namespace korvel::mapwriter
