// Turns the road network of an extract into a Korvel map file: road elements
// and their streets, the routing graph with its tables, settlements and points
// of interest, the map's information and settings texts and its header.
#pragma once

#include "LandmarkSites.h"
#include "MapIdentity.h"
#include "RoadNetwork.h"

#include <string>
#include <vector>

namespace korvel::osm2map {

class MapBuilder {
public:
    explicit MapBuilder(MapIdentity identity = {}) : identity_(std::move(identity)) {}

    // Writes the map of the network to `path`; false with a message on failure.
    bool write(const RoadNetwork& network, const std::string& path, std::string& error) const;
    // Landmarks the map shows in 3D (none unless set).
    void setLandmarks(std::vector<LandmarkSite> sites) { landmarks_ = std::move(sites); }

private:
    MapIdentity identity_;
    std::vector<LandmarkSite> landmarks_;
};

}  // namespace korvel::osm2map
