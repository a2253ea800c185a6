// The street runners of the search engine: the streets of a town (kind 2)
// and the crossings of a street (kind 14), with the street lookups the
// address screens share: the area of a street and the names as shown.
#include "mapdata/LinkList.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/RoadGraphSection.h"
#include "search/MapSearchEngine.h"

namespace korvel {
namespace {

// A percentage of the element's length: offerStreet measures the distance to the middle of an
// element, not to one of its ends.
constexpr uint32_t kHalfWay = 50;
// The top bit of a link id is not part of the element number, so offerCrossingsAt clears it before
// it asks the map for a name.
constexpr uint32_t kLinkElementMask = 0x7FFFFFFF;

}  // namespace

// Only prepares the run; searchTownStreets does the reading. The range from n to lastDescendant
// takes in the town and the areas below it, which relies on descendants being numbered right after
// their ancestor. When the area cannot be read, nothing is changed and the earlier request stays
// in place.
bool MapSearchEngine::requestTownStreets(SearchResultSink* sink, uint32_t n) {
    AreaRecord area;
    if (!areas_.read(n, area)) return false;
    kind_ = kSearchStreets;
    sink_ = sink;
    setStreetRange(n, area.lastDescendant);
    return true;
}

// The part before the separator is tried only when the last part decodes to nothing, so an empty
// result means that neither gave a name. Callers that only want the name pass null for words and
// hits.
std::string MapSearchEngine::streetName(const MapFile& map, uint32_t offset, const std::vector<std::string>* words,
                                        int* hits) {
    std::string text;
    if (hits != nullptr) *hits = 0;
    map.decodeName(offset, text, MapFile::NameMode::LastPart, words, hits, true);
    if (text.empty()) map.decodeName(offset, text, MapFile::NameMode::PartBeforeSeparator, words, hits, true);
    return text;
}

// Walks the lists of one word record and calls visit for each element with its area. With the
// pairs {5,100}, {9,103}, {0,110}, area 5 owns references 100 to 102 and area 9 owns 103 to 109.
// False means the walk was cut short, be it by damage, by an abort or by the visitor itself.
bool MapSearchEngine::forEachStreetElement(uint32_t index, const std::function<bool(uint32_t, uint32_t)>& visit) {
    std::string word;
    uint32_t pos = 0, end = 0;
    if (!readWordRecord(false, index, word, &pos, &end)) return false;
    // Pairs {area, first reference}; the pair of area 0 gives the end of
    // the last list.
    uint32_t area = 0, from = 0;
    // A record too short for even one pair counts as a word without streets, not as damage, unless
    // the dictionary itself has failed.
    if (pos + 8 > end || !dictionary_.u32At(pos, area) || !dictionary_.u32(from)) return !damaged(dictionary_);
    while (area != 0) {
        pos += 8;
        uint32_t nextArea = 0, to = 0;
        // The closing pair must come before the record ends, and references may not run backwards.
        // Equal bounds are accepted as an empty list.
        if (pos + 8 > end || !dictionary_.u32At(pos, nextArea) || !dictionary_.u32(to) || to < from) {
            dictionary_.fail("the area list of word record " + std::to_string(index) + " is damaged");
            return false;
        }
        for (uint32_t ref = from; ref < to; ++ref) {
            uint32_t element = 0;
            if (aborted() || !references_.u32At(4 * ref, element) || !visit(area, element)) return false;
        }
        area = nextArea;
        from = to;
    }
    return true;
}

// Goes from the element to its name, then back through the word index: the first word of the name
// gives word records, and these are walked until the element, or another one with the same name
// carrier, turns up. The result is 0 when there is no name, no index or no match.
uint32_t MapSearchEngine::streetArea(uint32_t element) {
    if (map_ == nullptr || !references_.present()) return 0;
    const uint32_t carrier = map_->readElementNameRef(element);
    if (carrier == 0) return 0;
    // A separate SearchWords keeps the typed words in words_ untouched, as a search may be running
    // while this is called.
    SearchWords words(words_.delimiters());
    words.setText(streetName(*map_, carrier, nullptr, nullptr));
    if (words.count() == 0 || !lookupWordIn(false, words.slot(0))) return 0;
    const SearchWords::Slot& slot = words.slot(0);
    uint32_t found = 0;
    for (uint32_t i = slot.first; found == 0 && i <= slot.last; ++i) {
        // The result is ignored because a find also ends the walk with false; found alone decides
        // whether the next record is read.
        forEachStreetElement(i, [&](uint32_t area, uint32_t e) {
            if (e == element || map_->readElementNameRef(e) == carrier) found = area;
            return found == 0;
        });
    }
    return found;
}

// False means that the sink refused the record. A street that is skipped returns true, so that the
// scan goes on.
bool MapSearchEngine::offerStreet(StreetRun& run, uint32_t wordBit, uint32_t element, uint32_t area) {
    const uint32_t words = words_.count();
    if (words > 1) {
        // With several words an element passes only once each word has led to it. For two words
        // the full mask is 3: the first word sets 1 and returns, the second sets 2 and lets the
        // element through.
        uint32_t& mask = run.masks[element];
        mask |= 1u << wordBit;
        if (mask != (1u << words) - 1) return true;
    }
    // The element carrying the name: the street record of the element, or
    // the element itself when it has a name of its own.
    const uint32_t carrier = map_->readElementNameRef(element);
    // A street has many elements, so it is delivered once per carrier, with the element and area
    // that reached this point first.
    if (carrier == 0 || run.delivered.count(carrier) != 0) return true;
    std::vector<uint32_t> names;
    map_->readElementNames(element, names);
    // An element with a name of its own that belongs to a street shows the
    // street's name after its own.
    const uint32_t base = carrier == element && names.size() > 1 ? names[1] : carrier;
    int hits = 0;
    std::string name = streetName(*map_, carrier, &run.words, &hits);
    if (name.empty()) return true;
    if (base != carrier) {
        const std::string other = streetName(*map_, base, nullptr, nullptr);
        if (!other.empty() && other != name) name += " (" + other + ")";
    }
    auto record = std::make_unique<SearchResultRecord>();
    record->map = map_;
    record->type = kResultStreet;
    record->country = resultCountry();
    if (requestX_ != kUnsetPoint) {
        const MapPoint mid = map_->elementPointAtPercent(element, kHalfWay);
        if (!mid.isUnset()) record->distance = distanceMetres(mid.x, mid.y, requestX_, requestY_);
    }
    // The round is in the upper half and the matched words in the lower: two hits give 2 in the
    // town itself and 65538 in the widened round.
    record->flags = run.round << 16 | static_cast<uint32_t>(hits);
    record->name = std::move(name);
    std::string description;
    describeArea(area, description);
    record->detail = std::move(description);
    // For an element with its own name this is the street it belongs to, otherwise the carrier.
    record->id = base;
    record->areaIndex = area;
    record->element = element;
    run.delivered.insert(carrier);
    ++run.count;
    if (sink_->add(std::move(record))) return true;
    run.stopped = true;
    return false;
}

// Both ends of the area range are included. An area outside it returns true, since false would end
// the whole scan. A word without matches is skipped, so its mask bit stays unset and a search of
// several words delivers nothing.
bool MapSearchEngine::scanStreetWords(StreetRun& run, uint32_t first, uint32_t last) {
    for (uint32_t k = 0; k < words_.count(); ++k) {
        const SearchWords::Slot& slot = words_.slot(k);
        for (uint32_t i = slot.first; slot.count != 0 && i <= slot.last; ++i) {
            const bool whole = forEachStreetElement(i, [&](uint32_t area, uint32_t element) {
                return area < first || area > last || offerStreet(run, k, element, area);
            });
            if (!whole) return false;
        }
    }
    return true;
}

bool MapSearchEngine::searchTownStreets() {
    if (sink_ == nullptr || map_ == nullptr) return false;
    StreetRun run;
    for (uint32_t k = 0; k < words_.count(); ++k)
        if (!words_.slot(k).text.empty()) run.words.push_back(words_.slot(k).text);
    sink_->begin(-1, 0);
    bool whole = scanStreetWords(run, streetFirst_, streetLast_);
    // Widening: the streets of the area around the town follow, once.
    AreaRecord town, parent;
    if (whole && entry_->areaExpansion && areas_.read(streetFirst_, town) && town.parent != AreaTable::kNoParent &&
        areas_.read(town.parent, parent)) {
        run.round = 1;
        whole = scanStreetWords(run, town.parent, parent.lastDescendant);
    }
    sink_->finish(run.count);
    return whole && !damaged(dictionary_) && !damaged(references_);
}

// A node that cannot be read returns true, so the other nodes are still tried; false is kept for
// an abort or a refusing sink.
bool MapSearchEngine::offerCrossingsAt(StreetRun& run, uint32_t node, uint32_t segment) {
    RoadGraphSection* graph = entry_->routeGraph.get();
    LinkList links;
    // Only nodes the graph has are read.
    if (graph == nullptr || node >= graph->nodeCount() || !graph->readNode(node, links)) return true;
    for (int i = 0; i < links.count && i < LinkList::kCapacity; ++i) {
        if (aborted()) return false;
        const uint32_t element = links.links[static_cast<size_t>(i)].link.linkId & kLinkElementMask;
        const uint32_t carrier = map_->readElementNameRef(element);
        // The carrier is marked before its name is checked, so a street that is unnamed or does
        // not match is not decoded again at the next node.
        if (carrier == 0 || !run.delivered.insert(carrier).second) continue;
        std::string name = streetName(*map_, carrier, nullptr, nullptr);
        if (name.empty() || (words_.count() != 0 && matchWords(name))) continue;
        auto record = std::make_unique<SearchResultRecord>();
        record->map = map_;
        record->type = kResultCrossing;
        record->country = map_->getFirstCountry();
        record->name = std::move(name);
        record->id = carrier;
        record->element = segment;
        record->node = node;
        ++run.count;
        if (!sink_->add(std::move(record))) {
            run.stopped = true;
            return false;
        }
    }
    return true;
}

// Offers the streets at both ends of each element of the street. A street that meets it at several
// nodes is listed once, with the first node found.
bool MapSearchEngine::searchCrossings() {
    if (sink_ == nullptr || map_ == nullptr) return false;
    sink_->begin(-1, 0);
    StreetRun run;
    std::vector<uint32_t> elements;
    map_->readElementNames(streetElement_, elements);
    // The street's own name record: the street never crosses itself.
    if (!elements.empty()) run.delivered.insert(elements[0]);
    for (const uint32_t element : elements) {
        if (aborted()) break;
        const uint32_t start = map_->readElementStartNode(element);
        if (start == MapFile::kBadElement) continue;
        if (!offerCrossingsAt(run, start, element)) break;
        // The element's other end: the far node of its link at the start.
        LinkList links;
        RoadGraphSection* graph = entry_->routeGraph.get();
        if (graph == nullptr || start >= graph->nodeCount() || !graph->readNode(start, links)) continue;
        // A negative index means the start node has no link for this element; its far end is then
        // left out.
        const int link = links.indexOfSegment(element);
        if (link >= 0 && !offerCrossingsAt(run, links.links[static_cast<size_t>(link)].farNode, element)) break;
    }
    sink_->finish(run.count);
    return !run.stopped && !aborted();
}

}  // namespace korvel
