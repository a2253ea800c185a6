// Reads outside bytes as a junction lane section: the header and table, then
// lane data at a few offsets (the first bytes of the input choose them), and
// checks that every record the reader hands out keeps to its own counts.
#include "mapdata/LaneInfoList.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void lookupAt(korvel::LaneInfoList& lanes, uint32_t offset) {
    korvel::LaneSetRecords list;
    const uint32_t sets = lanes.lookup(offset, list);
    check(list.size() == sets);
    for (const auto& set : list) {
        check(set->arrows.size() <= 15);
        for (const auto& record : set->records) {
            check(record->kind < 8);
            if (record->kind != korvel::kSignShield) check(record->list(5).size() == record->valueCount);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::LaneInfoList lanes(data, size);
    check(uint64_t{lanes.table().size()} * 8 + korvel::LaneInfoList::kHeaderSize <= size || lanes.table().empty());
    // Every offset after the header and table, and one beyond the data.
    const uint32_t start = static_cast<uint32_t>(korvel::LaneInfoList::kHeaderSize + lanes.table().size() * 8);
    for (uint32_t offset = start; offset < size && offset < start + 64; ++offset) lookupAt(lanes, offset);
    lookupAt(lanes, static_cast<uint32_t>(size) + 1);
    return 0;
}
