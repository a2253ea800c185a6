// The links of one routing node as the road graph hands them out: up to 15
// links, each with the node at its far end. Lists are shared through
// reference-counted handles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "mapdata/LinkRecord.h"

namespace korvel {

struct LinkEntry {
    uint32_t farNode = 0xFFFFFFFF;
    LinkRecord link;
};

class LinkList {
public:
    static constexpr int kCapacity = 15;

    // A new list with unset entries, held by one handle.
    static std::shared_ptr<LinkList> create() { return std::make_shared<LinkList>(); }

    // Index of the first of the `count` links whose link id, without its
    // direction bit, equals `segment`; -1 when none does.
    int indexOfSegment(uint32_t segment) const;

    uint32_t nodeId = 0xFFFFFFFF;
    // The node's extra byte (its twin map), 255 when it has none.
    uint8_t extraByte = 0xFF;
    uint8_t count = 0;
    std::array<LinkEntry, kCapacity> links;
};

// A handle: releasing or reassigning it drops one reference.
using LinkListHandle = std::shared_ptr<LinkList>;

}  // namespace korvel
