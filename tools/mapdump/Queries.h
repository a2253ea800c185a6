// The query options of mapdump: the nearest road to a position, the
// elements in a rectangle, a routing node with its links, one grid cell.
#pragma once

#include <string>

namespace korvel {

class MapFile;

namespace mapdump {

// Each prints its answer on stdout; false (with a message on stderr) when
// the argument is malformed or the map cannot answer.
bool printNearest(const MapFile& map, const std::string& latLon);
bool printRect(const MapFile& map, const std::string& corners);
bool printNode(const MapFile& map, const std::string& id);
bool printCell(const MapFile& map, const std::string& columnRow);

}  // namespace mapdump
}  // namespace korvel
