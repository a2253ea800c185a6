// The set of road links a computation must avoid, filled from the segments
// of the current route by the road-block actions. Each link keeps its road
// class for the drawing of blocked roads.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers/OpenHashMap.h"
#include "navigation/traffic/LinkKey.h"

namespace korvel {

class BlockedSegmentSet {
public:
    static constexpr uint64_t kRequestedSize = 101;

    BlockedSegmentSet() { clear(); }

    // False when the set is full (it then holds what it held before).
    bool insert(LinkKey key, uint32_t roadClass);
    bool contains(LinkKey key) const { return links_->contains(key); }
    void clear() { links_ = std::make_unique<Links>(kRequestedSize); }
    uint32_t count() const { return links_->count(); }
    bool empty() const { return count() == 0; }
    // Visits every blocked link with its road class, in slot order.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (uint32_t i = 0; i < links_->size(); ++i)
            if (links_->isOccupied(i)) visit(links_->slot(i).key, links_->slot(i).value);
    }

private:
    using Links = OpenHashMap<LinkKey, uint32_t, LinkKeyHash>;
    std::unique_ptr<Links> links_;
};

}  // namespace korvel
