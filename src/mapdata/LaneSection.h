// The lane section of a map: for a road link, the lane sets of the junction
// it leads into (an arrow code per lane, connection pairs per set) and a list
// of packed lane records.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datafile/MapFormat.h"
#include "datafile/MapReader.h"

namespace korvel {

struct LaneSet {
    std::vector<uint8_t> arrows;                     // one 4-bit code per lane, first lane first
    std::vector<std::pair<uint8_t, uint8_t>> pairs;  // (first value, second value), each 0-31

    size_t arrowCount() const { return arrows.size() & 0xFF; }
    // Appends the lane count's arrow codes from a packed lane-set value.
    void appendArrows(uint64_t packed);
    // The packed value: the lane count (at most 15) and an arrow per lane.
    uint64_t packedArrows() const;
};

struct LaneSetList {
    uint32_t recordListOffset = 0;
    std::vector<LaneSet> sets;
};

struct LaneRecord {
    uint16_t valueB = 0;  // 9 bits
    uint8_t flags = 0;    // 2 bits
    uint8_t valueA = 0;   // 4 bits
    uint8_t valueC = 0;   // 3 bits
    uint8_t valueD = 0;   // 4 bits

    static LaneRecord decode(uint32_t packed);
    uint32_t encode() const;
};

class LaneSection {
public:
    static constexpr uint32_t kSectionId = kSectionLanes;

    LaneSection(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength);

    // The lane block at `offset` of the section; offset 0 leaves the list
    // empty. False with lastError() when the block is malformed (the list is
    // then empty).
    bool readLaneSets(uint32_t offset, LaneSetList& list);
    // The record list at `offset`; offset 0 reads nothing.
    bool readLaneRecords(uint32_t offset, std::vector<LaneRecord>& records);

    const std::string& lastError() const { return error_; }

private:
    bool fail(const std::string& message);
    bool inside() const { return !reader_.failed() && reader_.tell() <= length_; }

    MapReader reader_;
    uint32_t length_;
    std::string error_;
};

}  // namespace korvel
