/*
 * Turns command-line text into latitude and longitude, or refuses it with a message that quotes
 * the text. A list is cut at every second comma, and each piece goes through the single-position
 * parser, which reads both numbers before it checks latitude and then longitude. The single parser
 * fills its output only on success. The list parser empties its output first, and after a failure
 * it still holds the positions read before the bad one.
 */
#include "common/ToolPosition.h"

#include "geometry/WorldUnits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace korvel::tools {

namespace {

// Six significant digits without trailing zeros, so the limits read as -90 and 180. The longest
// result, such as -1.23457e+308, fits the buffer easily.
std::string degreesText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Always false, so that a caller can set the message and refuse in one return statement.
bool outOfRange(std::string_view text, const char* what, double value, double low, double high, std::string& error) {
    error = std::string(text) + ": " + what + " " + degreesText(value) + " is out of range (" + degreesText(low) +
            " to " + degreesText(high) + ")";
    return false;
}

}  // namespace

// from_chars takes no sign '+', no spaces and no trailing text, but reads
// "nan" and "inf", refused here.
bool parseToolDegrees(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && stop == end && std::isfinite(value);
}

// Longitude comes first here, the reverse of the order in the text.
MapPoint ToolPosition::point() const {
    return MapPoint{degreesToUnitsD(lon), degreesToUnitsD(lat)};
}

bool parseToolPosition(std::string_view text, ToolPosition& position, std::string& error, LatitudeRange range) {
    const size_t comma = text.find(',');
    ToolPosition read;
    // The second piece keeps any further comma, so "1,2,3" fails on "2,3" as trailing text.
    if (comma == std::string_view::npos || !parseToolDegrees(text.substr(0, comma), read.lat) ||
        !parseToolDegrees(text.substr(comma + 1), read.lon)) {
        error = std::string(text) + ": not a position (LAT,LON in degrees, e.g. 47.1410,9.5215)";
        return false;
    }
    if (read.lat < range.south || read.lat > range.north) {
        return outOfRange(text, "latitude", read.lat, range.south, range.north, error);
    }
    if (read.lon < -180 || read.lon > 180) return outOfRange(text, "longitude", read.lon, -180, 180, error);
    position = read;
    return true;
}

bool parseToolPositions(std::string_view text, size_t count, std::vector<ToolPosition>& positions, std::string& error) {
    positions.clear();
    std::string_view rest = text;
    for (size_t i = 0; i < count; ++i) {
        // A position ends at its second comma.
        const size_t first = rest.find(',');
        const size_t second = first == std::string_view::npos ? first : rest.find(',', first + 1);
        const bool last = i + 1 == count;
        // Only the last position may lack a second comma. With a count of 2, "1,2,3,4" gives "1,2"
        // and then "3,4"; "1,2" stops too early and "1,2,3,4,5" has a comma left over.
        if ((second == std::string_view::npos) != last) {
            error = std::string(text) + ": needs " + std::to_string(count * 2) + " numbers separated by commas";
            return false;
        }
        ToolPosition position;
        if (!parseToolPosition(rest.substr(0, second), position, error)) return false;
        positions.push_back(position);
        if (!last) rest = rest.substr(second + 1);
    }
    return true;
}

}  // namespace korvel::tools
