/*
 * Sorts the border latitudes into bands from north to south, then builds one part per band from
 * the pieces whose first node lies in it. Each part's node numbering is kept in nodeOf, where a
 * negative entry means the part lacks that node. The twin pass compares these tables across parts,
 * so it runs only after the last part is built.
 */
#include "MapSplit.h"

#include "geometry/WorldUnits.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace korvel::osm2map {

std::vector<MapPart> splitNetwork(const RoadNetwork& network, std::vector<double> latitudes,
                                  const MapIdentity& identity, std::string& error) {
    std::sort(latitudes.begin(), latitudes.end(), std::greater<>());
    // A repeated latitude would enclose a band that no node can lie in.
    latitudes.erase(std::unique(latitudes.begin(), latitudes.end()), latitudes.end());
    const size_t count = latitudes.size() + 1;
    // Code 252 with three parts ends at 254 and passes; 253 fails.
    if (identity.countryCode + count - 1 > 254) {
        error = "the parts' country codes would pass 254";
        return {};
    }
    // Band k lies between borders[k + 1] (inclusive) and borders[k].
    std::vector<int32_t> borders{std::numeric_limits<int32_t>::max()};
    for (const double latitude : latitudes) {
        borders.push_back(static_cast<int32_t>(latitude * kUnitsPerDegree));
    }
    // This lowest border ends the search in bandOf, since no y is below it.
    borders.push_back(std::numeric_limits<int32_t>::min());
    const auto bandOf = [&](MapPoint p) {
        size_t k = 0;
        while (p.y < borders[k + 1]) ++k;
        return k;
    };

    const auto& pieces = network.pieces();
    std::vector<MapPart> parts(count);
    std::vector<std::vector<int64_t>> nodeOf(count);
    for (size_t k = 0; k < count; ++k) {
        std::vector<bool> keep(pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            keep[i] = bandOf(network.nodes()[pieces[i].fromNode].position) == k;
        }
        MapPart& part = parts[k];
        part.network = network.part(keep, borders[k + 1], borders[k], nodeOf[k]);
        if (part.network.pieces().empty()) {
            error = "part " + std::to_string(k + 1) + " of the split holds no road";
            return {};
        }
        const std::string number = std::to_string(k + 1);
        part.identity = identity;
        part.identity.countryCode = static_cast<uint16_t>(identity.countryCode + k);
        part.identity.isoCode += number;
        part.identity.description += " " + number + "/" + std::to_string(count);
    }
    // A node of several parts continues in the nearest other one.
    for (size_t n = 0; n < network.nodes().size(); ++n) {
        for (size_t k = 0; k < count; ++k) {
            if (nodeOf[k][n] < 0) continue;
            // The value count stands for no other part having the node, which then gets no twin.
            size_t nearest = count;
            for (size_t other = 0; other < count; ++other) {
                const auto gap = [&](size_t j) { return j > k ? j - k : k - j; };
                // The strict comparison keeps the earlier, more northern part on a tie: a node in
                // parts 0, 1 and 2 leads from 1 to 0, and from 2 to 1.
                if (other != k && nodeOf[other][n] >= 0 && (nearest == count || gap(other) < gap(nearest))) {
                    nearest = other;
                }
            }
            if (nearest < count) {
                parts[k].twins.push_back(
                    TwinNode{static_cast<uint32_t>(nodeOf[k][n]), parts[nearest].identity.countryCode});
            }
        }
    }
    return parts;
}

}  // namespace korvel::osm2map
