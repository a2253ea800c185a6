// A light view of one map for crossing it between two other maps: its map
// entry and the reader of its transit graph (absent when the map has none).
#pragma once

#include <memory>

#include "mapdata/NodeMatrixSection.h"

namespace korvel {

class MapEntry;

class TransitReader {
public:
    // Opens the map's transit graph when it has one.
    explicit TransitReader(const MapEntry& entry);

    const MapEntry& entry() const { return entry_; }
    // The transit graph, null when it could not be opened.
    NodeMatrixSection* transitGraph() const { return transit_.get(); }

private:
    const MapEntry& entry_;
    std::unique_ptr<NodeMatrixSection> transit_;
};

}  // namespace korvel
