// The house numbers of the extract's addresses on the road pieces. An
// address goes to the nearest piece of its street (the same name in its
// municipality) within 150 m; each piece gets one item with the first
// and the last number of each side in the piece's direction (side 1 on the
// left, side 2 on the right). A side with one number keeps it as its first.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "RoadNetwork.h"
#include "map/MapContentWriter.h"

namespace korvel::osm2map {

constexpr double kHouseNumberReachMetres = 150;

// The leading digits of a house number ("12a" is 12, "2-4" is 2); none
// when the text does not start with a digit.
std::optional<uint32_t> houseNumberValue(std::string_view text);

// Per piece of the network its house-number items (empty or one). The
// callers give the municipality an address names and the one that holds a
// point (a piece by its middle point, an address whose named municipality
// has no street of that name by its position).
std::vector<std::vector<mapwriter::HouseNumbers>> pieceHouseNumbers(
    const RoadNetwork& network, const std::function<int(const Address&)>& municipalityOfAddress,
    const std::function<int(MapPoint)>& municipalityAt);

}  // namespace korvel::osm2map
