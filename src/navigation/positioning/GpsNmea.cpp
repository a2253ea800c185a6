#include "navigation/positioning/GpsNmea.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korvel {

namespace {

// Longest pause between two looks at the stop flag.
constexpr uint32_t kSleepSliceMs = 50;

}  // namespace

GpsNmea::GpsNmea(GpsFix* fix) : Thread("GPS", kStackSize, kPriorityCode), receiver_(fix) {
    // A new source reads at its own pace until a player says otherwise.
    if (fix != nullptr) fix->setPace(1);
}

GpsNmea::~GpsNmea() {
    Thread::stop();
}

void GpsNmea::onStart() {
    openSource();
    GpsFix& gps = fix();
    gps.status = kGpsReceiving;
    gps.reset();
    gps.update();
    receiver_.clearSentence();
}

void GpsNmea::sleepUnlessStopped(uint32_t milliseconds) {
    while (milliseconds > 0 && !stopRequested()) {
        const uint32_t slice = std::min(milliseconds, kSleepSliceMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        milliseconds -= slice;
    }
}

void GpsNmea::handOverThenPause(uint32_t milliseconds) {
    while (!stopRequested() && !fix().waitUntilTaken(kSleepSliceMs)) {}
    if (!fix().pacedByFollower()) sleepUnlessStopped(milliseconds);
}

}  // namespace korvel
