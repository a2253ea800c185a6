// The locations of an extract's nodes, read once and shared: the road
// network's pass fills it, and the land cover and landmark readers then read
// only ways and relations, looking their nodes up here instead of each
// building an index of every node again.
//
// It is the largest thing a large extract's conversion holds, so it is kept
// compact: nodes arrive sorted by id, and runs of 32 are stored as the
// differences to the node before (ids and coordinates as variable-length
// numbers, about 7 bytes a node instead of 16), in an anonymous mapping that
// grows in place. A node out of id order goes to a plain sorted list.
#pragma once

#include <osmium/index/detail/mmap_vector_anon.hpp>
#include <osmium/index/map.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/osm/types.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvel::osm2map {

class NodeIndex final : public osmium::index::map::Map<osmium::unsigned_object_id_type, osmium::Location> {
public:
    using Id = osmium::unsigned_object_id_type;

    // The index interface the reader's location handler works with.
    void set(Id id, osmium::Location location) override;
    // The node's location; an invalid one when the index lacks it.
    osmium::Location get_noexcept(Id id) const noexcept override;
    // The same; throws osmium::not_found when the index lacks it.
    osmium::Location get(Id id) const override;
    // Sorts the nodes that came out of order (the runs are sorted already).
    void sort() override;
    size_t size() const override { return count_ + unsorted_.size(); }
    size_t used_memory() const override;
    void clear() override;

private:
    // A run's first node and where its bytes start.
    struct Run {
        Id firstId;
        uint64_t offset;
    };

    void put(uint64_t value);
    void putSigned(int64_t value) { put(static_cast<uint64_t>((value << 1) ^ (value >> 63))); }

    osmium::detail::mmap_vector_anon<uint8_t> bytes_;
    std::vector<Run> runs_;
    std::vector<std::pair<Id, osmium::Location>> unsorted_;
    size_t count_ = 0;
    Id lastId_ = 0;
    osmium::Location lastLocation_;
};

// Fills `index` with every node of the extract; false with a message.
bool readNodeIndex(const std::string& path, NodeIndex& index, std::string& error);

}  // namespace korvel::osm2map
