// The junction lane section of a map: a table of shared sign entries, then
// per road the lane sets of the junction ahead (lane arrows and the sign
// records of road numbers, exit numbers, destinations and directions) that
// the lane assistant shows before the junction.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datafile/MapReader.h"

namespace korvel {

class File;
class NameDictionary;
class NameTable;

// Record kinds of a sign record.
enum LaneSignKind : uint8_t {
    kSignDestination = 0,
    kSignShield = 1,  // a road number with a shield of the table
    kSignExit = 3,    // an exit number
    kSignNone = 6,
};

// Record types: how an element of the record is drawn.
enum LaneSignType : uint8_t {
    kSignTypeOther = 0,
    kSignTypeShield = 1,
    kSignTypeText = 2,
};

// One sign record of a lane set.
struct LaneSignRecord {
    static constexpr uint32_t kNoShield = 0xFFFFFFFF;

    uint32_t valueCount = 0;      // m: values of each fixed-length list
    uint8_t kind = 0;             // 0-7
    bool storedFlag = false;      // bit 5: kept, read by nothing
    bool countedFlag = false;     // bit 6: counted per lane set
    uint8_t listFlags = 0;        // 5 bits: which of lists 1-4 follow
    bool storedHighFlag = false;  // bit 12: kept, read by nothing
    uint8_t compass = 0;          // 0 none, 1 North, 2 East, 3 South, 4 West
    bool wide = false;
    // Lists 1-5 at indices 0-4: road numbers, their second list, list 3,
    // list 4, and the name ids of the record's text.
    std::array<std::vector<uint32_t>, 5> lists;
    uint32_t tableIndex = 0;
    uint32_t position = 0;
    uint32_t shieldId = kNoShield;
    uint8_t type = kSignTypeOther;
    bool list2IsCopy = false;

    const std::vector<uint32_t>& list(int n) const { return lists[size_t(n - 1)]; }

    // The packed value that opens the record, and the fields it gives
    // (count, kind, flags, compass, record type).
    uint32_t packedWord() const;
    static LaneSignRecord unpack(uint32_t w);
};

// One group of lanes at a junction with its signs.
struct LaneSetRecord {
    uint32_t recordListLength = 0;
    std::vector<std::unique_ptr<LaneSignRecord>> records;
    std::vector<uint8_t> arrows;  // one 4-bit code per lane, first lane first
    // Set by the route guidance.
    bool usedByRoute = false;
    bool highlighted = false;
    uint32_t shieldRecords = 0;
    uint32_t textRecords = 0;
    uint32_t list1Records = 0;
    uint32_t copyFreeList2Records = 0;
    uint32_t countedFlagRecords = 0;
};

using LaneSetRecords = std::vector<std::unique_ptr<LaneSetRecord>>;

class LaneInfoList {
public:
    static constexpr uint32_t kSectionId = 0x500D;
    static constexpr uint32_t kHeaderSize = 12;

    struct TableEntry {
        uint32_t position = 0;
        uint32_t shieldId = LaneSignRecord::kNoShield;
    };

    // Places a reader on the section of a map file and reads its header and
    // table; a section that cannot be read leaves the table empty.
    LaneInfoList(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength);
    // The same over a section body in memory (kept by the caller).
    LaneInfoList(const uint8_t* data, size_t size);
    static std::unique_ptr<LaneInfoList> build(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength);

    // Reads the lane sets at `offset` (counted from the section's start)
    // into `list`; answers how many the data announces, 0 for none. A
    // malformed block leaves the list empty, answers 0 and sets lastError().
    uint32_t lookup(uint32_t offset, LaneSetRecords& list);
    static void clear(LaneSetRecords& list) { list.clear(); }

    uint32_t firstHeaderValue() const { return firstHeaderValue_; }
    uint32_t secondHeaderValue() const { return secondHeaderValue_; }
    uint8_t byteA() const { return byteA_; }
    uint8_t byteB() const { return byteB_; }
    const std::vector<TableEntry>& table() const { return table_; }
    const std::string& lastError() const { return error_; }

private:
    void readHeader();
    bool readLaneSet(LaneSetRecord& set);
    bool readRecord(uint32_t end, uint32_t index, LaneSignRecord& record);
    bool readList(uint32_t end, uint32_t count, bool zeroTerminated, std::vector<uint32_t>& out);
    bool ok(uint32_t end) const { return !reader_.failed() && reader_.tell() <= end; }
    void restart();
    uint32_t fail(const std::string& message);

    MapReader reader_;
    File* file_ = nullptr;
    int fileId_ = 0;
    uint32_t sectionOffset_ = 0;
    const uint8_t* data_ = nullptr;
    uint32_t length_ = 0;
    uint32_t firstHeaderValue_ = 0;
    uint32_t secondHeaderValue_ = 0;
    uint8_t byteA_ = 0;
    uint8_t byteB_ = 0;
    std::vector<TableEntry> table_;
    std::string error_;
};

// The text of a sign record's name id from the map's name table; empty
// when the id is unknown.
std::string laneSignName(NameTable& names, NameDictionary* dictionary, uint32_t nameId);

}  // namespace korvel
