// The landmarks of an extract that the map shows in 3D: churches and
// chapels, castles, towers and the tallest buildings that say how tall they
// are (closed ways and multipolygon relations), each with its outline and
// heights.
#pragma once

#include "NodeIndex.h"
#include "geometry/MapPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::osm2map {

struct LandmarkSite {
    enum class Kind : uint8_t { Building, Church, Castle, Tower };

    Kind kind = Kind::Building;
    std::string name;
    std::vector<MapPoint> outline;  // counter-clockwise, not closed again
    double wallMetres = 0;          // ground to the eaves
    double roofMetres = 0;          // eaves to the top of a pointed roof; 0 flat
    int64_t osmId = 0;              // the way or multipolygon relation
};

class LandmarkSites {
public:
    // At most this many buildings chosen by height alone.
    static constexpr size_t kTallestBuildings = 60;

    // Reads the building outlines of an extract; false with a message when
    // the file cannot be read.
    bool load(const std::string& path, std::string& error);
    // The same with the extract's node locations already read.
    bool load(const std::string& path, NodeIndex& nodes, std::string& error);
    const std::vector<LandmarkSite>& sites() const { return sites_; }

private:
    std::vector<LandmarkSite> sites_;
};

// Metres of a height tag ("12", "12.5", "12 m"); 0 when unreadable.
double parseMetres(const char* value);

}  // namespace korvel::osm2map
