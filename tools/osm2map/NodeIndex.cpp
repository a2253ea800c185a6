/*
 * Packs node locations into difference-coded runs and finds them again by node id. set() appends a
 * node that continues the id order to bytes_ and notes the start of a run in runs_; other nodes go
 * to unsorted_. A lookup decodes the one run that can hold the id and then falls back to a binary
 * search of unsorted_, so sort() has to come between the last out-of-order set() and the lookups.
 */
#include "NodeIndex.h"

#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <exception>

namespace korvel::osm2map {
namespace {

constexpr size_t kRunLength = 32;

// Reads the variable-length numbers of a run; never past its end, whatever
// the bytes hold.
class RunReader {
public:
    RunReader(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}

    bool done() const { return at_ >= end_; }
    uint64_t next() {
        uint64_t value = 0;
        for (int shift = 0; at_ < end_ && shift < 64; shift += 7) {
            const uint8_t byte = *at_++;
            value |= uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) break;
        }
        return value;
    }
    // Undoes the zigzag coding of putSigned(), which keeps small negative numbers short: -2 is
    // stored as 3, and 3 gives 1 ^ -1 = -2 here.
    int64_t nextSigned() {
        const uint64_t v = next();
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }

private:
    const uint8_t* at_;
    const uint8_t* end_;
};

}  // namespace

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02.
void NodeIndex::put(uint64_t value) {
    while (value >= 0x80) {
        bytes_.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    bytes_.push_back(static_cast<uint8_t>(value));
}

void NodeIndex::set(Id id, osmium::Location location) {
    // A repeated id lands here too; if the runs hold it already, get_noexcept() returns that copy,
    // as it looks there first.
    if (count_ > 0 && id <= lastId_) {
        unsorted_.emplace_back(id, location);
        return;
    }
    // A run starts with its id in the run list and its location in full;
    // the nodes after it are differences.
    if (count_ % kRunLength == 0) {
        runs_.push_back({id, bytes_.size()});
        lastLocation_ = osmium::Location(0, 0);
    } else {
        put(id - lastId_);
    }
    // Subtracted in 64 bits, because two 32-bit coordinates can lie further apart than 32 bits can
    // express.
    putSigned(int64_t{location.x()} - lastLocation_.x());
    putSigned(int64_t{location.y()} - lastLocation_.y());
    lastId_ = id;
    lastLocation_ = location;
    ++count_;
}

osmium::Location NodeIndex::get_noexcept(Id id) const noexcept {
    const auto run =
        std::upper_bound(runs_.begin(), runs_.end(), id, [](Id value, const Run& r) { return value < r.firstId; });
    if (run != runs_.begin()) {
        // The last run starting at or before the id is the only one that can hold it, and the next
        // run's offset ends its bytes.
        const uint64_t end = run == runs_.end() ? bytes_.size() : run->offset;
        const Run& at = *(run - 1);
        RunReader reader(bytes_.data() + at.offset, bytes_.data() + end);
        Id current = at.firstId;
        int64_t x = 0, y = 0;
        for (bool first = true; !reader.done() && current <= id; first = false) {
            if (!first) current += reader.next();
            x += reader.nextSigned();
            y += reader.nextSigned();
            if (current == id) return osmium::Location(static_cast<int32_t>(x), static_cast<int32_t>(y));
        }
    }
    const auto found = std::lower_bound(unsorted_.begin(), unsorted_.end(), id,
                                        [](const auto& entry, Id value) { return entry.first < value; });
    return found != unsorted_.end() && found->first == id ? found->second : osmium::Location();
}

osmium::Location NodeIndex::get(Id id) const {
    const osmium::Location location = get_noexcept(id);
    if (!location.valid()) throw osmium::not_found(id);
    return location;
}

size_t NodeIndex::used_memory() const {
    return bytes_.capacity() + runs_.capacity() * sizeof(Run) + unsorted_.capacity() * sizeof(unsorted_[0]);
}

void NodeIndex::clear() {
    bytes_ = decltype(bytes_)();
    runs_ = {};
    unsorted_ = {};
    // A count of zero makes the next set() open a run, which resets lastLocation_ itself.
    count_ = 0;
    lastId_ = 0;
}

void NodeIndex::sort() {
    std::sort(unsorted_.begin(), unsorted_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool readNodeIndex(const std::string& path, NodeIndex& index, std::string& error) {
    try {
        osmium::handler::NodeLocationsForWays<NodeIndex> locations(index);
        osmium::io::Reader reader(path, osmium::osm_entity_bits::node);
        osmium::apply(reader, locations);
        // Closed inside the try block so that an error raised at the end of reading is reported as
        // well.
        reader.close();
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace korvel::osm2map
