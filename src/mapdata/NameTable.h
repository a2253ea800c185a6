// The name table of a map: name ids mapped to lists of word tokens, kept as
// fixed-size records sorted by id and found by binary search.
#pragma once

#include <cstdint>
#include <string>

#include "datafile/MapReader.h"

namespace korvel {

class NameDictionary;

// Binary search for `key` among `count` records of `recordSize` bytes that
// start at `tableStart` of the reader, each beginning with its u32 key. On a
// hit the reader stands just after the record's key.
bool findRecord(MapReader& reader, uint32_t key, uint32_t count, uint32_t recordSize, uint32_t tableStart);

class NameTable {
public:
    static constexpr uint32_t kSectionId = 0x500F;
    static constexpr uint32_t kRecordSize = 8;
    static constexpr uint32_t kTableStart = 8;

    NameTable(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength);

    bool isValid() const { return valid_; }
    uint32_t count() const { return count_; }
    uint32_t firstWord() const { return firstWord_; }

    uint32_t readKey(uint32_t i);
    // The offset of the id's word list.
    bool find(uint32_t nameId, uint32_t& offset);
    bool contains(uint32_t nameId) {
        uint32_t offset = 0;
        return find(nameId, offset);
    }
    // Appends the id's words, expanded by the dictionary; answers the bytes
    // appended, 0 for an unknown id or a malformed word list.
    uint32_t decodeWords(NameDictionary* dictionary, uint32_t nameId, std::string& out, bool& raw,
                         bool noSpace = false);

private:
    File* file_;
    int fileId_;
    uint32_t offset_;
    uint32_t length_;
    uint32_t firstWord_ = 0;
    uint32_t count_ = 0;
    bool valid_ = false;
};

}  // namespace korvel
