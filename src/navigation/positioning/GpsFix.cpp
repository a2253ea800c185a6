/*
 * Turns the raw reading a source has written into the published fix and passes it on. update()
 * first lets decideAcceptance() compare the raw reading with the fix still published, then copies
 * position, speed and heading under lock_, and last tells the listeners. The position goes out
 * with every reading; only the quality waits for the hysteresis between fix and no fix. Published
 * readings are counted under lock_ and taken ones under handOverLock_, which lets a player wait
 * for its follower.
 */
#include "navigation/positioning/GpsFix.h"

#include "core/events/AppEvents.h"
#include "geometry/WorldUnits.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace korvel {
namespace {

// 36 km/h becomes about 10 m/s.
constexpr double kKmhToMs = 1000.0 * 0.00027777778;
constexpr double kMoveSlackMetres = 10.0;
constexpr int32_t kConsistentMovesNeeded = 3;
constexpr int32_t kHysteresisBound = 3;
constexpr int32_t kStandstillRepeats = 3;
constexpr double kHeadingScale = 4096.0;
constexpr int32_t kPoorReceptionAccuracy = 51;

int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

GpsFix::GpsFix(platform::RecursiveLock* lock) : lock_(lock != nullptr ? lock : &ownLock_) {
    reset();
}

// Hysteresis starts again at 0, while consistentMoves and standstillCount keep their counts.
void GpsFix::reset() {
    status = kGpsReceiving;
    rawLatitude = rawLongitude = kUnsetCoordinate;
    rawAltitude = kNoAltitude;
    year = month = day = hour = minute = second = 0;
    rawSpeedKmh = -1.0f;
    newQuality = port = baudRate = rawHeading = -1;
    hysteresis = satellitesUsed = 0;
    hdop = pdop = vdop = 0.0;
    snrSumAll = snrSumUsed = 0;
    satellitesChanged = fixLossPending = 0;
    horizontalAccuracy = -1;
    satellites.fill(GpsSatellite{});
    clearPublished();
}

// published_ is left alone: waitUntilTaken() compares it with taken_, so the numbering must go on
// across a withdrawn position.
void GpsFix::clearPublished() {
    std::lock_guard<platform::RecursiveLock> hold(*lock_);
    latitude = longitude = kUnsetCoordinate;
    altitude = kNoAltitude;
    speedKmh = speedMs = previousSpeedMs = -1.0f;
    quality = heading = -1;
    previousQuality = 0;
    publishedYear_ = publishedMonth_ = publishedDay_ = publishedSecondOfDay_ = 0;
    accuracy = -1;
}

// Compares the distance from the published position with the one the speeds predict for one
// second. At 72 km/h after 64.8 km/h, that is 20 and 18 m/s, 21 m are expected, so 11 to 31 m
// count as consistent. A miss lowers the count by one instead of clearing it.
bool GpsFix::isPlausibleMove() {
    std::lock_guard<platform::RecursiveLock> hold(*lock_);
    if (latitude == kUnsetCoordinate || longitude == kUnsetCoordinate) {
        return false;
    }
    double v = rawSpeedKmh * kKmhToMs;
    double vPrevious = speedKmh * kKmhToMs;
    int64_t factor = latitudeCosFactor(rawLatitude);
    // A reading without a position is far from any earlier one; the
    // differences are clamped so that it stays a large, defined distance.
    int64_t dx = (factor * (int64_t{longitude} - rawLongitude)) >> 10;
    int64_t dy = int64_t{latitude} - rawLatitude;
    double distance = vectorLength(MapPoint{clampToInt32(dx), clampToInt32(dy)}) * kMetresPerUnit;
    double expected = (v - vPrevious) * 0.5 + v;
    if (std::fabs(distance - expected) <= kMoveSlackMetres) {
        ++consistentMoves;
    } else if (consistentMoves > 0) {
        --consistentMoves;
    }
    return consistentMoves >= kConsistentMovesNeeded;
}

// Decides whether newQuality may replace quality. While both have a fix, or both have none, it is
// taken at once and hysteresis stays as it is. With the filter on, a change must first carry
// hysteresis to the opposite bound: from 3, the sixth reading without a fix ends the fix; from -3,
// six plausible readings bring it back.
bool GpsFix::decideAcceptance() {
    if (quality >= kFix2D) {
        if (newQuality >= kFix2D) {
            return true;
        }
        if (!filterOn) {
            hysteresis = -kHysteresisBound;
            return true;
        }
        if (--hysteresis == -kHysteresisBound) {
            return true;
        }
        fixLossPending = 1;
        return false;
    }
    if (newQuality < kFix2D) {
        return true;
    }
    if (!filterOn) {
        hysteresis = kHysteresisBound;
        fixLossPending = 0;
        return true;
    }
    if (isPlausibleMove()) {
        ++hysteresis;
    }
    if (hysteresis == kHysteresisBound) {
        fixLossPending = 0;
        return true;
    }
    return false;
}

// Must run before update() overwrites latitude and longitude, since it compares them with the raw
// position. The first three repeats of a position keep the reported speed; from the fourth on it
// is published as 0. A negative raw speed means none was given, and the last speed stays.
void GpsFix::publishSpeed() {
    if (rawSpeedKmh < 0.0f) {
        return;
    }
    previousSpeedMs = speedMs;
    speedKmh = rawSpeedKmh;
    speedMs = static_cast<float>(rawSpeedKmh * kKmhToMs);
    if (rawLatitude == latitude && rawLongitude == longitude) {
        if (standstillCount >= kStandstillRepeats) {
            speedKmh = 0.0f;
            speedMs = 0.0f;
        } else {
            ++standstillCount;
        }
    } else {
        standstillCount = 0;
    }
}

void GpsFix::publishHeading() {
    heading = rawHeading;
    if (heading == -1) {
        headingSin = headingCos = 0;
        return;
    }
    // The angle is taken as a float first; sine and cosine are truncated.
    float radians = static_cast<float>(heading * 3.141592653589793 * (1.0 / 180.0));
    // A heading of 45 degrees gives 2896 for both, cut from 2896.3.
    headingSin = static_cast<int32_t>(std::sin(static_cast<double>(radians)) * kHeadingScale);
    headingCos = static_cast<int32_t>(std::cos(static_cast<double>(radians)) * kHeadingScale);
}

void GpsFix::update() {
    // Comes before any copying, because isPlausibleMove() needs the previous position and speed.
    bool accept = decideAcceptance();
    {
        std::lock_guard<platform::RecursiveLock> hold(*lock_);
        publishSpeed();
        latitude = rawLatitude;
        longitude = rawLongitude;
        publishHeading();
        altitude = rawAltitude;
        accuracy = horizontalAccuracy;
        publishedYear_ = year;
        publishedMonth_ = month;
        publishedDay_ = day;
        publishedSecondOfDay_ = hour * 3600 + minute * 60 + second;
        if (accept) {
            // Neither quality has moved on yet, so this holds at the second accepted reading of a
            // new fix, not at the first.
            if (previousQuality < kFix2D && quality >= kFix2D) {
                satellitesChanged = 1;
                consistentMoves = 0;
                if (eventPoster_ != nullptr) {
                    eventPoster_->notify(kEventFirstGpsFix, newQuality);
                }
            }
            previousQuality = quality;
            quality = newQuality;
        }
        ++published_;
        // Still under the lock: readers never see the quality before the
        // poor-reception downgrade.
        if (quality >= kFix2D) {
            // Assumes the fewest satellites the fix needs, 3 for 2D and 4 for 3D. It must precede
            // the downgrade below, or a poor 3D fix would count 5.
            if (satellitesUsed == 0) {
                satellitesUsed = quality + 1;
            }
            if (horizontalAccuracy != -1 && horizontalAccuracy >= kPoorReceptionAccuracy && quality == kFix3D) {
                quality = kFix3DPoor;
            }
        }
    }
    std::vector<GpsFixListener*> listeners;
    {
        std::lock_guard<std::mutex> hold(listenersLock_);
        // Calling from a copy lets a listener add or remove listeners without a deadlock. One
        // removed after the copy is still told of this reading, so it must live until then.
        listeners = listeners_;
    }
    for (GpsFixListener* listener : listeners) {
        listener->recordFix(*this);
    }
}

void GpsFix::takeReading(uint32_t reading) {
    {
        std::lock_guard<std::mutex> hold(handOverLock_);
        taken_ = reading;
        followed_ = true;
    }
    handedOver_.notify_all();
}

void GpsFix::stopFollowing() {
    {
        std::lock_guard<std::mutex> hold(handOverLock_);
        followed_ = false;
    }
    handedOver_.notify_all();
}

bool GpsFix::pacedByFollower() {
    std::lock_guard<std::mutex> hold(handOverLock_);
    return followed_ && pace_ > 1;
}

// Waits for the reading that was the last one on entry. The two locks are taken one after the
// other, never nested, so a thread publishing or reading the fix is not held up by the wait.
bool GpsFix::waitUntilTaken(uint32_t milliseconds) {
    uint32_t published = 0;
    {
        std::lock_guard<platform::RecursiveLock> hold(*lock_);
        published = published_;
    }
    std::unique_lock<std::mutex> hold(handOverLock_);
    return handedOver_.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                [&] { return !followed_ || taken_ == published; });
}

uint32_t GpsFix::readingDriven() const {
    uint32_t published = 0;
    {
        std::lock_guard<platform::RecursiveLock> hold(*lock_);
        published = published_;
    }
    std::lock_guard<std::mutex> hold(handOverLock_);
    return followed_ ? taken_ : published;
}

void GpsFix::addListener(GpsFixListener* listener) {
    std::lock_guard<std::mutex> hold(listenersLock_);
    if (listener != nullptr && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void GpsFix::removeListener(GpsFixListener* listener) {
    std::lock_guard<std::mutex> hold(listenersLock_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

PositionSample GpsFix::sample() const {
    std::lock_guard<platform::RecursiveLock> hold(*lock_);
    PositionSample s;
    s.quality = quality;
    s.previousQuality = previousQuality;
    s.speedKmh = speedKmh;
    s.heading = heading;
    s.position = MapPoint{longitude, latitude};
    // kNoAltitude is the lowest float and fits no integer, so it is translated before rounding.
    s.altitude = altitude == kNoAltitude ? kUnsetCoordinate : static_cast<int32_t>(std::lround(altitude));
    s.year = publishedYear_;
    s.month = publishedMonth_;
    s.day = publishedDay_;
    s.accuracy = accuracy;
    // Without a date the time is not passed on, and utcSeconds keeps its default.
    if (publishedYear_ > 0) s.utcSeconds = publishedSecondOfDay_;
    s.reading = published_;
    s.pace = pace_;
    return s;
}

}  // namespace korvel
