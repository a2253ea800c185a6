/*
 * Builds the section in one buffer: the constructor writes the header and table, then addLaneData
 * appends one road's sets and answers where they start. Since the header takes at least 12 bytes,
 * that offset cannot be 0.
 */
#include "map/JunctionLaneWriter.h"

#include <algorithm>

namespace korvel::mapwriter {

namespace {

// Without a terminator the reader relies on the count, so a short list is padded: count 3 with
// values 7, 9 gives 7, 9, 0.
void writeList(const std::vector<uint32_t>& values, uint32_t count, bool zeroTerminated, ByteBuffer& out) {
    if (zeroTerminated) {
        for (uint32_t v : values) out.mbUint32(v);
        out.mbUint32(0);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) out.mbUint32(i < values.size() ? values[i] : 0);
}

}  // namespace

JunctionLaneWriter::JunctionLaneWriter(std::vector<LaneInfoList::TableEntry> table, uint32_t firstHeaderValue,
                                       uint32_t secondHeaderValue, uint8_t byteA, uint8_t byteB) {
    body_.u32(firstHeaderValue);
    body_.u32(secondHeaderValue);
    body_.u8(byteA);
    body_.u8(byteB);
    body_.u16(static_cast<uint16_t>(table.size()));
    for (const LaneInfoList::TableEntry& e : table) {
        body_.u32(e.position);
        body_.u32(e.shieldId);
    }
    headerSize_ = body_.size();
}

void JunctionLaneWriter::writeRecord(const LaneSignRecord& r, ByteBuffer& out) {
    const uint32_t word = r.packedWord();
    out.mbUint32(word);
    // The count the reader will take from the word (a count out of range is cut).
    const uint32_t m = LaneSignRecord::unpack(word).valueCount;
    if (r.kind != kSignShield) {
        writeList(r.list(5), m, false, out);
        return;
    }
    out.mbUint32(r.tableIndex);
    const uint32_t f = r.listFlags;
    // A list that another one follows ends with 0; the last has m values. With flags 3, list 1 is
    // terminated and list 2 counted.
    const bool laterListsFollow = (f & 4) || (f & 16);
    if (f & 1) writeList(r.list(1), m, laterListsFollow || ((f & 2) && !(f & 8)), out);
    if ((f & 2) && !(f & 8)) writeList(r.list(2), m, laterListsFollow, out);
    if (f & 4) writeList(r.list(3), m, (f & 16) != 0, out);
    if (f & 16) writeList(r.list(4), m, false, out);
}

uint32_t JunctionLaneWriter::addLaneData(const std::vector<JunctionLaneSet>& sets) {
    const uint32_t offset = body_.size();
    body_.mbUint32(static_cast<uint32_t>(sets.size()));
    for (const JunctionLaneSet& set : sets) {
        const size_t lanes = std::min<size_t>(set.arrows.size(), 15);
        uint64_t packed = lanes;
        // The lane count fills the low four bits: arrows 1 and 4 give 0x412. Fifteen lanes use
        // exactly 64 bits.
        for (size_t i = 0; i < lanes; ++i) packed |= uint64_t{set.arrows[i] & 15u} << (4 + 4 * i);
        body_.mbUint64(packed);
        // Collected apart because their byte length goes out before them.
        ByteBuffer records;
        for (const LaneSignRecord& r : set.records) writeRecord(r, records);
        body_.mbUint32(records.size());
        body_.append(records.bytes());
    }
    return offset;
}

}  // namespace korvel::mapwriter
