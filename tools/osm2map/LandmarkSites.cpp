#include "LandmarkSites.h"

#include "geometry/WorldUnits.h"

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <unordered_map>

namespace korvel::osm2map {
namespace {

constexpr double kMetresPerLevel = 3.0;
// Heights beyond this are taken as mistakes of the data.
constexpr double kTallestMetres = 300.0;

bool isOneOf(const char* value, std::initializer_list<std::string_view> values) {
    return value != nullptr && std::find(values.begin(), values.end(), std::string_view(value)) != values.end();
}

// Twice the signed area of the ring; positive when counter-clockwise.
int64_t doubleArea(const std::vector<MapPoint>& ring) {
    int64_t sum = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        sum += int64_t{ring[j].x} * ring[i].y - int64_t{ring[i].x} * ring[j].y;
    }
    return sum;
}

// What a tagged outline is as a landmark, with its heights; false when it
// is none (a plain building that does not say how tall it is).
bool classify(const osmium::TagList& tags, LandmarkSite& site) {
    using Kind = LandmarkSite::Kind;
    const char* building = tags["building"];
    const bool castle = tags.has_tag("historic", "castle");
    if ((building == nullptr && !castle) || isOneOf(building, {"no"})) {
        return false;
    }
    if (castle) {
        site.kind = Kind::Castle;
    } else if (tags.has_tag("amenity", "place_of_worship") || isOneOf(building, {"church", "chapel", "cathedral"})) {
        site.kind = Kind::Church;
    } else if (tags.has_tag("man_made", "tower") || isOneOf(building, {"tower"})) {
        site.kind = Kind::Tower;
    }
    const double height = parseMetres(tags["height"]);
    const double levels = parseMetres(tags["building:levels"]);
    if (site.kind == Kind::Building && height <= 0 && levels <= 0) {
        return false;
    }
    site.name = tags["name"] != nullptr ? tags["name"] : "";
    // Known heights are kept; where the data says nothing, a church gets a
    // nave and a pointed roof, a tower a spire, a castle its keep walls.
    const bool pointed = site.kind == Kind::Church || site.kind == Kind::Tower;
    double total = height > 0 ? height : levels * kMetresPerLevel;
    if (total <= 0) {
        total = site.kind == Kind::Church ? 20.0 : site.kind == Kind::Tower ? 25.0 : 18.0;
    }
    site.roofMetres = pointed ? total * 0.3 : 0.0;
    site.wallMetres = total - site.roofMetres;
    return true;
}

// Takes the ring as the site's outline (counter-clockwise, not closed
// again); false for a ring without area.
bool setOutline(LandmarkSite& site, std::vector<MapPoint> ring) {
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    if (ring.size() > 1 && ring.front() == ring.back()) {
        ring.pop_back();
    }
    const int64_t area = ring.size() >= 3 ? doubleArea(ring) : 0;
    if (area == 0) {
        return false;
    }
    if (area < 0) {
        std::reverse(ring.begin(), ring.end());
    }
    site.outline = std::move(ring);
    return true;
}

MapPoint toUnits(const osmium::Location& location) {
    return {degreesToUnitsD(location.lon()), degreesToUnitsD(location.lat())};
}

// The largest ring the ways close when joined end to end.
std::vector<MapPoint> largestRing(std::vector<std::vector<MapPoint>> pieces) {
    std::vector<MapPoint> best;
    int64_t bestArea = 0;
    while (!pieces.empty()) {
        std::vector<MapPoint> ring = std::move(pieces.back());
        pieces.pop_back();
        bool grown = true;
        while (ring.size() > 1 && ring.front() != ring.back() && grown) {
            grown = false;
            for (size_t i = 0; i < pieces.size() && !grown; ++i) {
                std::vector<MapPoint>& piece = pieces[i];
                if (piece.front() == ring.back() || piece.back() == ring.back()) {
                    if (piece.back() == ring.back()) std::reverse(piece.begin(), piece.end());
                    ring.insert(ring.end(), piece.begin() + 1, piece.end());
                    pieces.erase(pieces.begin() + std::ptrdiff_t(i));
                    grown = true;
                }
            }
        }
        if (ring.size() > 3 && ring.front() == ring.back() && std::llabs(doubleArea(ring)) > bestArea) {
            bestArea = std::llabs(doubleArea(ring));
            best = std::move(ring);
        }
    }
    return best;
}

// First pass: multipolygon relations that are landmarks, with the ways of
// their outer rings.
class RelationCollector : public osmium::handler::Handler {
public:
    void relation(const osmium::Relation& relation) {
        LandmarkSite site;
        if (!relation.tags().has_tag("type", "multipolygon") || !classify(relation.tags(), site)) {
            return;
        }
        site.osmId = relation.id();
        for (const osmium::RelationMember& member : relation.members()) {
            if (member.type() == osmium::item_type::way && std::string_view(member.role()) != "inner") {
                outerWays[member.ref()].push_back(sites.size());
            }
        }
        sites.push_back(std::move(site));
    }

    std::vector<LandmarkSite> sites;
    std::unordered_map<int64_t, std::vector<size_t>> outerWays;  // way id -> sites
};

// Second pass: closed building ways, and the outer ways of the relations.
class WayCollector : public osmium::handler::Handler {
public:
    WayCollector(std::vector<LandmarkSite>& sites, const RelationCollector& relations)
        : sites_(sites), relations_(relations), pieces_(relations.sites.size()) {}

    void way(const osmium::Way& way) {
        std::vector<MapPoint> points;
        for (const osmium::NodeRef& ref : way.nodes()) {
            if (!ref.location().valid()) {
                return;
            }
            points.push_back(toUnits(ref.location()));
        }
        if (points.size() < 2) {
            return;
        }
        if (auto it = relations_.outerWays.find(way.id()); it != relations_.outerWays.end()) {
            for (size_t site : it->second) pieces_[site].push_back(points);
        }
        LandmarkSite site;
        if (way.is_closed() && classify(way.tags(), site) && setOutline(site, std::move(points))) {
            site.osmId = way.id();
            sites_.push_back(std::move(site));
        }
    }

    // The relations whose outer ways were all read.
    void finish() {
        for (size_t i = 0; i < relations_.sites.size(); ++i) {
            LandmarkSite site = relations_.sites[i];
            if (setOutline(site, largestRing(std::move(pieces_[i])))) {
                sites_.push_back(std::move(site));
            }
        }
    }

private:
    std::vector<LandmarkSite>& sites_;
    const RelationCollector& relations_;
    std::vector<std::vector<std::vector<MapPoint>>> pieces_;
};

}  // namespace

double parseMetres(const char* value) {
    if (value == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const double metres = std::strtod(value, &end);
    while (*end == ' ') ++end;
    const bool unitOk = *end == 0 || std::strcmp(end, "m") == 0;
    return unitOk && metres > 0 && metres <= kTallestMetres ? metres : 0;
}

bool LandmarkSites::load(const std::string& path, std::string& error) {
    NodeIndex nodes;
    return readNodeIndex(path, nodes, error) && load(path, nodes, error);
}

bool LandmarkSites::load(const std::string& path, NodeIndex& nodes, std::string& error) {
    sites_.clear();
    std::vector<LandmarkSite> found;
    try {
        osmium::handler::NodeLocationsForWays<NodeIndex> locations(nodes);
        locations.ignore_errors();  // outlines reaching outside the extract are dropped
        RelationCollector relations;
        osmium::io::Reader relationReader(path, osmium::osm_entity_bits::relation);
        osmium::apply(relationReader, relations);
        relationReader.close();
        WayCollector collector(found, relations);
        osmium::io::Reader reader(path, osmium::osm_entity_bits::way);
        osmium::apply(reader, locations, collector);
        reader.close();
        collector.finish();
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    // Every church, castle and tower; of the other buildings the tallest.
    auto total = [](const LandmarkSite& s) { return s.wallMetres + s.roofMetres; };
    std::stable_sort(found.begin(), found.end(), [&](const LandmarkSite& a, const LandmarkSite& b) {
        const bool aKnown = a.kind != LandmarkSite::Kind::Building, bKnown = b.kind != LandmarkSite::Kind::Building;
        return aKnown != bKnown ? aKnown : total(a) > total(b);
    });
    size_t buildings = 0;
    for (LandmarkSite& site : found) {
        if (site.kind == LandmarkSite::Kind::Building && ++buildings > kTallestBuildings) {
            continue;
        }
        sites_.push_back(std::move(site));
    }
    // A stable order for the map: by the id in the extract.
    std::sort(sites_.begin(), sites_.end(),
              [](const LandmarkSite& a, const LandmarkSite& b) { return a.osmId < b.osmId; });
    return true;
}

}  // namespace korvel::osm2map
