/*
 * Reads the arrow sets and the packed records of a lane section, and converts both packed forms to
 * fields and back. Each read empties its output, places the shared reader at the offset and tests
 * the position as it goes; a bad one drops the entries gathered. lastError() keeps the latest
 * failure, so it counts only after a false answer.
 */
#include "mapdata/LaneSection.h"

#include <algorithm>

namespace korvel {

void LaneSet::appendArrows(uint64_t packed) {
    const uint32_t lanes = packed & 15;
    for (uint32_t i = 0; i < lanes; ++i) arrows.push_back(static_cast<uint8_t>((packed >> (4 + 4 * i)) & 15));
}

uint64_t LaneSet::packedArrows() const {
    // The count has four bits, and fifteen arrows fill the 64-bit value exactly; further arrows
    // are dropped.
    const size_t lanes = std::min<size_t>(arrows.size(), 15);
    uint64_t packed = lanes;
    for (size_t i = 0; i < lanes; ++i) packed |= uint64_t{arrows[i] & 15u} << (4 + 4 * i);
    return packed;
}

uint32_t LaneRecord::encode() const {
    // The two flags lie apart, at bits 4 and 22, with bit 21 left zero: flags 2 set bit 22 alone.
    return (valueA & 15u) | ((flags & 1u) << 4) | ((valueB & 511u) << 5) | ((valueC & 7u) << 14) |
           ((valueD & 15u) << 17) | (((flags >> 1) & 1u) << 22);
}

LaneRecord LaneRecord::decode(uint32_t v) {
    LaneRecord r;
    r.valueA = v & 15;
    r.flags = static_cast<uint8_t>(((v >> 4) & 1) | (((v >> 22) & 1) << 1));
    r.valueB = (v >> 5) & 511;
    r.valueC = (v >> 14) & 7;
    r.valueD = (v >> 17) & 15;
    return r;
}

LaneSection::LaneSection(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength)
    : reader_(file, fileId, sectionOffset), length_(sectionLength) {}

bool LaneSection::fail(const std::string& message) {
    error_ = message;
    return false;
}

bool LaneSection::readLaneSets(uint32_t offset, LaneSetList& list) {
    list.sets.clear();
    list.recordListOffset = 0;
    if (offset == 0) return true;
    if (offset >= length_) return fail("lane block outside the lane section");
    reader_.seek(offset);
    list.recordListOffset = reader_.readMbUint32();
    // Each set takes at least two bytes, which bounds the walk.
    for (bool lastSet = false; !lastSet;) {
        LaneSet set;
        set.appendArrows(reader_.readMbUint64());
        for (bool lastPair = false; !lastPair;) {
            const uint16_t w = reader_.readMbUint16();
            if (!inside()) break;
            // Ten bits give the pair, bit 10 ends the set and bit 11, as the set's last pair has
            // it, ends the block: 0xC43 is pair (3, 2) and closes both.
            set.pairs.emplace_back(w & 31, (w >> 5) & 31);
            lastPair = w & 0x400;
            lastSet = w & 0x800;
        }
        if (!inside()) {
            list.sets.clear();
            return fail("lane block runs past the lane section");
        }
        list.sets.push_back(std::move(set));
    }
    return true;
}

bool LaneSection::readLaneRecords(uint32_t offset, std::vector<LaneRecord>& records) {
    records.clear();
    if (offset == 0) return true;
    if (offset >= length_) return fail("lane records outside the lane section");
    reader_.seek(offset);
    const uint8_t count = reader_.readByte();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = reader_.readMbUint32();
        if (!inside()) {
            records.clear();
            return fail("lane records run past the lane section");
        }
        records.push_back(LaneRecord::decode(v));
    }
    return true;
}

}  // namespace korvel
