/*
 * Reads the area tree of a map section and the POI blocks that belong to its areas. attach() finds
 * and bounds the records, after which read() can compute an address from an index. dataRange()
 * climbs and scans the tree for an area's byte range, which readBlocks() then decodes. All of them
 * move the one shared reader, so each read seeks first.
 */
#include "search/AreaTable.h"

namespace korvel {

bool AreaTable::attach(File* file, int fileId, uint32_t offset, uint32_t length) {
    // Cleared first, so that after a failed attach read() refuses every index.
    count_ = 0;
    reader_.attach(file, fileId, offset, length);
    uint32_t n = 0;
    if (!reader_.u32(n)) return false;
    // The triples ahead of the records are not used by the search; skipped.
    for (uint32_t v = 0;;) {
        if (!reader_.varint(v)) return false;
        if (v == 0) break;
        if (!reader_.varint(v) || !reader_.varint(v)) return false;
    }
    // Records start at the next multiple of 4: position 21 becomes 24, and 24 stays.
    recordsAt_ = (reader_.tell() + 3) & ~3u;
    // Computed in 64 bits, since a damaged count times 16 could wrap around in 32 and pass.
    if (uint64_t{recordsAt_} + uint64_t{n} * 16 > length) {
        reader_.fail("the area records do not fit in the section");
        return false;
    }
    count_ = n;
    return true;
}

void AreaTable::detach() {
    reader_.detachSection();
    count_ = 0;
}

bool AreaTable::read(uint32_t n, AreaRecord& record) {
    if (n == 0 || n > count_) return false;
    if (!reader_.at(recordsAt_ + 16 * (n - 1)) || !reader_.u32(record.lastDescendant) || !reader_.u32(record.parent) ||
        !reader_.u32(record.nameId) || !reader_.u32(record.dataOffset))
        return false;
    // Depth-first order: parents come before their children, subtrees end
    // inside the table. This also keeps every parent chain finite.
    if (record.lastDescendant < n || record.lastDescendant > count_ ||
        (record.parent != kNoParent && (record.parent == 0 || record.parent >= n))) {
        reader_.fail("area " + std::to_string(n) + " is out of order");
        return false;
    }
    return true;
}

bool AreaTable::dataRange(uint32_t n, uint32_t& start, uint32_t& end, uint32_t& owner) {
    AreaRecord record;
    if (!read(n, record)) return false;
    owner = record.nameId;
    start = record.dataOffset;
    // Taken before the climb overwrites the record. If area 5 ends its subtree at 7, the scan for
    // the end begins at 8.
    const uint32_t after = record.lastDescendant + 1;
    for (int depth = 0; start == 0 && record.parent != kNoParent && depth < kMaxDepth; ++depth) {
        if (!read(record.parent, record)) return false;
        start = record.dataOffset;
        owner = record.nameId;
    }
    end = reader_.length();
    for (uint32_t k = after; k <= count_; ++k) {
        AreaRecord next;
        if (!read(k, next)) return false;
        if (next.dataOffset != 0) {
            end = next.dataOffset;
            break;
        }
    }
    return start != 0 && start < reader_.length() && start <= end && end <= reader_.length();
}

bool AreaTable::readBlocks(uint32_t start, uint32_t end,
                           const std::function<bool(uint16_t, const std::vector<uint32_t>&)>& visit) {
    std::vector<uint32_t> offsets;
    uint32_t position = start;
    while (position < end) {
        uint32_t category = 0, length = 0;
        if (!reader_.at(position) || !reader_.varint(category) || !reader_.varint(length)) return false;
        const uint64_t blockEnd = uint64_t{reader_.tell()} + length;
        if (blockEnd > end) {
            reader_.fail("a POI block runs past its area's data");
            return false;
        }
        offsets.clear();
        // Offsets are stored as steps from the previous one: 10, 5, 7 become 10, 15, 22. The
        // vector is reused for the next block, so a visitor must copy what it keeps.
        for (uint32_t offset = 0, step = 0; reader_.tell() < blockEnd;) {
            if (!reader_.varint(step)) return false;
            offset += step;
            offsets.push_back(offset);
        }
        position = static_cast<uint32_t>(blockEnd);
        if (!visit(static_cast<uint16_t>(category), offsets)) return true;
    }
    return true;
}

}  // namespace korvel
