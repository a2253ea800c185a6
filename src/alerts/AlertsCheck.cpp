// The warnings of the speed-camera store: the speed alarm, the cameras
// ahead and the road's speed limit, checked once a second.
#include "alerts/AlertsDB.h"

#include "alerts/SpeedAlarmTable.h"
#include "geometry/Polyline.h"
#include "geometry/WorldUnits.h"
#include "storage/SettingsStore.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace korvel {

namespace {

// These numbers share announce()'s kind argument with the camera types, so promptsOf() resolves
// both in one switch: 4 sits in one case with types 5 and 6, while 14 and 15 lie above the types
// that are warned of.
enum WarningKind : int { kLeaveZone = 4, kSpeedAlarm = 14, kRoadSpeed = 15 };

// Country codes whose roads keep the round sign as it is.
constexpr int kSignlessCountries[] = {160, 205, 59, 73, 104};

// The setting is a row counted from 1; 0 or a row past the table means no alarm. The result is in
// km/h whatever the unit shown, so a miles entry of 50 becomes 80.47 + 0.5, cut to 80.
int alarmThreshold(int row) {
    if (row < 1 || row > kSpeedAlarmRows) return 0;
    if (getSettingString("DistanceUnits") == "kph") return kSpeedAlarmKmh[row - 1];
    return static_cast<int>(kSpeedAlarmMph[row - 1] * 1.609344 + 0.5);
}

struct KindPrompts {
    std::vector<std::string> kmh;
    std::vector<std::string> miles;
    const char* ttsPrompt;  // a prompt of a text-to-speech voice, or
    int ttsText;            // the spoken text
};

KindPrompts promptsOf(int kind) {
    switch (kind) {
        case 2:
        case 9:
            return {{"GP7"}, {"GP7m"}, nullptr, 488};
        case 3:
            return {{"GPtramo"}, {"GPtm"}, nullptr, 490};
        case 4:
        case 5:
        case 6:
            return {{"64"}, {"64"}, "64", 0};
        case kSpeedAlarm:
            return {{"61", "R01"}, {"61", "R01"}, "61", 0};
        case kRoadSpeed:
            return {{"R01"}, {"R01"}, "R01", 0};
        default:
            return {{"GP3"}, {"GP3m"}, nullptr, 487};
    }
}

const char* speedPrompt(int speed, bool miles) {
    struct Entry {
        int speed;
        const char* prompt;
    };
    static constexpr Entry kKmh[] = {{120, "GP34"}, {110, "GP35"}, {100, "GP36"}, {90, "GP37"}, {80, "GP38"},
                                     {70, "GP39"},  {60, "GP40"},  {50, "GP41"},  {40, "GP42"}};
    static constexpr Entry kMiles[] = {{70, "GP70m"}, {60, "GP60m"}, {50, "GP50m"}, {40, "GP40m"}, {30, "GP30m"}};
    for (const Entry& e : miles ? std::span<const Entry>(kMiles) : std::span<const Entry>(kKmh)) {
        if (e.speed == speed) return e.prompt;
    }
    return miles ? "GP20m" : "GP43";
}

bool isWarnedCamera(uint16_t type) {
    return (type >= 1 && type <= 3) || (type >= 7 && type <= 9);
}

}  // namespace

void AlertsDB::check(int32_t x, int32_t y, int32_t speed, uint16_t heading, bool milesCountry) {
    if (host_.maps != nullptr && host_.maps->adventureMode()) return;
    milesCountry_ = milesCountry;
    const int threshold = alarmThreshold(getSettingInt("SpeedAlarm"));
    if (threshold > 0) {
        // The alarm sounds once per excess, and the return leaves the camera and road warnings to
        // the next check, so its sound stands alone in this one.
        if (!speedAlarmFired_ && speed > threshold) {
            announce(kSpeedAlarm, -1);
            speedAlarmFired_ = true;
            return;
        }
        // Ten percent of slack keeps a speed that wavers around the threshold from repeating the
        // alarm: with a threshold of 100 it fires at 101 and is armed again at 90.
        if (speedAlarmFired_ && speed <= static_cast<int>(threshold * 0.9 + 0.5)) speedAlarmFired_ = false;
    }
    // The speed shows as too high while it is above the camera's speed ahead
    // or, with the road warning on (in sight or in sound too), the road's limit.
    int exceeded = 0;
    if (getSettingBool("RadarAlert")) {
        // The alert found here points into loadedAlerts_, so the lock must last until its final
        // use; loadCountry() may swap that list from another thread.
        std::lock_guard lock(listMutex_);
        const AlertPoint* alert = findNearestAlert(x, y, searchRadius_, heading);
        updateActiveAlert(alert, speed);
        exceeded = cameraSpeedExceeded(alert, speed);
    }
    if (getSettingString("SpeedAlert") != "off") {
        const int limit = checkRoadSpeed(speed);
        if (exceeded == 0 && roadSpeedWarned_) exceeded = limit;
    }
    markOverSpeed(exceeded);
    updateRoadSign();
}

int AlertsDB::cameraSpeedExceeded(const AlertPoint* alert, int32_t speed) const {
    if (alert == nullptr || !isWarnedCamera(alert->type) || activeAlert_ != keyOf(*alert)) return 0;
    // A speed equal to the limit is not above it: for a camera of 50, 50 gives 0 and 51 gives 50.
    // An alert without a speed (-1 or 0) gives 0.
    return alert->speed > 0 && speed > alert->speed ? alert->speed : 0;
}

void AlertsDB::markOverSpeed(int limit) {
    if (limit == overSpeedLimit_) return;
    overSpeedLimit_ = limit;
    if (host_.display != nullptr) host_.display->markOverSpeed(limit);
}

// Passes each alert through a square, its own range, its heading and a cone, and keeps the nearest
// one left. The squared distance it writes into the alert is read later by updateActiveAlert() and
// showAlertLabel(). The result points into loadedAlerts_ and holds only under listMutex_.
const AlertPoint* AlertsDB::findNearestAlert(int32_t x, int32_t y, int32_t radius, uint16_t heading) {
    const AlertPoint* nearest = nullptr;
    for (AlertPoint& alert : loadedAlerts_) {
        // The square test on raw units rejects almost every alert before
        // any multiplication.
        if (!(x - radius < alert.x && alert.x < x + radius && y - radius < alert.y && alert.y < y + radius)) {
            continue;
        }
        // The factor counts in 1024ths and narrows the east-west distance to the alert's latitude:
        // at 512, a difference of 300 counts as 150.
        const int32_t dx = ((x - alert.x) * latitudeCosFactor(alert.y)) >> 10;
        const int32_t dy = y - alert.y;
        alert.distanceSquared = dx * dx + dy * dy;
        if (alert.distanceSquared > alert.rangeSquared) continue;
        // An alert for all directions borrows the driver's heading, so the cone below is laid
        // around the way being driven.
        if (alert.heading == -1) {
            const MapPoint dir = headingVector(heading, alert.y);
            alert.dirX = dir.x;
            alert.dirY = dir.y;
        } else {
            // Headings meet at 360: 350 against 10 gives 340 here, 20 in truth, and passes, while
            // 90 against 180 is dropped.
            const int diff = std::abs(alert.heading - static_cast<int>(heading));
            if (diff > 30 && diff < 330) continue;
        }
        // n points from the alert to the driver, so a driver still on the way to it has a negative
        // dot product with the alert's direction.
        MapPoint n{dx, dy};
        normalizeVector(n);
        const int64_t dot = (int64_t{n.x} * alert.dirX + int64_t{n.y} * alert.dirY) >> 12;
        const int64_t cross = (int64_t{n.y} * alert.dirX - int64_t{n.x} * alert.dirY) >> 12;
        // A dot product of 0 or more means level with the alert or past it. The cross product is
        // the sine of the sideways angle in 4096ths: a coneSine_ of 1024 lets about 14.5 degrees
        // through on each side.
        if (dot >= 0 || cross <= -coneSine_ || cross >= coneSine_) continue;
        if (nearest == nullptr ||
            static_cast<uint32_t>(alert.distanceSquared) < static_cast<uint32_t>(nearest->distanceSquared)) {
            nearest = &alert;
        }
    }
    return nearest;
}

void AlertsDB::clearActiveAlert(bool announceEnd) {
    if (announceEnd) announce(kLeaveZone, -1);
    showAlertSign(-1);
    activeAlert_.reset();
}

void AlertsDB::hideSignUnlessAlertOwned() {
    AlertDisplay* d = host_.display;
    if (d != nullptr && !(d->signVisible() && !d->signRoadOwned())) d->setSignVisible(false);
}

void AlertsDB::updateActiveAlert(const AlertPoint* alert, int32_t speed) {
    if (alert == nullptr) {
        lastUnknownAlert_.reset();
        if (activeAlert_) clearActiveAlert(lastDistanceSquared_ != -1);
        hideSignUnlessAlertOwned();
        announcementPending_ = false;
        return;
    }
    const AlertKey key = keyOf(*alert);
    // With nothing active, type 0 gets just the distance label and one sound; lastUnknownAlert_
    // keeps the following checks quiet while the same alert stays the nearest.
    if (alert->type == 0 && !activeAlert_) {
        if (lastUnknownAlert_ == key) return;
        lastUnknownAlert_ = key;
        showAlertLabel(alert);
        if (host_.sound != nullptr && host_.sound->isReady()) announce(kLeaveZone, -1);
        return;
    }
    // A pending announcement lets the same alert through, so its sign and sound are tried again
    // until the voice is ready.
    if (activeAlert_ == key && !announcementPending_) {
        if (alert->type >= 4 && alert->type <= 9 && lastDistanceSquared_ != -1) {
            // A growing distance means the driver is leaving: 900 after 400 ends the alert, while
            // 300 is stored for the next comparison.
            if (alert->distanceSquared > lastDistanceSquared_) {
                clearActiveAlert(true);
                lastDistanceSquared_ = -1;
            } else {
                lastDistanceSquared_ = alert->distanceSquared;
            }
        }
        return;
    }
    activeAlert_ = key;
    lastDistanceSquared_ = alert->distanceSquared;
    if (!isWarnedCamera(alert->type)) return;
    if (host_.display != nullptr) host_.display->hideDistanceLabel();
    showAlertSign(alert->speed == -1 ? 90 : alert->speed);
    if (host_.sound != nullptr && host_.sound->isReady()) {
        // The limit is spoken only to a driver above it; at or below it, -1 leaves the number out.
        announce(alert->type, speed > alert->speed ? alert->speed : -1);
        announcementPending_ = false;
    } else {
        announcementPending_ = true;
    }
}

void AlertsDB::announce(int kind, int speed) {
    AlertSound* sound = host_.sound;
    if (sound == nullptr || !sound->isReady()) return;
    const KindPrompts prompts = promptsOf(kind);
    if (sound->isTtsVoice()) {
        if (prompts.ttsPrompt != nullptr) {
            sound->queuePrompt(prompts.ttsPrompt);
        } else {
            sound->queueSpeech(sound->text(prompts.ttsText));
        }
        if (speed != -1) {
            sound->queueSpeech(" " + std::to_string(speed) + " " + sound->text(milesCountry_ ? 486 : 485));
        }
    } else {
        // For type 2 with a speed of 50 in km/h, a recorded voice queues GP7, GP33 and GP41 in
        // that order.
        for (const std::string& name : milesCountry_ ? prompts.miles : prompts.kmh) sound->queuePrompt(name);
        if (speed != -1) {
            sound->queuePrompt(milesCountry_ ? "GP33m" : "GP33");
            sound->queuePrompt(speedPrompt(speed, milesCountry_));
        }
    }
    sound->playQueued();
}

int AlertsDB::checkRoadSpeed(int32_t speed) {
    int limit = host_.maps != nullptr ? host_.maps->roadSpeedLimit() : 0;
    if (limit == 0) return 0;
    // The comparison is in km/h: a limit of 30 miles becomes 30 * 160 / 100 = 48.
    if (milesCountry_) limit = limit * 160 / 100;
    if (!roadSpeedWarned_ && speed > limit) {
        if (getSettingString("SpeedAlert") != "visual") announce(kRoadSpeed, -1);
        roadSpeedWarned_ = true;
    } else if (roadSpeedWarned_ && speed <= limit) {
        roadSpeedWarned_ = false;
    }
    return limit;
}

void AlertsDB::updateRoadSign() {
    AlertDisplay* d = host_.display;
    if (d == nullptr) return;
    const std::optional<uint16_t> country = host_.maps != nullptr ? host_.maps->roadCountry() : std::nullopt;
    if (country && *country != 0) {
        // The low byte holds the code, so 0x01A0 counts as 160. A country in the list returns with
        // the sign untouched.
        const int code = *country & 0xFF;
        for (int signless : kSignlessCountries) {
            if (code == signless) return;
        }
        d->setRoadSignVisible(true, host_.maps->countrySign(*country));
        return;
    }
    hideSignUnlessAlertOwned();
}

void AlertsDB::showAlertSign(int speed) {
    AlertDisplay* d = host_.display;
    if (d == nullptr) return;
    if (speed != -1) {
        d->setSignText(std::to_string(speed));
        d->setSignVisible(true);
        if (d->automaticBacklight()) d->requestBacklight(true);
        return;
    }
    // A sign the road owns stays up without the alert's number and keeps its light; only a sign
    // the road does not own is hidden and its light given back.
    d->setSignText("");
    if (!d->signRoadOwned()) {
        d->setSignVisible(false);
        if (d->automaticBacklight()) d->requestBacklight(false);
    } else if (d->automaticBacklight()) {
        d->requestBacklight(true);
    }
}

void AlertsDB::showAlertLabel(const AlertPoint* alert) {
    AlertDisplay* d = host_.display;
    if (d == nullptr) return;
    const double units = std::sqrt(static_cast<double>(static_cast<uint32_t>(alert->distanceSquared)));
    d->showDistanceLabel(static_cast<int>(units / kUnitsPerMetre));
}

// Follows the path of a check with no alert ahead. It takes listMutex_ itself, which is not
// recursive, so no caller may hold it.
void AlertsDB::resetState() {
    std::lock_guard lock(listMutex_);
    lastUnknownAlert_.reset();
    if (activeAlert_) clearActiveAlert(lastDistanceSquared_ != -1);
    hideSignUnlessAlertOwned();
    announcementPending_ = false;
}

}  // namespace korvel
