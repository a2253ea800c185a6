/*
 * Builds a small map file from a test's description, opens it and attaches a search engine, and
 * collects what a query delivers. The open step adds roads, streets, names and POIs to a content
 * writer, writes the file, notes the file offsets that tests compare against, then loads the file
 * into a fresh entry and engine. Its work runs in that order because index entries and expected
 * results are offsets, while the add calls return the writer's own numbers. The run step needs a
 * map opened before it. A separate helper prepares a user database for the favourites searches.
 */
#include "SearchMapFixture.h"

#include "datafile/MapFormat.h"
#include "mapdata/MapCodes.h"

namespace korvel::test {

using mapwriter::MapContentWriter;

bool openFavouritesDatabase(DBManager& db, const std::string& path, std::initializer_list<const char*> rows) {
    bool created = false;
    if (db.open(path, created) != 0) {
        // ADD_FAILURE records the failure without leaving the function, so the return below is
        // needed to keep statements off a database that did not open.
        ADD_FAILURE() << "cannot open " << path;
        return false;
    }
    const char* const tables[] = {
        "CREATE TABLE favourites (favouriteId INTEGER PRIMARY KEY, categoryId INTEGER, name VARCHAR(30), "
        "x INTEGER, y INTEGER, iconName VARCHAR(20), timeEnd INTEGER, type INTEGER);",
        "CREATE TABLE groups (groupID INTEGER PRIMARY KEY, groupName VARCHAR(20), resourceID INTEGER, "
        "dynamic VARCHAR(6), groupIcon VARCHAR(20));",
        "CREATE TABLE categories (categoryID INTEGER PRIMARY KEY, groupId INTEGER, categoryName VARCHAR(30), "
        "readOnly VARCHAR(6), alertDistance INTEGER, minScale INTEGER, maxScale INTEGER, resourceID INTEGER, "
        "categoryIcon VARCHAR(20), visible VARCHAR(6), description VARCHAR(256));",
        "CREATE TABLE communities_items_info (id INT, local_id INT, type INT);"};
    bool ok = true;
    // The query stands left of && so that it runs even after an earlier table failed; swapped, the
    // first failure would skip the remaining tables.
    for (const char* sql : tables) ok = db.directQuery(sql) == 0 && ok;
    for (const char* sql : rows) {
        const bool done = db.directQuery(sql) == 0;
        EXPECT_TRUE(done) << sql;
        ok = ok && done;
    }
    return ok;
}

// Lists names in delivery order. A record of neither type is skipped, so the result can be shorter
// than records and an index into one need not fit the other.
std::vector<std::string> CollectingSink::names() const {
    std::vector<std::string> out;
    for (const auto& r : records) {
        if (const auto* place = dynamic_cast<const SearchResultRecord*>(r.get()))
            out.push_back(place->name);
        else if (const auto* state = dynamic_cast<const MapStateEntry*>(r.get()))
            out.push_back(state->name);
    }
    return out;
}

void SearchMapTest::open(const SearchMapSpec& spec) {
    constexpr int32_t kX = 600000;
    MapContentWriter content;
    const uint32_t a = content.addNode({kX, 0});
    const uint32_t b = content.addNode({kX + 4000, 0});
    mapwriter::Road road;
    road.from = a;
    road.to = b;
    road.points = {{kX, 0}, {kX + 4000, 0}};
    // This must stay the first road added: element 0 is looked up later as roadElement and as the
    // carrier of spec.postcodes. It gets neither a name nor a street, which lets tests ask about a
    // nameless road.
    content.addRoad(road);
    // Streets meet where their points meet.
    std::map<std::pair<int32_t, int32_t>, uint32_t> nodes;
    // Returns the one node for a point, creating it on first use; the 0 is a placeholder
    // overwritten at once. Two streets that reach the same coordinates thus share a node, which is
    // what makes them cross.
    auto nodeAt = [&](MapPoint p) {
        const auto [it, added] = nodes.try_emplace({p.x, p.y}, 0);
        if (added) it->second = content.addNode(p);
        return it->second;
    };
    std::vector<std::vector<uint32_t>> streetRoads(spec.streets.size());
    std::vector<uint32_t> streetIds;
    for (size_t s = 0; s < spec.streets.size(); ++s) {
        const StreetDef& def = spec.streets[s];
        streetIds.push_back(content.addStreet(content.nameTokens(def.name)));
        // Point k of the street. A row street with s = 1 has its point 2 at (602000, 4000). A
        // street with column 1 has its point 1 at (601000, 4000), which is also point 1 of that
        // row, so the two cross there.
        auto at = [&](int k) {
            return def.column < 0 ? MapPoint{kX + 1000 * k, 2000 * static_cast<int32_t>(s + 1)}
                                  : MapPoint{kX + 1000 * def.column, 2000 * (k + 1)};
        };
        uint32_t from = nodeAt(at(0));
        for (int k = 0; k < def.elements; ++k) {
            const uint32_t to = nodeAt(at(k + 1));
            mapwriter::Road part;
            part.from = from;
            part.to = to;
            part.points = {at(k), at(k + 1)};
            part.street = static_cast<int>(streetIds.back());
            // The first road keeps its link to the street even when it has a name of its own.
            if (k == 0 && !def.ownName.empty()) part.name = content.nameTokens(def.ownName);
            streetRoads[s].push_back(content.addRoad(part));
            // The end node becomes the next start, so a street of n roads is a connected chain of
            // n + 1 nodes.
            from = to;
        }
    }
    std::vector<uint32_t> areaRecords, placeIndex, poiIndex;
    std::vector<std::vector<uint32_t>> poisOfArea(spec.areas.size());
    std::vector<std::map<uint16_t, std::vector<uint32_t>>> poiByCategory(spec.areas.size());
    for (size_t i = 0; i < spec.areas.size(); ++i) {
        const MapPoint at{kX + 10 * static_cast<int32_t>(i), 100};
        areaRecords.push_back(content.addNameRecord(2, at, content.nameTokens(spec.areas[i].name)));
        // Counted POIs have no name and stand one unit apart: for area 2, the third one (k = 2)
        // lies at (600022, 200).
        for (const auto& [category, count] : spec.areas[i].poiCounts)
            for (int k = 0; k < count; ++k)
                poiByCategory[i][category].push_back(content.addPoi(category, {at.x + k, 200}));
    }
    std::vector<uint32_t> namedPois;
    for (const PoiDef& poi : spec.pois) {
        const MapPoint at{kOriginX + poi.dx, kOriginY + poi.dy};
        const int name = static_cast<int>(content.addNameRecord(kNameKindPoi, at, content.nameTokens(poi.name)));
        namedPois.push_back(content.addPoi(poi.category, at, name));
        // Named POIs join the lists of the counted ones, after those of the same category. An area
        // number outside spec.areas, negative ones included, makes at() throw.
        poiByCategory.at(static_cast<size_t>(poi.area))[poi.category].push_back(namedPois.back());
    }
    for (const PlaceDef& place : spec.places)
        placeIndex.push_back(content.addPlace(3, {kX + 50, 300}, content.nameTokens(place.name)));
    // The index refers to records by file offset, so it is built in a callback that asks the
    // writer for each offset. The lambda captures locals of this function by reference and must
    // not outlive it.
    content.setSearchIndex([&](const MapContentWriter& c) {
        mapwriter::SearchIndexSpec index;
        index.multiCountry = spec.multiCountry;
        index.delimiters = spec.delimiters;
        index.ignorable = spec.ignorable;
        index.states = spec.states;
        for (const std::string& code : spec.postcodes) index.postcodes.push_back({code, 7, {c.elementOffset(0)}});
        // Groups the streets by code so that a shared code becomes one entry with several
        // elements. A street is represented by its last road, which in a street of two or more
        // roads is not the one that may have its own name.
        std::map<std::string, std::vector<uint32_t>> codeStreets;
        for (size_t s = 0; s < spec.streets.size(); ++s)
            for (const std::string& code : spec.streets[s].postcodes)
                codeStreets[code].push_back(c.elementOffset(streetRoads[s].back()));
        for (auto& [code, elements] : codeStreets) index.postcodes.push_back({code, 7, elements});
        for (size_t i = 0; i < spec.areas.size(); ++i) {
            const AreaDef& def = spec.areas[i];
            mapwriter::SearchAreaSpec area;
            area.nameRef = c.nameRecordOffset(areaRecords[i]);
            area.parent = def.parent;
            area.country = def.country;
            area.ownsData = def.ownsData;
            for (const auto& [category, pois] : poiByCategory[i])
                for (uint32_t p : pois) area.pois[category].push_back(c.poiOffset(p));
            // Areas go in with the order of spec.areas unchanged, because parent, the place entry
            // below and the area numbers of streets and places are positions in that list.
            index.areas.push_back(area);
            index.places.push_back({def.name, area.nameRef, static_cast<int>(i)});
        }
        // A first road with its own name is listed under that name and left out of the street's
        // entry. Three roads with ownName "Rheinbrücke" in "Landstrasse" give Rheinbrücke road 0
        // and Landstrasse roads 1 and 2.
        for (size_t s = 0; s < spec.streets.size(); ++s) {
            const StreetDef& def = spec.streets[s];
            std::vector<uint32_t> named;
            for (size_t k = 0; k < streetRoads[s].size(); ++k) {
                if (k == 0 && !def.ownName.empty())
                    index.streets.push_back({def.ownName, def.area, {c.elementOffset(streetRoads[s][k])}});
                else
                    named.push_back(c.elementOffset(streetRoads[s][k]));
            }
            index.streets.push_back({def.name, def.area, named});
        }
        for (size_t i = 0; i < spec.places.size(); ++i)
            index.places.push_back({spec.places[i].name, c.placeOffset(placeIndex[i]), spec.places[i].area});
        return index;
    });
    mapwriter::MapWriter writer;
    writer.header().versionMajor = 2;
    writer.header().versionMinor = 18;
    writer.header().description = "Search";
    writer.header().countries = spec.countries;
    if (!spec.infoXml.empty())
        writer.addSection(kSectionMapInfo, std::vector<uint8_t>(spec.infoXml.begin(), spec.infoXml.end()));
    ASSERT_TRUE(content.writeTo(writer)) << content.error();
    std::string error;
    // The counter gives each map its own file, since the entry of an earlier open() still exists
    // while the next map is written.
    const std::string path = dir.file("search" + std::to_string(++maps) + ".map");
    ASSERT_TRUE(writer.finish(path, &error)) << error;
    // From here on the members are refilled for the new map; the lists are cleared or reassigned
    // so that a second open() keeps no offsets of the first.
    areaIndex = content.searchAreaIndex();
    roadElement = content.elementOffset(0);
    streetElements.assign(spec.streets.size(), {});
    streetRecords.clear();
    for (size_t s = 0; s < spec.streets.size(); ++s) {
        for (uint32_t r : streetRoads[s]) streetElements[s].push_back(content.elementOffset(r));
        streetRecords.push_back(content.streetOffset(streetIds[s]));
    }
    poiOffsets.clear();
    for (uint32_t p : namedPois) poiOffsets.push_back(content.poiOffset(p));
    areaPois.assign(spec.areas.size(), {});
    for (size_t i = 0; i < spec.areas.size(); ++i)
        for (const auto& [category, pois] : poiByCategory[i])
            for (uint32_t p : pois) areaPois[i].push_back(content.poiOffset(p));
    auto file = std::make_unique<MapFile>();
    ASSERT_TRUE(file->open(path)) << file->lastError();
    file->readInfoXml();
    // The old engine was attached to the old entry, which the next assignment destroys, so the
    // engine has to go first.
    engine.reset();
    entry = std::make_unique<MapEntry>(std::move(file));
    entry->wordDelimiters = spec.delimiters;
    MapRoadGraph graph;
    std::string graphError;
    // A road graph that does not open is no test failure: the entry then keeps these three members
    // as constructed and the engine is attached all the same.
    if (openRoadGraph(*entry->mapFile, graph, graphError)) {
        entry->roadAttributes = std::move(graph.codec.attributes);
        entry->attributeAccessor = std::move(graph.codec.accessor);
        entry->routeGraph = std::move(graph.graph);
    }
    entry->ignoreCharacters = spec.ignorable;
    // The engine receives the address of the fixture's flag, so a test or a sink can stop a search
    // by raising it.
    engine = std::make_unique<MapSearchEngine>(nullptr, &abortFlag);
    ASSERT_TRUE(engine->attach(*entry)) << engine->lastError();
}

// Replaces the previous sink, so a reference returned by an earlier call dangles after the next
// one. Inputs such as the postal entry are set on the engine beforehand; this method sets just the
// kind, sink and text.
CollectingSink& SearchMapTest::run(uint32_t kind, const std::string& text) {
    sink = std::make_unique<CollectingSink>();
    engine->setKind(kind);
    engine->setSink(sink.get());
    engine->setQueryText(text);
    engine->runQuery();
    return *sink;
}

}  // namespace korvel::test
