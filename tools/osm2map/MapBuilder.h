// Turns the road network of an extract into a Korvel map file: road elements
// and their streets, the routing graph with its tables, settlements and points
// of interest, the map's information and settings texts and its header.
#pragma once

#include "LandmarkSites.h"
#include "MapIdentity.h"
#include "RoadNetwork.h"
#include "map/MapWriter.h"

#include <map>
#include <string>
#include <vector>

namespace korvel::osm2map {

// A routing node that the map shares with a neighbouring map of a split set:
// a route crosses there into the map of that country code.
struct TwinNode {
    uint32_t node = 0;
    uint16_t neighbourCode = 0;
};

class MapBuilder {
public:
    explicit MapBuilder(MapIdentity identity = {}) : identity_(std::move(identity)) {}

    // Writes the map of the network to `path`; false with a message on
    // failure. The network is taken over and freed as its parts are laid out
    // (move it in when it is no longer needed).
    bool write(RoadNetwork network, const std::string& path, std::string& error) const;
    // Landmarks the map shows in 3D (none unless set).
    void setLandmarks(std::vector<LandmarkSite> sites) { landmarks_ = std::move(sites); }
    // The twin nodes of a part of a split set (none for a whole map); the
    // map's transit table then joins them, and their codes are its
    // neighbours.
    void setTwins(std::vector<TwinNode> twins) { twins_ = std::move(twins); }
    // Writes the search indexes in the form of maps of several countries.
    void setMultiCountry(bool multi) { multiCountry_ = multi; }
    // Leaves the search data out (the plain word dictionary stays); the
    // conversion benchmark measures what the search data costs.
    void setSearchData(bool on) { searchData_ = on; }
    // The country's flag pictures (PNG) by icon size: one section each, that
    // the map list and the country list show beside the country's name.
    void setFlags(std::map<int, std::vector<uint8_t>> pictures) { flags_ = std::move(pictures); }

private:
    bool layOut(RoadNetwork& network, JunctionLaneBuilder& lanes, mapwriter::MapWriter& map,
                std::vector<uint8_t>& objects, std::string& error) const;

    MapIdentity identity_;
    std::vector<LandmarkSite> landmarks_;
    std::vector<TwinNode> twins_;
    bool multiCountry_ = false;
    bool searchData_ = true;
    std::map<int, std::vector<uint8_t>> flags_;
};

}  // namespace korvel::osm2map
