// Writes ".zbi" archives in the layout ZbiArchive reads: header, information
// block with its signature, the name trie (children before their parents),
// the entries as they are, and the checksum over the whole file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvel::tools {

struct ZbiInfoSpec {
    bool extended = false;     // flag bit 3 instead of bit 2
    uint32_t trieOptions = 0;  // flag bits 0 and 1
    uint32_t headerWord = 0;
    uint8_t infoVersion = 4;
    uint16_t versionMajor = 1;  // at most 14 bits each
    uint16_t versionMinor = 0;
    // The descriptive texts; the fourth is written from version 4 on.
    std::array<std::string, 4> texts = {"Korvel"};
    // Version 4 and later:
    uint8_t variant = 0;
    uint32_t extraWord = 0;
    std::vector<std::pair<std::string, std::string>> pairs;
    // Below version 4, extended kind only:
    std::array<std::string, 2> extraTexts;
};

struct ZbiEntrySpec {
    std::string name;  // digits, letters, '/', '-', '.', '_'; case does not count
    std::vector<uint8_t> bytes;
};

// Positions a test may want to corrupt.
struct ZbiLayout {
    uint32_t dataBase = 0;
    uint32_t rootOffset = 0;
    uint32_t infoOffset = 0;
    uint32_t checksumOffset = 0;
    uint32_t infoVersionOffset = 0;
};

// The largest archive: sizes and offsets are 32-bit fields.
constexpr uint64_t kZbiMaxArchiveBytes = UINT32_MAX;

// The archive bytes; false with a message for a bad or duplicate name, a
// text the block cannot hold or entries larger than an archive can be.
bool buildZbi(const std::vector<ZbiEntrySpec>& entries, const ZbiInfoSpec& info, std::vector<uint8_t>& out,
              std::string& error, ZbiLayout* layout = nullptr);

// The checksum the reader computes: CRC-32 of the bytes before the stored
// checksum plus that of the bytes after the information version.
uint32_t zbiChecksum(const std::vector<uint8_t>& bytes, uint32_t checksumOffset);

}  // namespace korvel::tools
