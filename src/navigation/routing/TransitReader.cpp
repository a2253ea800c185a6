#include "navigation/routing/TransitReader.h"

#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"

namespace korvel {

TransitReader::TransitReader(const MapEntry& entry) : entry_(entry) {
    if (!entry.mapFile || !entry.routeGraph) return;
    auto section = std::make_unique<NodeMatrixSection>(*entry.mapFile, entry.routeGraph.get());
    if (section->load()) transit_ = std::move(section);
}

}  // namespace korvel
