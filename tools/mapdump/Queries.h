// The query options of mapdump: the nearest road to a position, the
// elements in a rectangle, a routing node with its links, one grid cell.
#pragma once

#include "common/ToolPosition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class MapFile;

namespace mapdump {

// The largest routing node number a map can hold.
constexpr uint32_t kMaxNode = 0xFFFFFF;

// One query option with its value read.
struct Query {
    std::string option;                          // "--near", "--rect", "--node" or "--cell"
    std::vector<tools::ToolPosition> positions;  // --near: one; --rect: two corners
    uint32_t numbers[2] = {};                    // --node: the node; --cell: column and row
};

// False with `error` naming the option or its value when either is wrong;
// read before the map is opened, so a typing error costs nothing.
bool parseQuery(const std::string& option, const std::string& value, Query& query, std::string& error);

// Prints the answer on stdout; false (with a message on stderr) when the map
// cannot answer.
bool runQuery(const MapFile& map, const Query& query);

}  // namespace mapdump
}  // namespace korvel
