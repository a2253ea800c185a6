// The key of the traffic table and the blocked-segment set: a link (31-bit
// id) in one map file. Link ids are file offsets, so the same id names
// different roads in different maps; both words are compared.
#pragma once

#include <cstdint>

#include "core/containers/HashFunctions.h"

namespace korvel {

class MapFile;

struct LinkKey {
    uint32_t linkId = 0;
    const MapFile* map = nullptr;
    friend bool operator==(const LinkKey&, const LinkKey&) = default;

    // The 64-bit integer mix of (link id, map) folded to 32 bits.
    uint32_t hash() const {
        const auto address = reinterpret_cast<uintptr_t>(map);
        return hashIdPair(linkId, static_cast<uint32_t>(address ^ (uint64_t{address} >> 32)));
    }
};

struct LinkKeyHash {
    uint32_t operator()(const LinkKey& key) const { return key.hash(); }
};

struct LinkKeyBucketHash {
    uint32_t operator()(const LinkKey& key, uint32_t buckets) const { return key.hash() % buckets; }
};

}  // namespace korvel
