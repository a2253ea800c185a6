#include "HouseNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "geometry/GeoAngle.h"

namespace korvel::osm2map {
namespace {

constexpr double kMetresPerUnit = 111320.0 / 600000.0;

// Where an address lies beside a piece: the distance, the way along the
// piece to its foot and the side.
struct Foot {
    double distance = std::numeric_limits<double>::max();
    double along = 0;
    bool left = false;
};

Foot footOn(const RoadPiece& piece, MapPoint at) {
    const double xScale = kMetresPerUnit * std::cos(GeoAngle::unitsToDegrees(at.y) * M_PI / 180);
    Foot best;
    double walked = 0;
    for (size_t i = 1; i < piece.points.size(); ++i) {
        const MapPoint a = piece.points[i - 1], b = piece.points[i];
        const double sx = (b.x - a.x) * xScale, sy = (b.y - a.y) * kMetresPerUnit;
        const double px = (at.x - a.x) * xScale, py = (at.y - a.y) * kMetresPerUnit;
        const double length = std::hypot(sx, sy);
        const double t = length > 0 ? std::clamp((px * sx + py * sy) / (length * length), 0.0, 1.0) : 0;
        const double distance = std::hypot(px - t * sx, py - t * sy);
        if (distance < best.distance) best = {distance, walked + t * length, sx * py - sy * px > 0};
        walked += length;
    }
    return best;
}

// The first and last number of one side, ordered by the way along.
void fillSide(std::vector<std::pair<double, uint32_t>> side, std::optional<uint32_t>& first,
              std::optional<uint32_t>& last) {
    if (side.empty()) return;
    std::sort(side.begin(), side.end());
    first = side.front().second;
    if (side.back().second != side.front().second) last = side.back().second;
}

}  // namespace

std::optional<uint32_t> houseNumberValue(std::string_view text) {
    uint64_t value = 0;
    size_t digits = 0;
    for (; digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        value = value * 10 + static_cast<uint32_t>(text[digits] - '0');
    if (digits == 0) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::vector<std::vector<mapwriter::HouseNumbers>> pieceHouseNumbers(
    const RoadNetwork& network, const std::function<int(const Address&)>& municipalityOfAddress,
    const std::function<int(MapPoint)>& municipalityAt) {
    const auto& pieces = network.pieces();
    std::map<std::pair<std::string, int>, std::vector<size_t>> streets;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!pieces[i].name.empty())
            streets[{pieces[i].name, municipalityAt(pieces[i].points[pieces[i].points.size() / 2])}].push_back(i);
    // Per piece, per side: (way along, number).
    std::vector<std::vector<std::pair<double, uint32_t>>> sides(2 * pieces.size());
    for (const Address& address : network.addresses()) {
        const auto number = houseNumberValue(address.houseNumber);
        if (!number) continue;
        auto street = streets.find({address.street, municipalityOfAddress(address)});
        if (street == streets.end()) street = streets.find({address.street, municipalityAt(address.position)});
        if (street == streets.end()) continue;
        Foot best;
        size_t bestPiece = 0;
        for (size_t i : street->second) {
            const Foot foot = footOn(pieces[i], address.position);
            if (foot.distance < best.distance) {
                best = foot;
                bestPiece = i;
            }
        }
        if (best.distance <= kHouseNumberReachMetres)
            sides[2 * bestPiece + (best.left ? 0 : 1)].emplace_back(best.along, *number);
    }
    std::vector<std::vector<mapwriter::HouseNumbers>> numbers(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        mapwriter::HouseNumbers item;
        fillSide(sides[2 * i], item.first1, item.last1);
        fillSide(sides[2 * i + 1], item.first2, item.last2);
        if (item.first1 || item.first2) numbers[i].push_back(item);
    }
    return numbers;
}

}  // namespace korvel::osm2map
