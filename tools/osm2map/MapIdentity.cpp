/*
 * Derives a map's file name, release text and package code by string slicing and joining, the
 * package code reading its year and month from a release text.
 */
#include "MapIdentity.h"

namespace korvel::osm2map {

std::string mapFileName(const MapIdentity& identity) {
    return identity.isoCode + "_" + identity.provider + ".map";
}

std::string releaseText(const std::string& timestamp) {
    // "2013-08-03T19:00:02Z" -> "20130803 19:00:02"
    if (timestamp.size() < 19 || timestamp[4] != '-' || timestamp[7] != '-' || timestamp[10] != 'T') {
        return "19700101 00:00:00";
    }
    return timestamp.substr(0, 4) + timestamp.substr(5, 2) + timestamp.substr(8, 2) + " " + timestamp.substr(11, 8);
}

std::string packageCode(const MapIdentity& identity, const std::string& release) {
    // "20130803 19:00:02" gives "2013.08"; a release of under four characters makes substr throw.
    return "ZQ-EUR-" + identity.isoCode + "-" + identity.provider + "-" + release.substr(0, 4) + "." +
           release.substr(4, 2);
}

}  // namespace korvel::osm2map
