/*
 * Reads an extract's land areas, administrative areas, country borders and places mapped as
 * relations, and supplies the geometry they need. LandCover::load goes through the file three
 * times: for border relations, for the relations the area assembler needs, and for the ways. The
 * relation passes come first because a way is judged by the relations that list it. Assembled
 * areas reach AreaCollector, which sorts them into layers with areaLayerOf and folds holes into
 * their outer ring with joinHoles. The collectors write straight into the lists of the LandCover,
 * which are put in id order at the end.
 */
#include "LandCover.h"

#include "geometry/WorldUnits.h"

// GCC's optimiser warns about a read in the area builder's user-name copy
// that cannot happen (the name is an empty string literal).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/relations/manager_util.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <unordered_set>

namespace korvel::osm2map {
namespace {

// Compares whole values, so "forest;wood" does not match "forest". An absent tag matches nothing.
bool oneOf(const char* value, std::initializer_list<std::string_view> values) {
    return value != nullptr && std::find(values.begin(), values.end(), std::string_view(value)) != values.end();
}

// Buildings that stand out on a town map: churches, public buildings,
// schools, hospitals, stations and castles.
bool isMajorBuilding(const osmium::TagList& tags) {
    return oneOf(tags["building"], {"church", "cathedral", "chapel", "public", "civic", "government", "hospital",
                                    "school", "university", "train_station", "castle"}) ||
           tags.has_tag("amenity", "place_of_worship");
}

// Twice the signed area: positive for a counter-clockwise ring.
int64_t twiceArea(const std::vector<MapPoint>& ring) {
    // The products are made in 64 bits because those of two world coordinates can exceed 32. The
    // last corner pairs with the first, so the ring must not repeat its start. The square (0,0),
    // (2,0), (2,2), (0,2) gives 8, twice its area of 4.
    int64_t sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const MapPoint a = ring[i], b = ring[(i + 1) % ring.size()];
        sum += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
    }
    return sum;
}

// Serves outer and inner rings alike. Neighbouring nodes that round to the same world unit become
// one point, so a tiny ring can come back with fewer than three points and callers have to check.
template <typename Ring>
std::vector<MapPoint> pointsOf(const Ring& ring) {
    std::vector<MapPoint> points;
    for (const osmium::NodeRef& ref : ring) {
        const MapPoint p{degreesToUnitsD(ref.location().lon()), degreesToUnitsD(ref.location().lat())};
        if (points.empty() || !(points.back() == p)) points.push_back(p);
    }
    // Rings are closed: the repeated first point goes.
    while (points.size() > 1 && points.front() == points.back()) points.pop_back();
    return points;
}

std::optional<AdminArea> adminAreaOf(const osmium::Area& area) {
    const osmium::TagList& tags = area.tags();
    const char* level = tags["admin_level"];
    const char* name = tags["name"];
    // oneOf also rejects a missing level, so atoi below gets a real string.
    if (!tags.has_tag("boundary", "administrative") || !oneOf(level, {"2", "6", "8"}) || name == nullptr)
        return std::nullopt;
    AdminArea admin;
    admin.level = std::atoi(level);
    admin.name = name;
    // The English name is stored when it differs from the local one; otherwise the field keeps its
    // default.
    if (const char* english = tags["name:en"]; english != nullptr && admin.name != english) admin.englishName = english;
    admin.osmId = area.orig_id();
    // Outer and inner rings go into one flat list. AdminArea::contains counts crossings over all
    // of them, so it needs no mark for which ring is a hole.
    for (const osmium::OuterRing& outer : area.outer_rings()) {
        admin.rings.push_back(pointsOf(outer));
        for (const osmium::InnerRing& inner : area.inner_rings(outer)) admin.rings.push_back(pointsOf(inner));
    }
    return admin;
}

// Turns each assembled area into land areas of its layer, and keeps the
// administrative boundaries.
class AreaCollector : public osmium::handler::Handler {
public:
    // Keeps references, so the three lists must outlive the collector.
    AreaCollector(std::vector<LandArea>& areas, std::vector<AdminArea>& admin, std::vector<Poi>& pois)
        : areas_(areas), admin_(admin), pois_(pois) {}

    // The three uses are independent: one area can give an administrative area, a place and land
    // cover at once.
    void area(const osmium::Area& area) {
        if (auto admin = adminAreaOf(area)) admin_.push_back(std::move(*admin));
        // Places mapped as relations stand at the mean of their outer rings'
        // corners (ways are the road network reader's).
        if (!area.from_way())
            if (auto poi = poiOf(area.tags(), outerMean(area), area.orig_id())) pois_.push_back(std::move(*poi));
        // An area without a layer ends here, after its boundary and place have been taken.
        const auto layer = areaLayerOf(area.tags());
        if (!layer) return;
        for (const osmium::OuterRing& outer : area.outer_rings()) {
            std::vector<std::vector<MapPoint>> holes;
            for (const osmium::InnerRing& inner : area.inner_rings(outer)) {
                std::vector<MapPoint> hole = pointsOf(inner);
                // A hole with fewer than three points encloses nothing, and joinHoles could not
                // index an empty one.
                if (hole.size() >= 3) holes.push_back(std::move(hole));
            }
            std::vector<MapPoint> ring = pointsOf(outer);
            if (ring.size() < 3) continue;
            // Each outer ring becomes an area of its own under the same id. The stable sort in
            // load keeps those rings in this order.
            areas_.push_back({*layer, joinHoles(std::move(ring), holes), area.id()});
        }
    }

private:
    // The mean of the corners, not the centre of the surface, so a finely drawn side pulls it
    // closer. pointsOf has removed the closing point, which would otherwise count the start twice.
    static MapPoint outerMean(const osmium::Area& area) {
        int64_t x = 0, y = 0, count = 0;
        for (const osmium::OuterRing& outer : area.outer_rings()) {
            for (const MapPoint p : pointsOf(outer)) {
                x += p.x;
                y += p.y;
                ++count;
            }
        }
        // Guards the divisions below when there are no points.
        if (count == 0) return {};
        return {static_cast<int32_t>(x / count), static_cast<int32_t>(y / count)};
    }

    std::vector<LandArea>& areas_;
    std::vector<AdminArea>& admin_;
    std::vector<Poi>& pois_;
};

// Collects the ways of country borders: ways tagged as one, and the way
// members of border relations (read before the ways).
class BorderCollector : public osmium::handler::Handler {
public:
    explicit BorderCollector(std::vector<std::vector<MapPoint>>& borders) : borders_(borders) {}

    // Has to see the relations before the first way, since way() looks its id up in the set filled
    // here. Meeting the same relation again in the later pass changes nothing.
    void relation(const osmium::Relation& relation) {
        if (!isCountryBorder(relation.tags())) return;
        for (const osmium::RelationMember& member : relation.members())
            if (member.type() == osmium::item_type::way) memberWays_.insert(member.ref());
    }

    // A way that is both tagged and a member is still added once. Nodes without a known location
    // are skipped, so the line runs straight between the known nodes on either side, and fewer
    // than two of them give no line.
    void way(const osmium::Way& way) {
        if (!memberWays_.count(way.id()) && !isCountryBorder(way.tags())) return;
        std::vector<MapPoint> line;
        for (const osmium::NodeRef& ref : way.nodes())
            if (ref.location().valid())
                line.push_back({degreesToUnitsD(ref.location().lon()), degreesToUnitsD(ref.location().lat())});
        if (line.size() >= 2) borders_.push_back(std::move(line));
    }

private:
    std::vector<std::vector<MapPoint>>& borders_;
    std::unordered_set<int64_t> memberWays_;
};

}  // namespace

// The first match wins, so the order of the checks ranks the layers: a building inside
// landuse=retail tagging stays a building, and water comes before green. The value "no" does not
// count as a building and falls through to the other tags.
std::optional<uint8_t> areaLayerOf(const osmium::TagList& tags) {
    const char* building = tags["building"];
    if (building != nullptr && std::strcmp(building, "no") != 0)
        return isMajorBuilding(tags) ? kMajorBuildingsLayer : kOtherBuildingsLayer;
    const char* landuse = tags["landuse"];
    if (tags.has_tag("natural", "water") || tags.has_tag("waterway", "riverbank") ||
        oneOf(landuse, {"reservoir", "basin"}))
        return kWaterAreaLayer;
    if (tags.has_tag("natural", "wood") || oneOf(landuse, {"forest"}) || tags.has_tag("leisure", "park"))
        return kGreenAreaLayer;
    if (oneOf(landuse, {"residential"})) return kBuildUpAreaLayer;
    if (oneOf(landuse, {"industrial", "commercial", "retail"})) return kIndustrialAreaLayer;
    return std::nullopt;
}

bool isCountryBorder(const osmium::TagList& tags) {
    return tags.has_tag("boundary", "administrative") && tags.has_tag("admin_level", "2");
}

// Starts from an empty object, so a second load does not add to the first. On failure it returns
// false with the path and reason in error, and the lists may hold part of the data, unsorted.
bool LandCover::load(const std::string& path, NodeIndex& nodes, std::string& error) {
    *this = LandCover();
    try {
        const osmium::io::File file(path);
        // Starts from "no match" and admits the keys below with whatever value. Areas with none of
        // these keys are not assembled, so a new key read by areaLayerOf or adminAreaOf has to be
        // added here too.
        osmium::TagsFilter filter(false);
        for (const char* key :
             {"building", "landuse", "natural", "waterway", "leisure", "boundary", "amenity", "shop", "tourism",
              "historic", "office", "craft", "healthcare", "sport", "man_made", "railway", "public_transport"})
            filter.add_rule(true, osmium::TagMatcher(key));
        osmium::area::MultipolygonManager<osmium::area::Assembler> manager(osmium::area::Assembler::config_type{},
                                                                           filter);
        BorderCollector borders(borders_);
        {
            // A pass of its own, so that the member ways of borders are known before the first way
            // arrives.
            osmium::io::Reader relations(file, osmium::osm_entity_bits::relation);
            osmium::apply(relations, borders);
        }
        // Tells the manager which ways its relations need; it must be done before the ways are
        // read.
        osmium::relations::read_relations(file, manager);

        // The reader below asks for no nodes, so the index must already hold their locations when
        // load is called.
        osmium::handler::NodeLocationsForWays<NodeIndex> locations(nodes);
        locations.ignore_errors();  // ways reaching outside the extract keep their known nodes
        AreaCollector areas(areas_, adminAreas_, relationPois_);
        osmium::io::Reader reader(file, osmium::osm_entity_bits::way | osmium::osm_entity_bits::relation);
        // Handlers run in the order given: locations fills in the node positions of a way before
        // borders and the area manager use them.
        osmium::apply(reader, locations, borders,
                      manager.handler([&](osmium::memory::Buffer&& buffer) { osmium::apply(buffer, areas); }));
        // Closing here lets a late read error reach the catch block; the reader's destructor would
        // swallow it.
        reader.close();
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    // The same order on every run, whatever order the assembler finished in.
    std::stable_sort(areas_.begin(), areas_.end(),
                     [](const LandArea& a, const LandArea& b) { return a.osmId < b.osmId; });
    std::stable_sort(adminAreas_.begin(), adminAreas_.end(),
                     [](const AdminArea& a, const AdminArea& b) { return a.osmId < b.osmId; });
    std::stable_sort(relationPois_.begin(), relationPois_.end(),
                     [](const Poi& a, const Poi& b) { return a.osmId < b.osmId; });
    return true;
}

// Casts a ray from the point towards larger x and flips on each edge it crosses. A point in a hole
// crosses the outer ring once and the hole once, and so ends up outside.
bool AdminArea::contains(MapPoint p) const {
    bool inside = false;
    for (const std::vector<MapPoint>& ring : rings) {
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const MapPoint a = ring[i], b = ring[j];
            // Skips edges that do not span the point's height. This also drops level edges, so the
            // division below cannot be by zero, and a corner at exactly that height is not counted
            // twice where the ring passes through it.
            if ((a.y > p.y) == (b.y > p.y)) continue;
            // Where the edge meets the point's height: from (0,0) to (10,10) at height 5 this is
            // 5, so a point at x = 2 crosses it.
            const double x = a.x + double(p.y - a.y) * (b.x - a.x) / double(b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

// The centre of gravity of the largest ring, leaving smaller parts and holes out of account. For a
// strongly bent shape it can lie outside the area.
MapPoint AdminArea::centre() const {
    const std::vector<MapPoint>* largest = nullptr;
    int64_t largestArea = 0;
    for (const auto& ring : rings) {
        const int64_t a = std::abs(twiceArea(ring));
        // The null test lets the first ring in even when its area is 0. Equal areas keep the
        // earlier ring.
        if (largest == nullptr || a > largestArea) {
            largest = &ring;
            largestArea = a;
        }
    }
    if (largest == nullptr || largest->empty()) return {};
    double cx = 0, cy = 0, sum = 0;
    const MapPoint o = largest->front();  // relative to a corner: keeps the products small
    for (size_t i = 0; i < largest->size(); ++i) {
        const double ax = (*largest)[i].x - o.x, ay = (*largest)[i].y - o.y;
        const double bx = (*largest)[(i + 1) % largest->size()].x - o.x;
        const double by = (*largest)[(i + 1) % largest->size()].y - o.y;
        const double cross = ax * by - bx * ay;
        sum += cross;
        cx += (ax + bx) * cross;
        cy += (ay + by) * cross;
    }
    // A ring without area has no centre of gravity and would divide by zero, so its first corner
    // stands in.
    if (sum == 0) return o;
    // sum is twice the signed area, which makes the usual divisor of six areas 3 * sum. The sign
    // cancels, so the ring's direction does not matter. The square (0,0), (2,0), (2,2), (0,2) has
    // sum 8 and cx 24, giving x = 1.
    return {o.x + static_cast<int32_t>(std::lround(cx / (3 * sum))),
            o.y + static_cast<int32_t>(std::lround(cy / (3 * sum)))};
}

// Makes one ring out of an outer ring and its holes by cutting a slit to each hole. Neither the
// outer ring nor a hole may be empty.
std::vector<MapPoint> joinHoles(std::vector<MapPoint> outer, const std::vector<std::vector<MapPoint>>& holes) {
    const bool outerCounterClockwise = twiceArea(outer) > 0;
    for (std::vector<MapPoint> hole : holes) {
        // A hole has to run against the outer ring, so that the joined ring's signed area is the
        // outer area less the hole.
        if ((twiceArea(hole) > 0) == outerCounterClockwise) std::reverse(hole.begin(), hole.end());
        size_t at = 0, from = 0;
        uint64_t best = UINT64_MAX;
        // Tries each pair of corners for the shortest cut. The ring grows with each hole, so a
        // later hole may be joined to a corner of an earlier one.
        for (size_t i = 0; i < outer.size(); ++i) {
            for (size_t k = 0; k < hole.size(); ++k) {
                const int64_t dx = int64_t{outer[i].x} - hole[k].x, dy = int64_t{outer[i].y} - hole[k].y;
                const uint64_t d = static_cast<uint64_t>(dx * dx + dy * dy);
                if (d < best) {
                    best = d;
                    at = i;
                    from = k;
                }
            }
        }
        // Out along the cut, once round the hole, and back to the ring.
        std::vector<MapPoint> spliced(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        // Runs one step further than the hole has corners, to return to where it was entered. The
        // insert below then repeats the ring's corner, closing the slit: four outer and four hole
        // corners give ten points.
        for (size_t k = 0; k <= hole.size(); ++k) spliced.push_back(hole[(from + k) % hole.size()]);
        spliced.insert(spliced.end(), outer.begin() + static_cast<std::ptrdiff_t>(at), outer.end());
        outer = std::move(spliced);
    }
    return outer;
}

}  // namespace korvel::osm2map
