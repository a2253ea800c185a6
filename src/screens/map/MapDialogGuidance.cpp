// The map screen's heads-up field texts: speeds, distances, times and the
// clock from each guidance record, and the next-street pane.
#include "core/text/DistanceText.h"
#include "core/text/LanguageTable.h"
#include "geometry/WorldUnits.h"
#include "screens/map/MapDialog.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/MarkupTokenizer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

namespace korvel {

namespace {

// The words of a marked-up text, without its tags.
std::string plainText(const std::string& markup) {
    std::string words;
    for (const MarkupToken& token : tokenizeMarkup(markup, false)) {
        if (!token.isTag()) {
            words += token.text;
        }
    }
    return words;
}

constexpr size_t kValueSize = 10;
constexpr int kSpeedUnitKph = 416, kSpeedUnitMph = 420;
constexpr int kTextUnnamed = 15;

bool metric() {
    return toolkitEnvironment().distanceUnits() == "kph";
}

bool twelveHour() {
    return toolkitEnvironment().twelveHourClock();
}

std::string cut(std::string text, size_t size) {
    if (text.size() >= size) {
        text.resize(size - 1);
    }
    return text;
}

}  // namespace

std::string MapDialog::speedUnitLabel() {
    return presentString(metric() ? kSpeedUnitKph : kSpeedUnitMph, 6);
}

MeasureText MapDialog::formatSpeed(int32_t kmh) {
    const int64_t speed = std::max<int32_t>(kmh, 0);
    const int64_t shown = metric() ? speed : speed * 100 / 160;
    return {std::to_string(shown), speedUnitLabel()};
}

MeasureText MapDialog::clockTexts(int64_t secondsFromNow) const {
    const std::time_t at = std::time_t(clockNow() + secondsFromNow);
    std::tm local{};
    localtime_r(&at, &local);
    char value[16];
    if (!twelveHour()) {
        std::snprintf(value, sizeof value, "%02d:%02d", local.tm_hour, local.tm_min);
        return {cut(value, kValueSize), ""};
    }
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    std::snprintf(value, sizeof value, "%d:%02d", hour, local.tm_min);
    return {cut(value, kValueSize), local.tm_hour < 12 ? "AM" : "PM"};
}

// The clock field and the arrival time take the whole field in the 24-hour
// form and share it with AM or PM in the 12-hour form.
bool MapDialog::showClock(HudField& field, const MeasureText& text) {
    if (!field.shown) {
        return false;
    }
    field.setProportions(twelveHour() ? std::array<int, 4>{70, 100, 30, 50} : std::array<int, 4>{100, 100, 0, 0});
    return field.setTexts(text.value, text.unit);
}

bool MapDialog::updateEta() {
    const int32_t remaining = actionBar_.guidanceCopy().timeToDestination;
    const MeasureText text = remaining >= 0 ? clockTexts(remaining) : MeasureText{"--:--", "--"};
    return showClock(fields_[kEta], text);
}

void MapDialog::formatClock() {
    showClock(fields_[kHour], clockTexts(0));
    if (updateEta()) {
        togglers_.invalidate();
    }
}

void MapDialog::updateGuidanceInfo(const GuidanceInfo& info, bool nameChanged, bool force) {
    const GuidanceInfo& old = actionBar_.guidanceCopy();
    bool changed = false;
    auto show = [&](Field f, const MeasureText& text) {
        if (fields_[size_t(f)].shown) {
            changed |= fields_[size_t(f)].setTexts(text.value, text.unit);
        }
    };
    if ((force || nameChanged) && nextStreetLabel_.text() != info.nextRoadName) {
        nextStreetLabel_.setText(info.nextRoadName.c_str());
    }
    // The measures are shown from every record, whatever the copy held: a
    // field a new mode shows (the altitude of direct guidance) would keep
    // its first texts while the value it measures stays the same.
    show(kAltitude,
         info.altitude == kUnsetCoordinate ? MeasureText{"-", "-"} : MeasureText{std::to_string(info.altitude), "m"});
    const std::string units = toolkitEnvironment().distanceUnits();
    const int32_t language = toolkitEnvironment().language();
    show(kTravelledDistance,
         formatDistance(uint32_t(std::max(info.distanceTravelled, 0)), kValueSize - 1, units, language));
    show(kDistanceDestination,
         formatDistance(uint32_t(std::max(info.remainingDistance, 0)), kValueSize - 1, units, language));
    const bool timeChanged = force || info.timeToDestination != old.timeToDestination;
    if (timeChanged) {
        show(kTimeDestination, info.timeToDestination < 0
                                   ? MeasureText{"--:--", "-"}
                                   : formatDuration(uint32_t(info.timeToDestination), kValueSize - 1));
    }
    const MeasureText limit = formatSpeed(int32_t(info.speedLimit));
    show(kSpeedMax, info.speedLimit < 1 ? MeasureText{"---", limit.unit} : limit);
    const MeasureText speed = formatSpeed(info.speedKmh);
    show(kSpeed, info.speedKmh < 1 ? MeasureText{"---", speed.unit} : speed);
    if (changed) {
        togglers_.invalidate();
    }
    // The maneuver sign: the next maneuver's picture and the way to it.
    if (force || info.maneuver != old.maneuver || info.distanceToManeuver != old.distanceToManeuver ||
        info.leftHandTraffic != old.leftHandTraffic) {
        maneuverSign_.setManeuver(ManeuverRecord{info.maneuver}, info.leftHandTraffic,
                                  uint32_t(std::max(info.distanceToManeuver, 0)));
    }
    actionBar_.setGuidanceInfo(info, nameChanged);
    // The streets the bar and the next-street pane name are not named on
    // the map a second time.
    view_->setShownStreetNames(info.currentRoadName, info.nextRoadName);
    // The arrival time reads the new record's remaining time.
    if (timeChanged) {
        formatClock();
    }
}

void MapDialog::showNextStreetName(const GuidanceInfo& info) {
    nextStreetLabel_.setText(info.nextRoadName.empty() ? presentString(kTextUnnamed, 6).c_str()
                                                       : info.nextRoadName.c_str());
    // The lane assistant stands where the pane would.
    if (!nextStreet_.isVisible() && screenMode_ != MapScreenMode::Cursor && !laneAssistant_.isVisible()) {
        setVisible(nextStreet_, true);
        nextStreet_.invalidate();
        layoutSigns();
    }
}

// What guidance changed since the session's last step, in the order
// guidance works it out: the start of a replaced route, the junction's
// lanes, the lanes before the maneuver, the guidance record, the
// announcement that shows the lanes and the next street (shown at once
// from the record then in hand, and again now that the step's record is
// in), the simulated vehicle and last the turn to north up at the end.
void MapDialog::showGuidance(const GuidanceDisplay& display) {
    if (display.routeStart) {
        showRouteStart(*display.routeStart);
    }
    if (display.lanesChanged) {
        junctionLanes_ = display.lanes;
        updateLaneInfo(junctionLanes_.get());
    }
    if (display.laneGuidanceChanged) {
        laneGuidance_ = display.laneGuidance != nullptr ? *display.laneGuidance : LaneGuidance{};
        lanesBuilt_ = buildLaneImages(display.laneGuidance != nullptr ? &laneGuidance_ : nullptr);
    }
    // Direct guidance shows its record in the overview of the way to the
    // destination it was set with (no route is found to start navigation).
    if (display.info && (navigationActive || routeOverviewActive)) {
        updateGuidanceInfo(*display.info, display.namesChanged, false);
    }
    if (display.lanesAnnounced && lanesBuilt_) {
        updateLanePaneVisibility();
    }
    if (nextStreetAnnounced_) {
        nextStreetAnnounced_ = false;
        showNextStreetName(actionBar_.guidanceCopy());
    }
    if (display.vehicle) {
        onPositionUpdate(display.vehicle->heading, display.vehicle->position);
    }
    // The imagery turns by its own quarter turns: the end of guidance
    // leaves the rotation to it.
    if (display.northUp && !pane_->imageryMode()) {
        pane_->setView(pane_->centerX, pane_->centerY, pane_->scale, 0, true);
    }
}

// The pane has no rotation control to expand: it rotates through its own
// buttons, so the start alone shows.
void MapDialog::showRouteStart(MapPoint start) {
    if (start.x == kUnsetCoordinate || start.y == kUnsetCoordinate) {
        return;
    }
    pane_->setView(start.x, start.y, pane_->scale, pane_->angle, true);
}

void MapDialog::hideNextStreetPane() {
    if (nextStreet_.isVisible()) {
        setVisible(nextStreet_, false);
        invalidate();
        layoutSigns();
    }
}

void MapDialog::markOverSpeed(int limit) {
    overSpeedLimit_ = limit;
    field(kSpeed).setWarning(limit > 0);
}

std::vector<NamedField> MapDialog::namedFields() const {
    std::vector<NamedField> shown;
    for (int i = 0; i < togglers_.slotCount(); ++i) {
        const HudField* field = const_cast<TogglerSetPane&>(togglers_).slot(i).field();
        if (field != nullptr && togglers_.isVisible()) {
            shown.push_back({field->name(), field->value()});
        }
    }
    // The info bubble of a picked object, its lines joined by blanks.
    if (pane_->infoBubbleShown()) {
        std::string text = pane_->infoBubble().body;
        std::replace(text.begin(), text.end(), '\n', ' ');
        shown.push_back({"BubbleTitle", pane_->infoBubble().title});
        shown.push_back({"BubbleText", text});
    }
    // The traffic column beside a route with traffic ahead: the times to
    // its events, from the bottom up.
    if (trafficIconEnabled && traffic_.isVisible()) {
        std::string times;
        for (const std::string& text : traffic_.shownTexts()) {
            times += (times.empty() ? "" : " ") + text;
        }
        shown.push_back({"Traffic", times});
    }
    // The column's gauge while a traffic download or import runs.
    if (traffic_.isVisible() && traffic_.progressShown()) {
        const char* job = traffic_.importing() ? "import " : "download ";
        shown.push_back({"TrafficProgress", job + std::to_string(traffic_.progressPercent()) + "%"});
    }
    // The speed-camera warning's number and the distance text, or the road
    // country's sign.
    if (const RoundSign& sign = pane_->roundSign(); sign.isVisible()) {
        shown.push_back({"RoundSign", sign.text().empty() ? sign.mark() : sign.text()});
    }
    // The limit the shown speed is marked as above.
    if (overSpeedLimit_ > 0) shown.push_back({"OverSpeed", std::to_string(overSpeedLimit_)});
    if (pane_->infoText().isVisible()) {
        shown.push_back({"InfoText", plainText(pane_->infoText().markup())});
    }
    // The lanes before the maneuver as they show, left to right: "R" for a
    // lane to take, "-" for another.
    if (lanePane_.isVisible()) {
        std::string lanes;
        for (const LanePane::LaneImage& image : lanePane_.images()) {
            lanes += image.lane != nullptr && image.lane->recommended ? 'R' : '-';
        }
        shown.push_back({"Lanes", lanes});
    }
    // The colour a picked landmark pulses in.
    if (pane_->highlighting()) {
        const HighlightColour c = pane_->highlightColour();
        shown.push_back(
            {"Highlight", std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue)});
    }
    // What the view draws under the map: the world raster or imagery.
    if (pane_->worldRasterMode() || pane_->imageryMode()) {
        shown.push_back({"Raster", pane_->worldRasterMode() ? "world" : "imagery"});
    }
    // The level of the aerial photographs the shown frame was drawn on.
    if (const char level = view_->drawnAerialLevel.load(); level != 0)
        shown.push_back({"Aerial", std::string(1, level)});
    // The map's look as the shown frame drew it: its tilt while it is
    // tilted, and the pixels of its icons while an edition asks for other
    // icons than those of the program's own size.
    if (const uint32_t tilt = view_->drawnTilt.load(); tilt != 0) shown.push_back({"Tilt", std::to_string(tilt)});
    if (painter_->iconSizeMm != OverlayPainter::kDefaultIconSizeMm) {
        shown.push_back({"Icons", std::to_string(view_->drawnIconSize.load())});
    }
    // The device draws the map at half resolution and doubles its pixels.
    if (pane_->stretchMap()) shown.push_back({"Stretched", "true"});
    // Where the keyboard's cursor shows.
    if (const CircleMarker& cursor = pane_->cursorMarker(); cursor.isVisible()) {
        const Rect& ring = cursor.bounds();
        shown.push_back({"Cursor", std::to_string((ring.left + ring.right) / 2) + " " +
                                       std::to_string((ring.top + ring.bottom) / 2)});
    }
    // The battery's bars (5: external power).
    if (const BatteryIndicator& battery = pane_->batteryIndicator(); battery.isVisible()) {
        shown.push_back({"Battery", std::to_string(battery.level())});
    }
    // Where the view drew the matched car, at which it trims the route.
    if (const MapPoint car = view_->frontFrameCar();
        navigation_ != nullptr && navigation_->hasRoute() && car.x != MapView::kUnset) {
        shown.push_back({"Car", std::to_string(car.x) + " " + std::to_string(car.y)});
    }
    // Where the last frame drew the line of direct guidance: from the
    // vehicle to the destination, as far as the frame shows it, and the
    // compass direction it shows on the ground.
    for (const auto& [from, to] : view_->guideLinesDrawn) {
        const UIPoint a = pane_->frameToScreen(from.x, from.y), b = pane_->frameToScreen(to.x, to.y);
        const MapPoint start = view_->frontFrameToWorld(from.x, from.y), end = view_->frontFrameToWorld(to.x, to.y);
        shown.push_back({"GuideLine", std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(b.x) +
                                          " " + std::to_string(b.y) + " towards " +
                                          std::to_string(geoBearing(start.x, start.y, end.x, end.y))});
    }
    // Where the route's flags stand on the screen.
    for (const auto& [strip, name] :
         {std::pair{RouteFlags::kGreen, "GreenFlag"}, std::pair{RouteFlags::kRace, "RaceFlag"},
          std::pair{RouteFlags::kOrange, "OrangeFlag"}}) {
        if (pane_->flags().strip(strip).isVisible()) {
            const UIPoint foot = pane_->flags().standsOn(strip);
            shown.push_back({name, std::to_string(foot.x) + " " + std::to_string(foot.y)});
        }
    }
    // Where on the screen the last frame drew the signs of traffic events,
    // by their icon, and the speed cameras.
    for (const OverlayPainter::DrawnIcon& icon : view_->frontFrameIcons()) {
        const UIPoint at = pane_->frameToScreen(icon.x, icon.y);
        const std::string place = std::to_string(at.x) + " " + std::to_string(at.y);
        if (icon.name.rfind("traffic_", 0) == 0) {
            shown.push_back({"TrafficSign", icon.name + " " + place});
        } else if (icon.name == OverlayPainter::kSpeedCameraIcon) {
            shown.push_back({"SpeedCamera", place});
        }
    }
    return shown;
}

void MapDialog::onShow() {
    const std::string unit = speedUnitLabel();
    for (Field f : {kSpeed, kSpeedMax}) {
        fields_[size_t(f)].setTexts(fields_[size_t(f)].value(), unit);
    }
    actionBar_.refreshTexts();
}

}  // namespace korvel
