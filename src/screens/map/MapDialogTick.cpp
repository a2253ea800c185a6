// What the map screen does on its own at every tick: day and night by the
// sun, the fix sounds, the return from the transient modes, the automatic
// zoom, following the position the navigation session placed, the
// free-road fields, the alert check and the clock.
#include "core/config/AppEnvironment.h"
#include "core/config/ConfigTree.h"
#include "core/text/LanguageTable.h"
#include "geometry/SunTimes.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "navigation/routing/GuidanceState.h"
#include "navigation/routing/RouteManeuvers.h"
#include "screens/map/MapDialog.h"
#include "screens/maps/MapTemplatesHost.h"
#include "screens/menus/MenuHost.h"
#include "ui/DialogStack.h"
#include "ui/panes/OptionPane.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

namespace korvel {

namespace {

constexpr int32_t kDaySeconds = 86400;
// Above this idle time (ms) the map counts as left alone.
constexpr int32_t kPaneBusyMs = 500;
constexpr int kTextOffRoad = 178, kTextOffRoadAdventure = 375;

// Hours of the UTC day, folded into the day, as whole seconds.
int32_t daySeconds(float hours) {
    const int32_t seconds = int32_t(std::lround(double(hours) * 3600.0));
    return ((seconds % kDaySeconds) + kDaySeconds) % kDaySeconds;
}

}  // namespace

// A question or notice right above the map shows the map around it: the
// map goes on drawing there (the car moves on), while a screen that covers
// it all stops the drawing. A frame drawn while such a pane stands (also
// the first one of a start that asks a question at once) reaches the
// pane's picture of the map.
void MapDialog::showFramesBeneath() {
    const DialogStack* stack = dialogStack();
    UIDialog* top = stack != nullptr ? stack->top() : nullptr;
    if (top != nullptr && top != this && pane_ != nullptr && view_ != nullptr) {
        const bool paneAbove = next == top && dynamic_cast<OptionPane*>(top) != nullptr;
        if (paneAbove && pane_->drawingSuspended) {
            pane_->drawingSuspended = false;
            view_->setSuspended(false);
            pane_->requestRedraw();
        } else if (!paneAbove && !pane_->drawingSuspended) {
            setMapPaneActive(*pane_, false);
        }
    }
    if (view_ == nullptr || stack == nullptr || view_->framesDrawn() == framesBeneath_) return;
    framesBeneath_ = view_->framesDrawn();
    if (top != nullptr && top != this) top->onBeneathChanged();
}

void MapDialog::showOverDrawnMap(UIDialog* dialog) {
    overDrawnMap_.reset(dialog);
    framesBeforeDialog_ = view_ != nullptr ? view_->framesDrawn() : 0;
    dialogWaitedMs_ = 0;
}

void MapDialog::showDialogOverDrawnMap(uint32_t periodMs) {
    DialogStack* stack = dialogStack();
    if (!overDrawnMap_ || stack == nullptr) return;
    dialogWaitedMs_ += periodMs;
    if ((view_ != nullptr && view_->framesDrawn() != framesBeforeDialog_) || dialogWaitedMs_ >= kDrawnWaitMs) {
        stack->show(overDrawnMap_.release());
    }
}

void MapDialog::onTick() {
    tick(uint32_t(tickWatch_.lap() / 1000), TickReceiver::kTickPeriod);
}

void MapDialog::tick(uint32_t elapsedMs, uint32_t periodMs) {
    showFramesBeneath();
    showDialogOverDrawnMap(periodMs);
    if (!fixSample_) {
        return;
    }
    const PositionSample fix = fixSample_();
    const bool freshReading = readingChanged(fix, lastFix_);
    newFixPending = newFixPending || freshReading;
    lastFix_ = fix;
    const bool hasFix = fix.hasFix();
    const bool hasRoute = navigation_ != nullptr && navigation_->hasRoute();
    const bool computing = navigation_ != nullptr && navigation_->computing();
    const uint8_t flags = navigation_ != nullptr ? navigation_->guidanceFlags() : 0;
    const bool simulated = hasRoute && (flags & GuidanceState::Simulating);

    if (hasFix && fix.utcSeconds >= 0) {
        // The sun times of the clock were those of the map's centre.
        if (!lightFromFix_) sunDate_ = 0;
        lightFromFix_ = true;
        updateSunTimes(fix);
        if (isNight(fix.utcSeconds) != nightMode) {
            nightMode = !nightMode;
            selectMapTemplate();
        }
    } else if (!lightFromFix_) {
        followClockLight(periodMs);
    }
    backlightTick(periodMs);
    tickOverlays(elapsedMs, periodMs);
    bool justAcquired = false;
    if (!computing || newFixPending) {
        justAcquired = lastFixStatus < 2 && hasFix;
        fixSounds(fix, hasRoute);
    }
    // The vehicle is where the navigation session's last step placed it.
    const MatchRecord* motion = guidance_ != nullptr && guidance_->moved ? &guidance_->match : nullptr;
    bool positionMoved = false;
    if (motion != nullptr) {
        positionMoved =
            repositionPending || motion->state == MatchRecord::kOnRoad || motion->state == MatchRecord::kFree;
        repositionPending = false;
    }
    if (computing && !newFixPending) {
        return;
    }
    const DialogStack* stack = dialogStack();
    if ((stack == nullptr || stack->top() == this) &&
        (screenMode_ == MapScreenMode::Cursor || screenMode_ == MapScreenMode::ExpandedActionBar)) {
        if (pane_->idleMs <= kPaneBusyMs) {
            modeIdleTicks = 0;
        } else if (++modeIdleTicks >= kIdleReturnMs / int(periodMs)) {
            restoreMode();
        }
    }
    // The car and the route go on under a question or a notice that covers
    // the screen in part: the pane beneath it shows each new frame.
    if (!pane_->isZoomHeld() && (hasFix || simulated || (hasRoute && !(flags & GuidanceState::WaitingToStart))) &&
        !pane_->isPositionHeld()) {
        autoZoomStep(elapsedMs, float(actionBar_.guidanceCopy().speedKmh));
    }
    actionBar_.fixStatus = fix.quality;
    pane_->setGpsQuality(fix.quality);
    actionBar_.setGpsQuality(fix.quality);
    // The overview shows the whole route, not the vehicle: no arrow
    // stands at the position cursor then.
    if (hasFix || hasRoute) {
        shapeArrow();
    }
    pane_->setArrowKind(pane_->overviewActive() ? 0
                        : !hasFix               ? (navigationActive || hasRoute ? 2 : fix.quality)
                                                : fix.quality);
    if ((hasFix || simulated) && (newFixPending ? positionMoved || motion == nullptr : true)) {
        followFix(fix, motion, simulated);
    }
    // A held map does not move with the car, so no view change draws the
    // car where a new fix put it: the frame is drawn anew. So is the first
    // frame with a fix, which shows the car where the view may not have
    // moved (once the fix counts as acquired: its sound played). A car that
    // stands still asks for no frame, and between fixes the map comes to rest.
    const bool acquired = justAcquired && lastFixStatus >= 2;
    if (((pane_->isPositionHeld() && newFixPending) || acquired) && followedPosition_ != redrawnPosition_) {
        redrawnPosition_ = followedPosition_;
        pane_->requestRedraw();
    }
    if (newFixPending && !hasRoute) {
        freeRoadInfo.speedKmh = fix.speedKmh > 0 ? int32_t(fix.speedKmh + 0.5f) : 0;
        freeRoadInfo.altitude = fix.altitude;
        freeRoadInfo.speedLimit = motion != nullptr ? uint32_t(std::max(motion->speedLimitKmh, 0)) : 0;
        const bool named = nameFreeRoad(motion);
        updateGuidanceInfo(freeRoadInfo, named || justAcquired, false);
    }
    newFixPending = false;
    alertTick(fix, motion, hasRoute, simulated, periodMs);
    clockClock += periodMs;
    if (clockClock >= uint32_t(kClockMs)) {
        clockClock = 0;
        formatClock();
    }
}

// The speed cameras are checked once a second while there is something to
// follow. The road being driven tells whether its country gives speeds in
// miles per hour: with a fix the motion model's road (none: kilometres),
// without one the road the route monitor follows, without which the check
// waits.
void MapDialog::alertTick(const PositionSample& fix, const MatchRecord* motion, bool hasRoute, bool simulated,
                          uint32_t periodMs) {
    if (!fix.hasFix() && !hasRoute && !simulated) {
        return;
    }
    alertClock += periodMs;
    if (alertClock < uint32_t(kAlertMs)) {
        return;
    }
    alertClock = 0;
    std::optional<bool> miles;
    if (fix.hasFix()) {
        const MapEntry* road =
            motion != nullptr && motion->state != MatchRecord::kFree ? motion->candidate.entry : nullptr;
        miles = road != nullptr && road->mapFile != nullptr && road->mapFile->speedsInMph();
    } else if (navigation_ != nullptr) {
        miles = navigation_->routeRoadSpeedsInMph();
    }
    if (alertCheck && miles && followedPosition_.x != MapView::kUnset) {
        alertCheck(followedPosition_, actionBar_.guidanceCopy().speedKmh,
                   uint16_t(((followedHeading_ % 360) + 360) % 360), *miles);
    }
}

// The volume hides 1.5 s after it showed; the traffic column is drawn anew
// every minute, as the times to the events ahead change.
void MapDialog::tickOverlays(uint32_t elapsedMs, uint32_t periodMs) {
    if (volumeShown) {
        volumeShownTime += periodMs;
        if (volumeShownTime >= uint32_t(kVolumeShownMs)) {
            volumeShown = false;
            volumeShownTime = 0;
            setVisible(volume_, false);
            invalidate();
        }
    }
    if (!traffic_.isVisible()) {
        trafficClock = 0;
        return;
    }
    trafficClock += elapsedMs;
    if (trafficClock > kTrafficRefreshMs) {
        trafficClock = 0;
        traffic_.invalidate();
    }
}

// The arrow leans back with the tilted map and grows when zoomed in close;
// a stretched map doubles every pixel of the frame, and the arrow with it.
void MapDialog::shapeArrow() {
    const float zoom = pane_->scale < kLargeArrowScale ? 1.5f : 1.0f;
    pane_->shapeArrow(std::clamp(pane_->elevation, 0, int32_t(MapPane::kMaxElevation)),
                      pane_->stretchMap() ? zoom * 2.0f : zoom);
}

// The map follows the motion model's position (the fix itself before the
// model has placed the vehicle) unless the user holds it.
void MapDialog::followFix(const PositionSample& fix, const MatchRecord* motion, bool simulated) {
    if (simulated && !fix.hasFix()) {
        return;  // the simulated vehicle comes through onPositionUpdate
    }
    const bool placed = motion != nullptr && motion->placed();
    const MapPoint at = placed ? motion->position : fix.position;
    const int32_t heading = placed ? int32_t(std::lround(motion->heading)) : fix.heading;
    onPositionUpdate(heading, at);
}

void MapDialog::onPositionUpdate(int32_t heading, MapPoint position) {
    followedPosition_ = position;
    followedHeading_ = heading;
    // The pane repaints for a turned arrow or the new frame a moved view
    // draws, not for every fix: a car standing still repaints nothing.
    // The world picture is drawn north up, whatever the view's rotation.
    const int32_t rotation = pane_->worldRasterMode() ? 0 : pane_->angle;
    if (pane_->isPositionHeld()) {
        pane_->setArrowHeading(heading - rotation);
        return;
    }
    // The map turns with the heading, so the arrow points up; the world
    // picture does not turn, and the arrow turns instead.
    pane_->setArrowHeading(pane_->worldRasterMode() ? heading : 0);
    pane_->setView(position.x, position.y, pane_->scale, uint16_t(((heading % 360) + 360) % 360), true);
}

std::vector<AutoZoomRule> MapDialog::readAutoZoomRules(const ConfigValue* section) {
    std::vector<AutoZoomRule> rules;
    const ConfigValue* list = section != nullptr ? section->get("autoZoomScaleFactors") : nullptr;
    if (list == nullptr || !list->isArray()) {
        return rules;
    }
    for (const ConfigValue& entry : *list->array) {
        const std::string* factor = entry.isDict() ? entry.getString("scaleFactor") : nullptr;
        AutoZoomRule rule;
        if (factor == nullptr || std::sscanf(factor->c_str(), "%f", &rule.scaleFactor) != 1) {
            continue;
        }
        const std::string* low = entry.getString("minSpeed");
        const std::string* high = entry.getString("maxSpeed");
        if (low == nullptr || std::sscanf(low->c_str(), "%u", &rule.minSpeed) != 1) {
            rule.minSpeed = 0;
        }
        if (high == nullptr || std::sscanf(high->c_str(), "%u", &rule.maxSpeed) != 1) {
            rule.maxSpeed = 0xFFFFFFFF;
        }
        rules.push_back(rule);
    }
    return rules;
}

// The road the motion model matched names the free-road record; off the
// roads the record says so. True when the name changed.
bool MapDialog::nameFreeRoad(const MatchRecord* motion) {
    std::string name;
    if (motion == nullptr || motion->state != MatchRecord::kOnRoad || !motion->candidate.valid()) {
        name = presentString(adventureNavigation ? kTextOffRoadAdventure : kTextOffRoad, 6);
        namedElement_ = 0;
    } else {
        const uint32_t element = motion->candidate.hit.offset & 0x7FFFFFFF;
        if (element == namedElement_) {
            return false;
        }
        namedElement_ = element;
        name = roadNameOf(motion->candidate.hit.map, element);
    }
    if (name == freeRoadInfo.currentRoadName) {
        return false;
    }
    freeRoadInfo.currentRoadName = name;
    return true;
}

// Fix sounds -----------------------------------------------------------------

void MapDialog::fixSounds(const PositionSample& fix, bool hasRoute) {
    if (lastFixStatus < 2 && fix.hasFix()) {
        if (playFixSound(true)) {
            lastFixStatus = fix.quality;
            if (hasRoute && configMessage_ != nullptr) {
                DialogStack* stack = dialogStack();
                if (stack != nullptr && stack->top() == configMessage_) {
                    stack->close(configMessage_, false);
                }
            }
        }
        view_->setBuildings(drawBuildingsWithFix);
    } else if (lastFixStatus >= 2 && !fix.hasFix()) {
        if (playFixSound(false)) {
            lastFixStatus = fix.quality;
            if (!hasRoute && (!pane_->locked || pane_->cameraMode == 4)) {
                pane_->setView(pane_->centerX, pane_->centerY, pane_->scale, 0, true);
            }
            view_->setBuildings(true);
        }
    }
}

bool MapDialog::playFixSound(bool acquired) {
    if (!playOnOffWarning) {
        return true;
    }
    if (sounds_ == nullptr || !sounds_->ready()) {
        return false;
    }
    sounds_->playPrompt(acquired ? "62" : "63");
    return true;
}

// Day and night --------------------------------------------------------------

void MapDialog::setSunTimes(int32_t sunriseUtc, int32_t sunsetUtc) {
    sunrise_ = sunriseUtc;
    sunset_ = sunsetUtc;
}

// The receiver's time is UTC, so the sun times are kept in UTC as well.
void MapDialog::updateSunTimes(const PositionSample& fix) {
    const int32_t date = fix.year * 10000 + fix.month * 100 + fix.day;
    if (fix.year <= 0 || date == sunDate_) {
        return;
    }
    sunDate_ = date;
    float rise = 0, set = 0;
    // In polar night or under the midnight sun there is no sunrise or
    // sunset that day: the times of the last day that had both stay.
    if (computeSunTimes(fix.year, fix.month, fix.day, float(unitsToDegreesD(fix.position.x)),
                        float(unitsToDegreesD(fix.position.y)), rise, set) == 0) {
        setSunTimes(daySeconds(rise), daySeconds(set));
    }
}

void MapDialog::followClockLight(uint32_t periodMs) {
    clockLightMs_ += periodMs;
    if (clockLightMs_ < kClockLightMs || pane_ == nullptr || pane_->centerX == MapPane::kUnset) return;
    clockLightMs_ = 0;
    const std::time_t now = systemClock();
    std::tm utc{};
    if (gmtime_r(&now, &utc) == nullptr) return;
    PositionSample clock;
    clock.year = utc.tm_year + 1900;
    clock.month = utc.tm_mon + 1;
    clock.day = utc.tm_mday;
    clock.utcSeconds = utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec;
    clock.position = {pane_->centerX, pane_->centerY};
    updateSunTimes(clock);
    if (isNight(clock.utcSeconds) == nightMode) return;
    nightMode = !nightMode;
    // Without the switch the day template stays: nothing to load again.
    if (menuHost_->mapTemplates().automaticSwitch()) selectMapTemplate();
}

bool MapDialog::isNight(int32_t utcSeconds) const {
    if (sunrise_ == sunset_) {
        return false;
    }
    const bool day = sunrise_ < sunset_ ? utcSeconds >= sunrise_ && utcSeconds <= sunset_
                                        : utcSeconds >= sunrise_ || utcSeconds <= sunset_;
    return !day;
}

LightState MapDialog::lightState() const {
    LightState light;
    light.night = nightMode;
    if (sunDate_ == 0) {
        return light;
    }
    // The sun times are kept in UTC; the user reads them in local time.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto text = [&local](int32_t utcSeconds) {
        const int32_t minutes = ((utcSeconds + int32_t(local.tm_gmtoff)) / 60 % 1440 + 1440) % 1440;
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%02d:%02d", int(minutes / 60), int(minutes % 60));
        return std::string(buffer);
    };
    light.dayStart = text(sunrise_);
    light.nightStart = text(sunset_);
    return light;
}

bool MapDialog::selectMapTemplate() {
    MapTemplatesHost& templates = menuHost_->mapTemplates();
    const std::string name = templates.storedTemplate(templates.automaticSwitch() && nightMode);
    if (!name.empty()) {
        // The log tells when the map changed its colours, and why not.
        if (view_->loadTemplate(joinPath(joinPath(dataFolder, "templates"), name))) {
            std::fprintf(stderr, "map: %s, template %s\n", nightMode ? "night" : "day", name.c_str());
        } else {
            std::fprintf(stderr, "map: the template %s could not be loaded\n", name.c_str());
        }
        pane_->requestRedraw();
    }
    return !name.empty();
}

// Automatic zoom -------------------------------------------------------------

float MapDialog::autoZoomScaleFor(float speedKmh) const {
    for (const AutoZoomRule& rule : autoZoomRules) {
        if (float(rule.minSpeed) <= speedKmh && speedKmh <= float(rule.maxSpeed)) {
            return rule.scaleFactor;
        }
    }
    return kDefaultAutoZoom;
}

void MapDialog::autoZoomStep(uint32_t elapsedMs, float speedKmh) {
    if (pane_->locked && pane_->cameraMode != 4) {
        const float wanted = speedKmh < 70.0f ? 2.7f : speedKmh < 120.0f ? 5.4f : 10.8f;
        if (wanted != pane_->scale) {
            pane_->setView(pane_->centerX, pane_->centerY, wanted, pane_->angle, true);
        }
        return;
    }
    autoZoomClock += elapsedMs;
    autoZoomSinceMatch += elapsedMs;
    if (autoZoomClock >= uint32_t(kAutoZoomMs)) {
        autoZoomTarget = std::max(autoZoomScaleFor(speedKmh) * speedKmh * 0.02f, kMinAutoZoom);
        autoZoomClock = 0;
    }
    const float diff = std::fabs(pane_->scale - autoZoomTarget);
    if (diff == 0.0f) {
        autoZoomSinceMatch = 0;
        return;
    }
    const float step = std::min(float(autoZoomSinceMatch) * diff * 0.00025f, diff);
    const float scale = pane_->scale > autoZoomTarget ? pane_->scale - step : pane_->scale + step;
    pane_->setView(pane_->centerX, pane_->centerY, scale, pane_->angle, true);
}

}  // namespace korvel
