// The area tree of a map's search data: N records of 16 bytes in depth-first
// order (numbered from 1), each with the index of its last descendant, its
// parent, its name record and the offset of its POI data in the section.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "search/SectionReader.h"

namespace korvel {

struct AreaRecord {
    uint32_t lastDescendant = 0;
    uint32_t parent = 0;  // kNoParent for a root
    uint32_t nameId = 0;
    uint32_t dataOffset = 0;  // 0: the area shares its ancestor's data
};

class AreaTable {
public:
    static constexpr uint32_t kSectionId = 0x5003;
    static constexpr uint32_t kNoParent = 0xFFFFFFFF;
    // Parent chains are followed at most this far.
    static constexpr int kMaxDepth = 32;

    // False (with the reader's error) when the header does not fit.
    bool attach(File* file, int fileId, uint32_t offset, uint32_t length);
    void detach();
    bool present() const { return reader_.present(); }
    uint32_t count() const { return count_; }

    // Reads area n (1..count); false for another index or a record whose
    // parent or last descendant is out of order.
    bool read(uint32_t n, AreaRecord& record);
    // The data range of area n: its own data offset or its nearest
    // ancestor's, up to the data of the next area after its subtree (or the
    // section's end). False when the area has no data.
    bool dataRange(uint32_t n, uint32_t& start, uint32_t& end, uint32_t& owner);

    // Calls visit(category, POI offsets) for each data block in [start,
    // end) until it answers false; false when a block does not fit.
    bool readBlocks(uint32_t start, uint32_t end,
                    const std::function<bool(uint16_t, const std::vector<uint32_t>&)>& visit);

    const std::string& lastError() const { return reader_.lastError(); }

private:
    SectionReader reader_;
    uint32_t count_ = 0;
    uint32_t recordsAt_ = 0;
};

}  // namespace korvel
