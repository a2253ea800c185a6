/*
 * Turns the lane and signpost tags of a way into arrow codes and sign texts for each direction,
 * and packs them into lane records. readWayLanes reads the tags through directionLanes, and
 * SharedLanes holds the result behind one pointer that copies share. JunctionLaneBuilder works in
 * two steps: its constructor numbers the road numbers of the directions it is given, then add
 * writes one direction at a time using those numbers. A direction whose road numbers were not
 * given to the constructor therefore cannot be added.
 */
#include "JunctionLanes.h"

#include "map/MapContentWriter.h"

#include <algorithm>
#include <cstdlib>

namespace korvel::osm2map {

namespace {

// Signposts list road numbers before the destinations.
constexpr uint32_t kRoadNumberPosition = 10;
// Caps both the lanes read from turn tags and those from a plain count.
constexpr size_t kMaxLanes = 15;
// Values a sign record's fixed list can hold.
constexpr size_t kMaxRecordValues = 16;

// The loop runs one step past the end so that the last part is also stored. Empty parts are kept,
// because an empty lane is still a lane: "left| |right" gives "left", "" and "right", and an empty
// text gives one empty part.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            std::string part(text.substr(start, i - start));
            const size_t first = part.find_first_not_of(' ');
            const size_t last = part.find_last_not_of(' ');
            parts.push_back(first == std::string::npos ? std::string() : part.substr(first, last - first + 1));
            start = i + 1;
        }
    }
    return parts;
}

// An absent tag gives an empty list, and "A;;B" gives just A and B.
std::vector<std::string> nonEmpty(const char* value) {
    std::vector<std::string> parts;
    if (value == nullptr) return parts;
    for (std::string& part : split(value, ';'))
        if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// Expects one turn without separators. A word outside the table, such as "none" or the empty
// string, gives kLaneArrowNone.
uint8_t singleArrow(std::string_view turn) {
    static const std::pair<std::string_view, uint8_t> kArrows[] = {
        {"through", kLaneArrowThrough},
        {"left", kLaneArrowLeft},
        {"right", kLaneArrowRight},
        {"slight_left", kLaneArrowSlightLeft},
        {"slight_right", kLaneArrowSlightRight},
        {"sharp_left", kLaneArrowSharpLeft},
        {"sharp_right", kLaneArrowSharpRight},
        {"reverse", kLaneArrowReverse},
        {"merge_to_left", kLaneArrowMergeToLeft},
        {"merge_to_right", kLaneArrowMergeToRight},
    };
    for (const auto& [name, code] : kArrows)
        if (turn == name) return code;
    return kLaneArrowNone;
}

// One code per lane in tag order, so "left||right" gives three lanes, the middle one without an
// arrow. Lanes past the limit are cut from the end of the list. The value must not be null.
std::vector<uint8_t> arrowsOf(const char* turnLanes) {
    std::vector<uint8_t> arrows;
    for (const std::string& lane : split(turnLanes, '|')) arrows.push_back(laneArrow(lane));
    if (arrows.size() > kMaxLanes) arrows.resize(kMaxLanes);
    return arrows;
}

// A lane count tag as a number of unmarked lanes (0 when absent or not a number).
size_t laneCount(const char* value) {
    if (value == nullptr) return 0;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // Reads the leading digits: "2;3" gives 2, "x" and "-1" give 0, and "40" is cut to 15.
    return end != value && n > 0 ? std::min<size_t>(size_t(n), kMaxLanes) : 0;
}

// The turn tag decides the number of lanes when it is present; a count tag merely gives that many
// lanes without arrows.
DirectionLanes directionLanes(const TagLookup& tag, const char* suffix, size_t fallbackCount, bool signs) {
    const std::string s = suffix;
    DirectionLanes lanes;
    if (const char* turns = tag(("turn:lanes" + s).c_str())) {
        lanes.arrows = arrowsOf(turns);
    } else {
        const size_t count = s.empty() ? fallbackCount : laneCount(tag(("lanes" + s).c_str()));
        lanes.arrows.assign(count, kLaneArrowNone);
    }
    // Signs are read after this check, so a direction without lanes carries none.
    if (lanes.arrows.empty()) return lanes;
    const char* destination = tag(("destination" + s).c_str());
    const char* ref = tag(("destination:ref" + s).c_str());
    lanes.destinations = nonEmpty(destination);
    // The way's own number stands in when the destination number tag is absent. A tag that is
    // present but empty still blocks it.
    if (ref == nullptr && signs) ref = tag("ref");
    lanes.refs = nonEmpty(ref);
    return lanes;
}

}  // namespace

// Through with one plain or slight side turn becomes a combined code, in either order:
// "left;through" gives kLaneArrowThroughLeft. Other combinations keep their first turn, so
// "left;right" gives left.
uint8_t laneArrow(std::string_view turns) {
    const std::vector<std::string> parts = split(turns, ';');
    const bool through = std::find(parts.begin(), parts.end(), "through") != parts.end();
    if (through && parts.size() == 2) {
        const uint8_t other = singleArrow(parts[0] == "through" ? parts[1] : parts[0]);
        if (other == kLaneArrowLeft || other == kLaneArrowSlightLeft) return kLaneArrowThroughLeft;
        if (other == kLaneArrowRight || other == kLaneArrowSlightRight) return kLaneArrowThroughRight;
    }
    return parts.empty() ? uint8_t{kLaneArrowNone} : singleArrow(parts[0]);
}

WayLanes readWayLanes(const TagLookup& tag, Oneway oneway) {
    WayLanes lanes;
    const size_t total = laneCount(tag("lanes"));
    if (oneway != Oneway::Both) {
        // The one direction of travel takes the plain tags.
        DirectionLanes one = directionLanes(tag, "", total, true);
        if (oneway == Oneway::Forward)
            lanes.forward = std::move(one);
        else
            lanes.backward = std::move(one);
        return lanes;
    }
    // Both ways: the plain turn tag and the destinations describe the
    // forward direction only when no direction-specific tag says otherwise;
    // a plain lane count is shared out evenly.
    lanes.forward = directionLanes(tag, ":forward", 0, false);
    lanes.backward = directionLanes(tag, ":backward", 0, false);
    // Halving rounds down, so a count of 5 gives two lanes each way, and a count of 1 gives none.
    if (lanes.forward.arrows.empty() && lanes.backward.arrows.empty() && total >= 2) {
        lanes.forward.arrows.assign(total / 2, kLaneArrowNone);
        lanes.backward.arrows.assign(total / 2, kLaneArrowNone);
        lanes.forward.refs = lanes.backward.refs = nonEmpty(tag("ref"));
    }
    return lanes;
}

SharedLanes::SharedLanes(WayLanes lanes) {
    const auto empty = [](const DirectionLanes& d) {
        return d.arrows.empty() && d.destinations.empty() && d.refs.empty();
    };
    // With nothing to carry, the pointer stays null and costs no allocation.
    if (!empty(lanes.forward) || !empty(lanes.backward)) lanes_ = std::make_shared<const WayLanes>(std::move(lanes));
}

const DirectionLanes& SharedLanes::forward() const {
    // The accessor returns a reference, so a way without lanes needs an empty object that outlives
    // the call.
    static const DirectionLanes kNone;
    return lanes_ ? lanes_->forward : kNone;
}

const DirectionLanes& SharedLanes::backward() const {
    static const DirectionLanes kNone;
    return lanes_ ? lanes_->backward : kNone;
}

void SharedLanes::reverse() {
    // Builds a swapped copy rather than changing the shared one, since other pieces may point to
    // it and must keep their own direction.
    if (lanes_) lanes_ = std::make_shared<const WayLanes>(WayLanes{lanes_->backward, lanes_->forward});
}

// A road number gets the index of the table entry pushed for it. Repeats keep the first index and
// add no entry, so map and table stay in step.
JunctionLaneBuilder::JunctionLaneBuilder(const std::vector<const DirectionLanes*>& all) {
    std::vector<LaneInfoList::TableEntry> table;
    for (const DirectionLanes* lanes : all) {
        for (const std::string& ref : lanes->refs) {
            if (refs_.try_emplace(ref, static_cast<uint32_t>(table.size())).second)
                table.push_back({kRoadNumberPosition, LaneSignRecord::kNoShield});
        }
    }
    writer_ = mapwriter::JunctionLaneWriter(std::move(table));
}

// The first text gets kFirstNameId, the next new one kFirstNameId + 1. The entry is written on
// first use alone, so one builder has to stay with one content writer.
uint32_t JunctionLaneBuilder::nameId(const std::string& text, mapwriter::MapContentWriter& content) {
    const auto [it, added] = names_.try_emplace(text, kFirstNameId + static_cast<uint32_t>(names_.size()));
    if (added) content.addNameTableEntry(it->second, content.nameTokens(text));
    return it->second;
}

// Throws std::out_of_range from refs_.at when a road number was not given to the constructor.
uint32_t JunctionLaneBuilder::add(const DirectionLanes& lanes, mapwriter::MapContentWriter& content) {
    if (lanes.arrows.empty()) return 0;
    mapwriter::JunctionLaneSet set;
    set.arrows = lanes.arrows;
    // Each road number gets a shield record of its own, while the destinations below share one
    // record.
    for (const std::string& ref : lanes.refs) {
        LaneSignRecord shield;
        shield.kind = kSignShield;
        shield.valueCount = 1;
        shield.listFlags = 1;
        shield.tableIndex = refs_.at(ref);
        shield.lists[0] = {nameId(ref, content)};
        set.records.push_back(shield);
    }
    if (!lanes.destinations.empty()) {
        LaneSignRecord text;
        text.kind = kSignDestination;
        for (size_t i = 0; i < lanes.destinations.size() && i < kMaxRecordValues; ++i)
            text.lists[4].push_back(nameId(lanes.destinations[i], content));
        // Counted after filling, since destinations past kMaxRecordValues are dropped.
        text.valueCount = static_cast<uint32_t>(text.lists[4].size());
        set.records.push_back(text);
    }
    return writer_.addLaneData({set});
}

}  // namespace korvel::osm2map
