#include "MapBuilder.h"

#include "HouseNumbers.h"
#include "PlaceTree.h"

#include "LandmarkModels.h"
#include "RouteTables.h"
#include "TransitMatrix.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/FlagSection.h"
#include "mapdata/MapCodes.h"
#include "mapdata/RoadForms.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <queue>
#include <string_view>
#include <unordered_map>

namespace korvel::osm2map {
namespace {

using mapwriter::LinkAttributes;
using mapwriter::MapContentWriter;

// Access code bits of a link: passable from its node to the far node, and back.
constexpr uint8_t kPassableForward = 1;
constexpr uint8_t kPassableBackward = 2;

// The speed limit table holds at most 32 speeds; index 0 means no limit.
constexpr size_t kSpeedLimitSlots = 32;

class SpeedLimits {
public:
    explicit SpeedLimits(const RoadNetwork& network) {
        for (const RoadPiece& piece : network.pieces()) {
            if (piece.rule.speedTagged) {
                speeds_.push_back(static_cast<uint8_t>(std::min(piece.rule.speedKmh, 255)));
            }
        }
        std::sort(speeds_.begin(), speeds_.end());
        speeds_.erase(std::unique(speeds_.begin(), speeds_.end()), speeds_.end());
        speeds_.insert(speeds_.begin(), 0);
        speeds_.resize(std::min(speeds_.size(), kSpeedLimitSlots));
    }

    uint8_t indexOf(const RoadRule& rule) const {
        if (!rule.speedTagged) {
            return 0;
        }
        // Past the table's room the nearest slower limit stands in.
        const auto at = std::upper_bound(speeds_.begin(), speeds_.end(), std::min(rule.speedKmh, 255));
        return static_cast<uint8_t>(at - speeds_.begin() - 1);
    }

    const std::vector<uint8_t>& table() const { return speeds_; }

private:
    std::vector<uint8_t> speeds_;
};

// The routing level of a road (higher is less important). A route search
// keeps to levels 0-3 away from its two ends on routes below 30 km and to
// levels 0-2 up to 100 km, so every public road sits at 3 or below (mountain
// villages are often reached best over residential roads); only service
// roads lie above.
uint8_t routingLevel(const RoadRule& rule) {
    switch (rule.roadClass) {
        case RoadClass::Motorway:
        case RoadClass::Trunk:
            return 0;
        case RoadClass::Primary:
            return 1;
        case RoadClass::Secondary:
            return 2;
        case RoadClass::Tertiary:
        case RoadClass::Unclassified:
        case RoadClass::Residential:
            return 3;
        case RoadClass::Service:
            break;
    }
    return 4;
}

uint32_t formOf(const RoadRule& rule) {
    if (rule.roundabout) {
        return RoadForm::Roundabout;
    }
    if (rule.link) {
        return RoadForm::LinkRoad;
    }
    if (rule.roadClass == RoadClass::Motorway) {
        return RoadForm::Motorway;
    }
    return 0;
}

LinkAttributes linkAttributes(const RoadPiece& piece, const SpeedLimits& limits, bool forward) {
    const RoadRule& rule = piece.rule;
    LinkAttributes a;
    a.classCode = static_cast<uint8_t>(rule.roadClass);
    a.subclassCode = routingLevel(rule);
    a.sideCode = rule.toll ? 3 : 0;  // toll in both directions
    a.roadType = lengthCode(piece.lengthMetres);
    a.routingValue = timeCode(piece.lengthMetres * 3.6 / rule.speedKmh);
    const bool oneway = rule.oneway != Oneway::Both;
    a.pairCode = oneway ? (forward ? kPassableForward : kPassableBackward) : kPassableForward | kPassableBackward;
    a.speedLimitIndex = limits.indexOf(rule);
    a.bitB = rule.tunnel;
    a.linkKind = formOf(rule);
    return a;
}

// Restriction codes of each piece's link at its first node (`atFrom`) and at
// its last node. A code names, in its lowest four bits, the index at the
// via node of the link the turn comes from, and ends with a field of 15.
// Only the restrictions' via nodes and the pieces that get a code are kept:
// a large network has few restrictions.
class RestrictionCodes {
public:
    explicit RestrictionCodes(const RoadNetwork& network) {
        std::unordered_map<int64_t, uint32_t> nodeOf;
        for (const TurnRestriction& r : network.restrictions()) nodeOf.emplace(r.viaNode, kNoNode);
        for (uint32_t n = 0; n < network.nodes().size(); ++n) {
            const auto via = nodeOf.find(network.nodes()[n].osmId);
            if (via != nodeOf.end() && via->second == kNoNode) via->second = n;
        }
        // The links of each via node in the order the map lists them: by piece.
        std::unordered_map<uint32_t, std::vector<uint32_t>> linksAt;
        for (const auto& [osmId, node] : nodeOf) {
            if (node != kNoNode) linksAt[node];
        }
        const auto& pieces = network.pieces();
        for (uint32_t p = 0; p < pieces.size(); ++p) {
            for (const uint32_t node : {pieces[p].fromNode, pieces[p].toNode}) {
                if (const auto at = linksAt.find(node); at != linksAt.end()) at->second.push_back(p);
            }
        }
        for (const TurnRestriction& r : network.restrictions()) {
            const uint32_t via = nodeOf.at(r.viaNode);
            if (via == kNoNode) {
                continue;
            }
            const std::vector<uint32_t>& links = linksAt.at(via);
            const int from = onlyLinkOf(network, links, r.fromWay);
            const int to = onlyLinkOf(network, links, r.toWay);
            if (from < 0 || to < 0) {
                continue;
            }
            const uint32_t code = static_cast<uint32_t>(from) | 0xF0;
            for (int i = 0; i < static_cast<int>(links.size()); ++i) {
                if (r.only ? i != to : i == to) {
                    add(network, links[static_cast<size_t>(i)], via, code);
                }
            }
            ++applied_;
        }
    }

    const std::vector<uint32_t>& at(uint32_t piece, bool atFrom) const {
        static const std::vector<uint32_t> kNone;
        const auto& codes = atFrom ? atFrom_ : atTo_;
        const auto found = codes.find(piece);
        return found != codes.end() ? found->second : kNone;
    }
    size_t applied() const { return applied_; }

private:
    static constexpr uint32_t kNoNode = 0xFFFFFFFF;

    // The index of the one link of the way at the node; -1 when the way has
    // none there or passes through it (the restriction is then ambiguous).
    static int onlyLinkOf(const RoadNetwork& network, const std::vector<uint32_t>& links, int64_t way) {
        int found = -1;
        for (size_t i = 0; i < links.size(); ++i) {
            if (network.pieces()[links[i]].wayId == way) {
                if (found >= 0) {
                    return -1;
                }
                found = static_cast<int>(i);
            }
        }
        return found;
    }

    void add(const RoadNetwork& network, uint32_t piece, uint32_t node, uint32_t code) {
        std::vector<uint32_t>& codes = network.pieces()[piece].fromNode == node ? atFrom_[piece] : atTo_[piece];
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
            codes.push_back(code);
        }
    }

    std::unordered_map<uint32_t, std::vector<uint32_t>> atFrom_;
    std::unordered_map<uint32_t, std::vector<uint32_t>> atTo_;
    size_t applied_ = 0;
};

// Pieces of one name that touch each other form one street, and so do the
// pieces of each group given (a street name in one municipality, which the
// search lists as one street whose house numbers it holds). Names are
// numbered first, so that the pieces' ends are keyed by two numbers instead
// of a copy of the name each.
std::vector<int> streetOfPieces(const RoadNetwork& network, const std::vector<std::vector<uint32_t>>& groups,
                                size_t& streetCount) {
    const auto& pieces = network.pieces();
    std::vector<size_t> parent(pieces.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](size_t i) {
        while (parent[i] != i) {
            i = parent[i] = parent[parent[i]];
        }
        return i;
    };
    std::unordered_map<std::string_view, uint64_t> nameNumbers;
    std::unordered_map<uint64_t, size_t> firstAtNode;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].name.empty()) {
            continue;
        }
        const uint64_t name = nameNumbers.try_emplace(pieces[i].name, nameNumbers.size()).first->second;
        for (const uint32_t node : {pieces[i].fromNode, pieces[i].toNode}) {
            const auto [it, added] = firstAtNode.try_emplace(name << 32 | node, i);
            if (!added) {
                parent[root(i)] = root(it->second);
            }
        }
    }
    for (const std::vector<uint32_t>& group : groups)
        for (const uint32_t piece : group)
            if (piece < pieces.size()) parent[root(piece)] = root(group.front());
    std::vector<int> street(pieces.size(), -1);
    std::vector<int> numberOfRoot(pieces.size(), -1);
    streetCount = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].name.empty()) {
            int& number = numberOfRoot[root(i)];
            if (number < 0) number = static_cast<int>(streetCount++);
            street[i] = number;
        }
    }
    return street;
}

std::vector<const DirectionLanes*> allLanes(const RoadNetwork& network) {
    std::vector<const DirectionLanes*> all;
    for (const RoadPiece& piece : network.pieces()) {
        all.push_back(&piece.lanes.forward());
        all.push_back(&piece.lanes.backward());
    }
    return all;
}

// A link's lane data lies in the junction lane section at the offset its
// attributes carry as extB; each direction points at the lanes it leads
// along into the junction at its end.
void addLaneData(const RoadPiece& piece, mapwriter::Road& road, JunctionLaneBuilder& lanes, MapContentWriter& writer) {
    road.forward.extB = lanes.add(piece.lanes.forward(), writer);
    road.backward->extB = lanes.add(piece.lanes.backward(), writer);
}

// The node matrix: between the twin nodes of a part of a split set, else
// between junctions of the main roads.
TransitMatrix transitMatrix(const RoadNetwork& network, const std::vector<TwinNode>& twins) {
    if (twins.empty()) {
        return buildTransitMatrix(network);
    }
    std::vector<uint32_t> nodes;
    for (const TwinNode& twin : twins) {
        nodes.push_back(twin.node);
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return transitMatrixOf(network, std::move(nodes));
}

// The pieces' points, names and lanes go into the writer and are freed as
// each road is added: only one copy of the road network is held at a time.
void addRoads(RoadNetwork& network, const std::vector<TwinNode>& twins, MapContentWriter& writer,
              JunctionLaneBuilder& lanes, std::vector<std::vector<AttachedHouse>> houses,
              const std::vector<std::vector<uint32_t>>& streetGroups) {
    // A twin node's extra byte is the code of the map it continues in.
    std::vector<uint8_t> twinCode(network.nodes().size(), 255);
    for (const TwinNode& twin : twins) {
        twinCode.at(twin.node) = static_cast<uint8_t>(twin.neighbourCode);
    }
    for (size_t n = 0; n < network.nodes().size(); ++n) {
        writer.addNode(network.nodes()[n].position, twinCode[n]);
    }
    size_t streetCount = 0;
    const std::vector<int> streetOf = streetOfPieces(network, streetGroups, streetCount);
    std::vector<int> streets(streetCount, -1);
    // The houses of each street, a plain number before a lettered one of
    // the same number ("12" before "12a"), which the search finds first.
    std::vector<std::vector<AttachedHouse>> streetHouses(streetCount);
    const SpeedLimits limits(network);
    const RestrictionCodes restrictions(network);
    const TransitMatrix matrix = transitMatrix(network, twins);
    std::vector<RoadPiece> pieces = network.takePieces();
    writer.reserveRoads(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        RoadPiece& piece = pieces[i];
        mapwriter::Road road;
        road.from = piece.fromNode;
        road.to = piece.toNode;
        road.points = std::move(piece.points);
        road.gridClass = static_cast<uint8_t>(piece.rule.roadClass);
        road.direction = piece.rule.oneway == Oneway::Both ? 3 : 1;
        road.forward = linkAttributes(piece, limits, true);
        road.backward = linkAttributes(piece, limits, false);
        road.forward.values = restrictions.at(static_cast<uint32_t>(i), true);
        road.backward->values = restrictions.at(static_cast<uint32_t>(i), false);
        addLaneData(piece, road, lanes, writer);
        if (streetOf[i] >= 0) {
            if (i < houses.size())
                for (AttachedHouse& house : houses[i]) streetHouses[streetOf[i]].push_back(house);
            int& street = streets[static_cast<size_t>(streetOf[i])];
            if (street < 0) {
                street = static_cast<int>(writer.addStreet(writer.nameTokens(piece.name)));
            }
            road.street = street;
        }
        writer.addRoad(std::move(road));
        piece = RoadPiece();
    }
    for (size_t s = 0; s < streetCount; ++s) {
        std::stable_sort(streetHouses[s].begin(), streetHouses[s].end(),
                         [](const AttachedHouse& a, const AttachedHouse& b) { return a.whole && !b.whole; });
        for (const AttachedHouse& house : streetHouses[s])
            writer.addHouse(static_cast<uint32_t>(streets[s]), house.position, house.number);
    }
    writer.setRoadGraphHeader("Korvel road graph", "OpenStreetMap", limits.table(), lengthTable(), timeTable());
    writer.setNodeMatrix(matrix.nodes, matrix.values);
}

// Abbreviated street words ("...str.") get their full form in the name table,
// so that a reader that asks for it gets "Oehri-Strasse" where the sign says
// "Oehri-Str.".
void addNameTable(MapContentWriter& writer) {
    const std::vector<std::string> words = writer.words();
    for (uint32_t token = mapwriter::kFirstWordToken; token < words.size(); ++token) {
        const std::string& word = words[token];
        if (word.size() > 4 && (word.ends_with("str.") || word.ends_with("Str."))) {
            const std::string stem = word.substr(0, word.size() - 4);
            const std::string full = stem + (word[word.size() - 4] == 'S' ? "Strasse" : "strasse");
            writer.addNameTableEntry(token, {writer.wordToken(full)});
        }
    }
}

// Settlements become place labels; points of interest carry a name record when
// they have a name.
// Lines are cut to the area of the map's grids, which the roads, places and
// points of interest span.
void addLines(RoadNetwork& network, MapContentWriter& writer) {
    const MapRect area = network.bounds();
    auto inside = [&](MapPoint p) {
        return p.x >= area.minX && p.x <= area.maxX && p.y >= area.minY && p.y <= area.maxY;
    };
    for (const MapLine& line : network.takeLines()) {
        std::vector<MapPoint> run;
        for (MapPoint p : line.points) {
            if (inside(p)) {
                run.push_back(p);
                continue;
            }
            writer.addLine(line.tag, std::move(run));
            run.clear();
        }
        writer.addLine(line.tag, std::move(run));
    }
}

// Water stays visible beyond the detail grid's scales, so the overview grid
// carries it too.
void addLandCover(RoadNetwork& network, MapContentWriter& writer) {
    for (LandArea& area : network.takeLandAreas())
        writer.addArea(area.layer, std::move(area.ring), area.layer == kWaterAreaLayer);
}

// The view a first start opens on: the most important place of the map
// (its first city, else its first town, ...), where roads and names are
// dense; the middle of the extract when it names no place.
MapPoint defaultView(const RoadNetwork& network) {
    const std::vector<Place>& places = network.places();
    const auto first = std::min_element(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return static_cast<uint8_t>(a.kind) < static_cast<uint8_t>(b.kind);
    });
    if (first != places.end()) return first->position;
    return network.middle();
}

// A point of interest with a telephone, fax, e-mail, web page or address in
// its tags keeps them as its details.
void addPlacesAndPois(const RoadNetwork& network, MapContentWriter& writer) {
    for (const Place& place : network.places()) {
        writer.addPlace(static_cast<uint8_t>(place.kind), place.position, writer.nameTokens(place.name));
    }
    for (const Poi& poi : network.pois()) {
        int record = -1;
        if (!poi.name.empty()) {
            record = static_cast<int>(writer.addNameRecord(kNameKindPoi, poi.position, writer.nameTokens(poi.name)));
        }
        const uint32_t added = writer.addPoi(poi.category.category, poi.position, record);
        const PoiContact& c = poi.contact;
        if (!(c.phone.empty() && c.fax.empty() && c.email.empty() && c.webpage.empty() && c.address.empty()))
            writer.addPoiDetails(added, poi.name, c);
    }
}

// The format version every reader of the system accepts in full.
constexpr uint16_t kVersionMajor = 2;
constexpr uint16_t kVersionMinor = 18;

// Section ids of the texts and tables written here.
constexpr uint32_t kCategoryTableSectionId = 0x5004;
constexpr uint32_t kInfoSectionId = 0x5007;
constexpr uint32_t kSettingsSectionId = 0x5008;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The map information shown with the map: the data's source and licence,
// and the colours of the notice on its POIs.
std::vector<uint8_t> infoSection(const MapIdentity& identity, const std::string& release) {
    const std::string date = release.substr(0, 4) + "-" + release.substr(4, 2) + "-" + release.substr(6, 2);
    return bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mapinfo>\n<about><![CDATA[" + identity.description +
                   ", road map of " + date +
                   ".\nMap data \u00A9 OpenStreetMap contributors, ODbL.]]></about>\n"
                   "<poiinfo><![CDATA[Points of interest \u00A9 OpenStreetMap contributors, ODbL.]]></poiinfo>\n"
                   // The notice's box: a grey-blue border over white shading
                   // to a light grey-blue (0x7A8FA6, 0xFFFFFF, 0xE2EAF2).
                   "<logocolors>8032166,16777215,14871282</logocolors>\n"
                   "<emergencypoi>0</emergencypoi>\n<disclaimer>1</disclaimer>\n</mapinfo>\n");
}

// Settings the registry reads for the map; the values are the usual ones,
// written out so that the map says what it expects.
std::vector<uint8_t> settingsSection() {
    return bytesOf(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mapsettings>\n<minNet2Class>0</minNet2Class>\n"
        "<maxSnapDistance>2</maxSnapDistance>\n<areaExpansion>true</areaExpansion>\n"
        "<policeNumbers>true</policeNumbers>\n</mapsettings>\n");
}

// The level a category is drawn from (the map's drawing class): the finer
// the level, the closer the view must be before its icons appear. What a
// driver looks for from afar shows first; the many parkings, shops and cash
// machines only at street level, so that a town's icons do not bury the
// route at country scale.
uint16_t poiDrawingLevel(uint16_t category) {
    switch (category) {
        case kSpeedCameraCategory:
        case 10:  // fuel
        case 61:  // hospital
            return 10;
        case 11:  // parking
        case 31:  // bakery
        case 32:  // shop
        case 51:  // cash machine
            return 12;
        default:
            return 11;
    }
}

// The point-of-interest categories the map uses, with their groups.
std::vector<uint8_t> categoryTableSection(const RoadNetwork& network) {
    std::vector<PoiCategory> used;
    size_t count = 0;
    const PoiCategory* categories = poiCategories(count);
    for (size_t i = 0; i < count; ++i) {
        const bool present = std::any_of(network.pois().begin(), network.pois().end(), [&](const Poi& poi) {
            return poi.category.category == categories[i].category;
        });
        if (present) {
            used.push_back(categories[i]);
        }
    }
    mapwriter::ByteBuffer out;
    out.mbUint16(static_cast<uint16_t>(used.size()));
    for (const PoiCategory& category : used) {
        out.mbUint16(category.category);
        out.mbUint16(category.group);
        out.mbUint16(poiDrawingLevel(category.category));
    }
    return out.take();
}

}  // namespace

bool MapBuilder::write(RoadNetwork network, const std::string& path, std::string& error) const {
    for (const TwinNode& twin : twins_) {
        if (twin.neighbourCode == 0 || twin.neighbourCode >= 255) {
            error = "twin node " + std::to_string(twin.node) + " names map code " + std::to_string(twin.neighbourCode) +
                    ", not one of 1-254";
            return false;
        }
    }
    const std::string release = releaseText(network.timestamp());
    mapwriter::MapWriter map;
    mapwriter::MapHeaderFields& header = map.header();
    header.versionMajor = kVersionMajor;
    header.versionMinor = kVersionMinor;
    header.description = identity_.description;
    header.packageCode = packageCode(identity_, release);
    header.releaseText = release;
    header.isoCode = identity_.isoCode;
    header.reservedText = "OpenStreetMap ODbL";
    header.countries = {identity_.countryCode};
    const MapPoint view = defaultView(network);
    header.origins[0].x = view.x;
    header.origins[0].y = view.y;
    for (const TwinNode& twin : twins_) {
        if (std::find(header.neighbourCountries.begin(), header.neighbourCountries.end(), twin.neighbourCode) ==
            header.neighbourCountries.end()) {
            header.neighbourCountries.push_back(twin.neighbourCode);
        }
    }
    JunctionLaneBuilder lanes(allLanes(network));
    std::vector<uint8_t> objects;
    if (!layOut(network, lanes, map, objects, error)) return false;
    map.addSection(kCategoryTableSectionId, categoryTableSection(network));
    map.addSection(kInfoSectionId, infoSection(identity_, release));
    map.addSection(kSettingsSectionId, settingsSection());
    if (!objects.empty()) map.addSection(kObjectSectionId, std::move(objects));
    if (!lanes.empty()) map.addSection(LaneInfoList::kSectionId, lanes.build());
    for (const auto& [size, picture] : flags_) map.addSection(flagSectionId(identity_.countryCode, size), picture);
    network = RoadNetwork();
    if (!map.finish(path, &error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// The map's content, laid out into `map`'s sections. The content writer's
// copy of the network is freed when it returns, before the file is written.
bool MapBuilder::layOut(RoadNetwork& network, JunctionLaneBuilder& lanes, mapwriter::MapWriter& map,
                        std::vector<uint8_t>& objects, std::string& error) const {
    MapContentWriter content(kVersionMajor, kVersionMinor);
    std::optional<PlaceTree> places;
    AttachedAddresses addresses;
    if (searchData_) {
        addresses = attachAddresses(network);
        places.emplace(network, static_cast<uint8_t>(identity_.countryCode), identity_.description);
        places->addStreetSpellings(addresses.otherNames);
    }
    const bool numbered = std::any_of(addresses.houses.begin(), addresses.houses.end(),
                                      [](const auto& houses) { return !houses.empty(); });
    map.header().addressFlags = numbered ? MapFile::kHouseNumbersPresent : 0;
    addRoads(network, twins_, content, lanes, std::move(addresses.houses),
             places ? places->streetGroups() : std::vector<std::vector<uint32_t>>{});
    addPlacesAndPois(network, content);
    if (places) {
        places->addNameRecords(content);
        content.setSearchIndex([&](const MapContentWriter& laidOut) { return places->index(laidOut, multiCountry_); });
    }
    addLines(network, content);
    addLandCover(network, content);
    objects = buildLandmarks(landmarks_, content, kNameKindPoi);
    addNameTable(content);

    // Every cell of the extract is land of the country.
    mapwriter::GridLayout layout;
    // The land of the country is the background of every cell.
    layout.backgroundCode = kCountryLayer;
    if (!content.writeTo(map, layout)) {
        error = "cannot lay out the map: " + content.error();
        return false;
    }
    return true;
}

}  // namespace korvel::osm2map
