// The locations of an extract's nodes, read once and shared: the road
// network's pass fills it, and the land cover and landmark readers then read
// only ways and relations, looking their nodes up here instead of each
// building an index of every node again. The index is a sorted list of (id,
// location) in an anonymous mapping that grows in place: a growing vector
// would hold its old and new copies at once, and this list is the largest
// thing a large extract's conversion holds.
#pragma once

#include <osmium/index/map/sparse_mmap_array.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/osm/types.hpp>

#include <string>

namespace korvel::osm2map {

using NodeIndex = osmium::index::map::SparseMmapArray<osmium::unsigned_object_id_type, osmium::Location>;

// Fills `index` with every node of the extract; false with a message.
bool readNodeIndex(const std::string& path, NodeIndex& index, std::string& error);

}  // namespace korvel::osm2map
