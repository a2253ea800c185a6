// Reads a position given on a tool's command line: "LAT,LON" in decimal
// degrees. Every tool reads positions here, so that all of them refuse the
// same texts with the same words: anything but two plain numbers, NaN and
// infinities (which pass every range check), trailing text, and values
// outside the range the tool can use.
#pragma once

#include "geometry/MapPoint.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvel::tools {

// The latitudes a tool accepts; the longitude is always -180 to 180.
struct LatitudeRange {
    double south = -90;
    double north = 90;
};

struct ToolPosition {
    double lat = 0;
    double lon = 0;
    MapPoint point() const;
};

// One number of degrees: the whole text, finite, no sign '+', no spaces.
bool parseToolDegrees(std::string_view text, double& value);

// False with `error` naming the text and what is wrong with it.
bool parseToolPosition(std::string_view text, ToolPosition& position, std::string& error,
                       LatitudeRange range = LatitudeRange{});

// `count` positions in a row, "LAT,LON,LAT,LON,...".
bool parseToolPositions(std::string_view text, size_t count, std::vector<ToolPosition>& positions, std::string& error);

}  // namespace korvel::tools
