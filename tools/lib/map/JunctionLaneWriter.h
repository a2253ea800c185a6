// The junction lane section: the header words, the table of shared sign
// entries, then the lane data of roads; addLaneData answers the offset that
// a road's link carries to find its lane data.
#pragma once

#include <cstdint>
#include <vector>

#include "map/ByteBuffer.h"
#include "mapdata/LaneInfoList.h"

namespace korvel::mapwriter {

struct JunctionLaneSet {
    std::vector<uint8_t> arrows;  // at most 15 lanes, 4-bit codes
    // Each record's packed fields come from the record (packedWord); its
    // fixed-length lists must hold valueCount values, its 0-terminated lists
    // no 0.
    std::vector<LaneSignRecord> records;
};

class JunctionLaneWriter {
public:
    explicit JunctionLaneWriter(std::vector<LaneInfoList::TableEntry> table = {}, uint32_t firstHeaderValue = 0,
                                uint32_t secondHeaderValue = 0, uint8_t byteA = 0, uint8_t byteB = 0);

    // Answers the data's offset in the section (never 0).
    uint32_t addLaneData(const std::vector<JunctionLaneSet>& sets);
    std::vector<uint8_t> build() const { return body_.bytes(); }
    bool empty() const { return body_.size() == headerSize_; }

private:
    static void writeRecord(const LaneSignRecord& record, ByteBuffer& out);

    ByteBuffer body_;
    uint32_t headerSize_ = 0;
};

}  // namespace korvel::mapwriter
