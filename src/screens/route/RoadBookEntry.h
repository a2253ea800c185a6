// An entry of the road book: a maneuver of the route with the distance to
// it, the road taken after it, the length and time of the stretch that
// follows and the exit number of a roundabout or an exit. Its texts are
// also its row item's title (road) and second text (distance), so that a
// printout of the list reads as the book.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class Route;
struct RouteSegment;

class RoadBookEntry : public RowItem {
public:
    static constexpr int kUnnamedRoadText = 15;

    // The start entry has no stretch start; its maneuver segment is the
    // route's first segment.
    RoadBookEntry(const RouteSegment* maneuverSegment, const RouteSegment* stretchStart, bool editionFormat);
    UIRow* createRow() override;

    // The entries of a route: the start, then every maneuver except those
    // just before a roundabout (the roundabout's exit has its own).
    static std::vector<std::unique_ptr<RoadBookEntry>> build(const Route& route, bool editionFormat);
    // Metres rounded to whole tens, halves up.
    static uint32_t roundedMetres(uint32_t metres) { return (metres + 5) / 10 * 10; }

    // The distance to the maneuver from the car's segment (null: none).
    void updateDistance(const RouteSegment* carSegment);
    // The exit number: a roundabout's exit taken, an exit's count from 2.
    void updateExit();

    const RouteSegment* maneuverSegment = nullptr;
    const RouteSegment* stretchStart = nullptr;
    bool isStart = false;
    bool ahead = true;
    bool editionFormat = false;
    std::string roadName;
    std::string distanceText;
    std::string editionText;
    std::string stretchText;
    std::string exitText;
    std::string stretchTime;

private:
    void fillTexts();
};

}  // namespace korvel
