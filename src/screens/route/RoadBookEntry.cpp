/*
 * Turns a route into road book entries and writes their texts. The build step walks the linked
 * segments and makes one entry for the start and one for each maneuver worth telling. Each entry
 * looks both ways: its distance covers the stretch leading up to the maneuver, while its road
 * name, length and time describe the road after it. Entries keep bare pointers to segments, so the
 * route must outlive them.
 */
#include "screens/route/RoadBookEntry.h"

#include "core/text/DistanceText.h"
#include "core/text/LanguageTable.h"
#include "core/text/RightToLeftText.h"
#include "core/text/SafeFormat.h"
#include "mapdata/RoadForms.h"
#include "mapdata/RouteSegment.h"
#include "navigation/routing/Route.h"
#include "navigation/routing/RouteManeuvers.h"
#include "navigation/routing/TurnCode.h"
#include "screens/route/RouteRowSupport.h"

namespace korvel {
namespace {

constexpr size_t kDurationSize = 30;

// Null counts as no roundabout, so callers may ask about the segment after the last one.
bool roundabout(const RouteSegment* segment) {
    return segment != nullptr && roadFormOf(*segment) == RoadForm::Roundabout;
}

// The markup that keeps a right-to-left text's parts in reading order.
std::string rightToLeftMarkup(const std::string& value, const std::string& unit, const std::string& time) {
    return safeFormat("<mrac>%s</mrac> %s<mrac> / </mrac><mrac>%s</mrac>", {value, unit, time});
}

}  // namespace

RoadBookEntry::RoadBookEntry(const RouteSegment* maneuver, const RouteSegment* stretch, bool edition)
    : maneuverSegment(maneuver), stretchStart(stretch), editionFormat(edition) {
    // A missing stretch start is part of the test because build can also pass the route's first
    // segment as a maneuver, with a stretch start when the route goes on.
    isStart = maneuver != nullptr && maneuver->previous == nullptr && stretch == nullptr;
    // The order matters: updateDistance uses the road name and stretch time that fillTexts sets.
    // Null for the car gives the distance from the start of the stretch.
    fillTexts();
    updateDistance(nullptr);
    updateExit();
}

std::vector<std::unique_ptr<RoadBookEntry>> RoadBookEntry::build(const Route& route, bool editionFormat) {
    std::vector<std::unique_ptr<RoadBookEntry>> entries;
    if (route.empty()) return entries;
    entries.push_back(std::make_unique<RoadBookEntry>(route.head(), nullptr, editionFormat));
    for (const RouteSegment* s = route.head(); s != nullptr; s = s->next) {
        // A maneuver just before a roundabout is told by the roundabout's exit.
        if (!endsStep(*s) || roundabout(s->next)) continue;
        // The stretch begins right after the previous entry's maneuver. As skipped maneuvers leave
        // no entry, it runs across them up to this one.
        const RouteSegment* stretch = entries.back()->maneuverSegment->next;
        entries.push_back(std::make_unique<RoadBookEntry>(s, stretch, editionFormat));
    }
    return entries;
}

void RoadBookEntry::fillTexts() {
    // The stretch after the maneuver, up to the next one.
    const RouteSegment* described = isStart ? maneuverSegment : maneuverSegment->next;
    // A maneuver on the last segment has nothing after it, so its own segment is described
    // instead.
    if (described == nullptr) described = maneuverSegment;
    roadName = streetNameOf(*described);
    if (roadName.empty()) roadName = getString(kUnnamedRoadText, 6);
    uint32_t length = 0;
    uint32_t time = 0;
    // The sum includes the end segment, hence the check after adding. Should stepEnd give none,
    // the loop runs to the end of the route.
    const RouteSegment* end = stepEnd(described);
    for (const RouteSegment* s = described; s != nullptr; s = s->next) {
        length += s->lengthMetres;
        time += s->time;
        if (s == end) break;
    }
    const MeasureText distance = routeDistance(length);
    const MeasureText duration = formatDuration(time, kDurationSize);
    stretchTime = duration.value + " " + duration.unit;
    stretchText = safeFormat("%s %s / %s %s", {distance.value, distance.unit, duration.value, duration.unit});
    if (editionFormat && hasRightToLeftText(stretchText)) {
        stretchText = rightToLeftMarkup(distance.value, distance.unit, stretchTime);
    }
    text = roadName;
}

// With a stretch from sequence 5 to a maneuver at 9, a car on 7 uses segment 7's distance; a car
// on 3, or already on 10, uses that of segment 5. The result is rounded to tens: 344 becomes 340
// and 345 becomes 350. The start entry returns early and keeps its distance empty.
void RoadBookEntry::updateDistance(const RouteSegment* carSegment) {
    if (isStart || stretchStart == nullptr) return;
    // On the stretch the car's own segment knows the way left; before it,
    // the stretch's start does.
    const bool onStretch = carSegment != nullptr && carSegment->sequence >= stretchStart->sequence &&
                           carSegment->sequence <= maneuverSegment->sequence;
    const uint32_t metres =
        roundedMetres(onStretch ? carSegment->distanceToManeuver : stretchStart->distanceToManeuver);
    const MeasureText distance = routeDistance(metres);
    // The edition's line joins the distance to the maneuver with the time of the stretch after it,
    // and leaves distanceText empty.
    if (editionFormat) {
        distanceText.clear();
        editionText = hasRightToLeftText(roadName)
                          ? rightToLeftMarkup(distance.value, distance.unit, stretchTime)
                          : safeFormat("%s %s / %s", {distance.value, distance.unit, stretchTime});
    } else {
        distanceText = safeFormat("%s %s", {distance.value, distance.unit});
    }
    extraText = editionFormat ? editionText : distanceText;
}

// A count of 0 gives no number. Outside roundabouts a count of 1 is left out too, so only 2 and up
// are shown; a roundabout shows its count even when it is 1.
void RoadBookEntry::updateExit() {
    const TurnCode turn = TurnCode::unpack(maneuverSegment->maneuver);
    if (turn.count == 0) {
        exitText.clear();
        return;
    }
    if (turn.direction != ManeuverDirection::Roundabout) {
        exitText = turn.count >= 2 ? std::to_string(turn.count) : std::string();
        return;
    }
    // The exit of a roundabout is counted on the roundabout's first segment.
    if (roundabout(maneuverSegment->next)) return;
    // Walks back to where the ring begins: if segments 6, 7 and 8 form it and the maneuver is on
    // 8, the count is read from 6.
    const RouteSegment* first = maneuverSegment;
    while (first->previous != nullptr && roundabout(first->previous)) first = first->previous;
    exitText = std::to_string(TurnCode::unpack(first->maneuver).count);
}

}  // namespace korvel
