// The one current GPS fix of the device: the raw reading a GPS source has
// just written and the filtered, published position, heading, speed and
// quality that every screen and the guidance read.
#pragma once

#include "geometry/MapPoint.h"
#include "navigation/positioning/PositionSample.h"
#include "platform/RecursiveLock.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace korvel {

class AppEventPoster;
class GpsFix;

// Who hears about a published reading (the track-log recorder keeps those
// that carry a fix). The map screen redraws when the motion model places the
// vehicle, not on the raw reading.
class GpsFixListener {
public:
    virtual ~GpsFixListener() = default;
    // Every published reading, on the source's thread after the lock was
    // released.
    virtual void recordFix(const GpsFix& fix) = 0;
};

// One satellite of the table, indexed by its number 1..32.
struct GpsSatellite {
    int32_t listed = 0;  // 1 when in the last list of used satellites
    int32_t snr = 0;     // signal-to-noise ratio in dB
    uint8_t used = 0;
    uint8_t inView = 0;
};

// Values of GpsFix::status.
enum GpsStatus : uint32_t {
    kGpsReceiving = 0,
    kGpsOff = 8,
    kGpsReceiverFound = 32,
    kGpsScanning = 64,
};

class GpsFix {
public:
    // Published qualities: -1 no GPS, 0 or 1 no fix, 2 2D, 3 3D, 4 3D with poor reception.
    static constexpr int32_t kNoGps = -1;
    static constexpr int32_t kFix2D = 2;
    static constexpr int32_t kFix3D = 3;
    static constexpr int32_t kFix3DPoor = 4;
    static constexpr int kSatelliteSlots = 33;
    static constexpr float kNoAltitude = std::numeric_limits<float>::lowest();

    // `lock` guards the published fields (the application lock); without
    // one the fix uses its own.
    explicit GpsFix(platform::RecursiveLock* lock = nullptr);
    GpsFix(const GpsFix&) = delete;
    GpsFix& operator=(const GpsFix&) = delete;

    // The no-GPS state; filter counters and flags stay. Only while no source
    // writes the raw fields (at construction, or with the source stopped).
    void reset();
    // The published position withdrawn, under the lock, while a source may
    // go on writing the raw fields: readers see no GPS until the next update.
    void clearPublished();
    // Filters the raw reading and publishes it.
    void update();
    // The movement test run before a fix is trusted.
    bool isPlausibleMove();

    // Where the first-fix event goes (none: not posted).
    void setEventPoster(AppEventPoster* poster) { eventPoster_ = poster; }
    // Listeners are told in the order they were added; a listener is
    // added once.
    void addListener(GpsFixListener* listener);
    void removeListener(GpsFixListener* listener);
    platform::RecursiveLock& lock() { return *lock_; }
    // The published fields as one sample, read under the lock.
    PositionSample sample() const;

    // The hand-over of readings to the one who follows them (the navigation
    // session): it tells which reading it has taken, and a recording's
    // player waits for that before it publishes the next, however long the
    // follower takes, so that a recording played fast on a busy machine
    // loses no reading. A live receiver never waits. The wait is over at
    // once while nobody follows (nobody has taken a reading yet, or the
    // follower has let go). waitUntilTaken answers false when
    // `milliseconds` passed first.
    void takeReading(uint32_t reading);
    void stopFollowing();
    bool waitUntilTaken(uint32_t milliseconds);
    // The last reading the follower has driven to its end (the last
    // published while nobody follows): where the vehicle stands once the
    // readings stop coming.
    uint32_t readingDriven() const;
    // A follower steps through a recording played faster than recorded on
    // its own clock and takes each reading once it has driven that
    // reading's second: the next reading is then due at once.
    bool pacedByFollower();
    // How many times faster than recorded the readings come (1: a receiver
    // or a recording at its own pace); published with every sample.
    void setPace(uint32_t times) { pace_ = times; }

    // Written by the sources without the lock.
    int32_t port = -1;
    int32_t baudRate = -1;
    int32_t year = 0, month = 0, day = 0;
    int32_t hour = 0, minute = 0, second = 0;
    std::atomic<uint32_t> status{kGpsReceiving};
    double hdop = 0.0, pdop = 0.0, vdop = 0.0;
    uint8_t fixLossPending = 0;
    int32_t satellitesUsed = 0;
    int32_t satellitesInView = 0;
    std::array<GpsSatellite, kSatelliteSlots> satellites{};
    int32_t snrSumAll = 0;
    int32_t snrSumUsed = 0;
    uint8_t satellitesChanged = 0;
    // Off during log playback: every reading is accepted at once.
    std::atomic<bool> filterOn{true};
    int32_t horizontalAccuracy = -1;
    int32_t rawLatitude = kUnsetCoordinate;
    int32_t rawLongitude = kUnsetCoordinate;
    int32_t rawHeading = -1;
    float rawSpeedKmh = -1.0f;
    int32_t newQuality = -1;
    int32_t ggaQuality = 0;
    float rawAltitude = kNoAltitude;

    // Published by update() under the lock.
    int32_t quality = kNoGps;
    int32_t latitude = kUnsetCoordinate;
    int32_t longitude = kUnsetCoordinate;
    int32_t heading = -1;
    int32_t headingSin = 0;
    int32_t headingCos = 0;
    float speedKmh = -1.0f;
    float speedMs = -1.0f;
    float previousSpeedMs = -1.0f;
    int32_t previousQuality = 0;
    float altitude = kNoAltitude;
    // Metres; -1 when the receiver does not tell.
    int32_t accuracy = -1;

    // Filter state.
    int32_t consistentMoves = 0;
    int32_t hysteresis = 0;
    int32_t standstillCount = 0;
    // Set by the application when the user switches GPS on or off.
    std::atomic<bool> gpsOn{true};

private:
    bool decideAcceptance();
    void publishSpeed();
    void publishHeading();

    platform::RecursiveLock ownLock_;
    platform::RecursiveLock* lock_;
    AppEventPoster* eventPoster_ = nullptr;
    // Guards the list only: listeners are told without it.
    mutable std::mutex listenersLock_;
    std::vector<GpsFixListener*> listeners_;
    std::atomic<uint32_t> pace_{1};
    // The reading's date and time as last published (under lock_): the
    // sources write the raw ones without it.
    int32_t publishedYear_ = 0, publishedMonth_ = 0, publishedDay_ = 0;
    int32_t publishedSecondOfDay_ = 0;
    // Readings published (under lock_) and taken (under handOverLock_).
    uint32_t published_ = 0;
    mutable std::mutex handOverLock_;
    std::condition_variable handedOver_;
    uint32_t taken_ = 0;
    bool followed_ = false;
};

}  // namespace korvel
