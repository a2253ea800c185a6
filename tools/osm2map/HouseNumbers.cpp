#include "HouseNumbers.h"

#include "StreetNames.h"
#include "core/text/HouseNumberText.h"
#include "geometry/GeoAngle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

namespace korvel::osm2map {
namespace {

constexpr double kMetresPerUnit = 111320.0 / 600000.0;
// Cells of the road grid, in world units (about 280 m of latitude).
constexpr int32_t kCellUnits = 1500;
// The nearest named road is looked for up to this many cells away.
constexpr int kMaxRings = 40;

// The distance in metres from a point to a piece's line.
double distanceTo(const RoadPiece& piece, MapPoint at) {
    const double xScale = kMetresPerUnit * std::cos(GeoAngle::unitsToDegrees(at.y) * M_PI / 180);
    double best = std::numeric_limits<double>::max();
    for (size_t i = 1; i < piece.points.size(); ++i) {
        const MapPoint a = piece.points[i - 1], b = piece.points[i];
        const double sx = (b.x - a.x) * xScale, sy = (b.y - a.y) * kMetresPerUnit;
        const double px = (at.x - a.x) * xScale, py = (at.y - a.y) * kMetresPerUnit;
        const double squaredLength = sx * sx + sy * sy;
        const double t = squaredLength > 0 ? std::clamp((px * sx + py * sy) / squaredLength, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(px - t * sx, py - t * sy));
    }
    return best;
}

// The named pieces by the grid cells their segments' boxes meet.
class PieceGrid {
public:
    explicit PieceGrid(const std::vector<RoadPiece>& pieces) : pieces_(pieces) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].name.empty()) continue;
            int64_t lastKey = std::numeric_limits<int64_t>::min();
            for (size_t k = 1; k < pieces[i].points.size(); ++k) {
                const MapPoint a = pieces[i].points[k - 1], b = pieces[i].points[k];
                for (int32_t cx = cell(std::min(a.x, b.x)); cx <= cell(std::max(a.x, b.x)); ++cx) {
                    for (int32_t cy = cell(std::min(a.y, b.y)); cy <= cell(std::max(a.y, b.y)); ++cy) {
                        const int64_t key = keyOf(cx, cy);
                        std::vector<uint32_t>& list = cells_[key];
                        if (key != lastKey && (list.empty() || list.back() != i)) list.push_back(uint32_t(i));
                        lastKey = key;
                    }
                }
            }
        }
    }

    // The nearest piece that passes the filter within `reach` metres (or
    // within the rings searched when reach is unbounded); -1 when none.
    int nearest(MapPoint at, double reach, const std::function<bool(uint32_t)>& passes) const {
        const int32_t cx = cell(at.x), cy = cell(at.y);
        const double cellMetres = kCellUnits * kMetresPerUnit * std::cos(GeoAngle::unitsToDegrees(at.y) * M_PI / 180);
        int best = -1;
        double bestDistance = reach;
        for (int ring = 0; ring <= kMaxRings; ++ring) {
            // Every piece of a further ring lies more than this away.
            if ((ring - 1) * cellMetres > bestDistance) break;
            for (int32_t x = cx - ring; x <= cx + ring; ++x) {
                for (int32_t y = cy - ring; y <= cy + ring; ++y) {
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) != ring) continue;
                    const auto found = cells_.find(keyOf(x, y));
                    if (found == cells_.end()) continue;
                    for (const uint32_t piece : found->second) {
                        if (!passes(piece)) continue;
                        const double d = distanceTo(pieces_[piece], at);
                        if (d <= bestDistance && (best < 0 || d < bestDistance || piece < uint32_t(best))) {
                            best = static_cast<int>(piece);
                            bestDistance = d;
                        }
                    }
                }
            }
        }
        return best;
    }

private:
    static int32_t cell(int32_t units) { return static_cast<int32_t>(std::floor(double(units) / kCellUnits)); }
    static int64_t keyOf(int32_t x, int32_t y) { return int64_t{x} << 32 | uint32_t(y); }

    const std::vector<RoadPiece>& pieces_;
    std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
};

}  // namespace

AttachedAddresses attachAddresses(const RoadNetwork& network) {
    const auto& pieces = network.pieces();
    AttachedAddresses out;
    out.houses.resize(pieces.size());
    out.otherNames.resize(pieces.size());
    const PieceGrid grid(pieces);
    // The key of every road name, made once per name.
    std::unordered_map<std::string_view, std::string> keys;
    for (const RoadPiece& piece : pieces)
        if (!piece.name.empty() && !keys.count(piece.name)) keys.emplace(piece.name, streetNameKey(piece.name));
    constexpr double kAnyDistance = std::numeric_limits<double>::max();
    for (const Address& address : network.addresses()) {
        const auto number = readHouseNumber(address.houseNumber);
        if (!number) continue;
        int piece = grid.nearest(address.position, kStreetReachMetres,
                                 [&](uint32_t p) { return pieces[p].name == address.street; });
        size_t* counter = &out.byName;
        const std::string key = piece < 0 ? streetNameKey(address.street) : std::string();
        // A street written another way near the house; else the street of
        // that name further off (a house on a footpath of a street whose
        // drivable part lies beyond the reach).
        for (const double reach : {kStreetReachMetres, kFarStreetReachMetres}) {
            if (piece >= 0) break;
            piece = grid.nearest(address.position, reach, [&](uint32_t p) { return keys.at(pieces[p].name) == key; });
            counter = &out.bySpelling;
        }
        if (piece < 0) {
            piece = grid.nearest(address.position, kAnyDistance, [](uint32_t) { return true; });
            counter = &out.byNearness;
        }
        if (piece < 0) {
            ++out.unattached;
            continue;
        }
        ++*counter;
        const auto p = static_cast<size_t>(piece);
        out.houses[p].push_back({number->value, number->whole, address.position});
        std::vector<std::string>& names = out.otherNames[p];
        if (address.street != pieces[p].name && std::find(names.begin(), names.end(), address.street) == names.end())
            names.push_back(address.street);
    }
    return out;
}

}  // namespace korvel::osm2map
