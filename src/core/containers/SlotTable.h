#pragma once
// The node cache of the route search: four words per road graph node, kept
// under the node's number, for what a search reads of the same nodes over and
// over (the rows of a map's node matrix name the same nodes on every row).
// The owner picks the hash.

#include "core/containers/OpenHashMap.h"

#include <array>
#include <cstdint>

namespace korvel {

using SlotWords = std::array<uint32_t, 4>;

template <typename Hash = IdHash>
using SlotTable = OpenHashMap<uint32_t, SlotWords, Hash>;

}  // namespace korvel
