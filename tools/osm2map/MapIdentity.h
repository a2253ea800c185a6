// What a converted map says about itself in its header and file name.
#pragma once

#include <cstdint>
#include <string>

namespace korvel::osm2map {

// The defaults describe the Liechtenstein extract of the demo card.
struct MapIdentity {
    std::string description = "Liechtenstein";
    std::string isoCode = "LIE";
    std::string provider = "OSM";
    // Position of the country in the system's country table (alpha-3 codes
    // ordered by country name, "WRD" at 0, "BRA" 31, "PRT" 172, "USA" 226).
    uint16_t countryCode = 123;
};

// The file name the map registry and the update manager expect: "%s_%s.map"
// of the map's ISO code and its provider.
std::string mapFileName(const MapIdentity& identity);

// The release text of the header, "YYYYMMDD hh:mm:ss", from the extract's
// timestamp ("YYYY-MM-DDThh:mm:ssZ"); "19700101 00:00:00" when it has none.
std::string releaseText(const std::string& timestamp);

// The package code, "ZQ-EUR-<ISO code>-<provider>-<year>.<month>" of the release.
std::string packageCode(const MapIdentity& identity, const std::string& release);

}  // namespace korvel::osm2map
