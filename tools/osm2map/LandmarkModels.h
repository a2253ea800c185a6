// Turns the landmark sites of an extract into the map's 3D objects: one
// model per site, extruded from its outline, in the map's section of 3D
// objects, and a landmark entry among the points of interest that places it.
#pragma once

#include "LandmarkSites.h"
#include "map/MapContentWriter.h"

#include <cstdint>
#include <vector>

namespace korvel::osm2map {

// The section id of 3D objects and its model scale: world units per model
// unit, so that a model unit is one metre.
inline constexpr uint32_t kObjectSectionId = 0x4000;
inline constexpr float kLandmarkModelScale = 5.399568f;

// Adds the landmark entries (named by records of nameKind) to the content
// and answers the section's bytes; empty without sites.
std::vector<uint8_t> buildLandmarks(const std::vector<LandmarkSite>& sites, mapwriter::MapContentWriter& content,
                                    uint8_t nameKind);

}  // namespace korvel::osm2map
