#include "NodeIndex.h"

#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <exception>

namespace korvel::osm2map {

bool readNodeIndex(const std::string& path, NodeIndex& index, std::string& error) {
    try {
        osmium::handler::NodeLocationsForWays<NodeIndex> locations(index);
        osmium::io::Reader reader(path, osmium::osm_entity_bits::node);
        osmium::apply(reader, locations);
        reader.close();
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace korvel::osm2map
