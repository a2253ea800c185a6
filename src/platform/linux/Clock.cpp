#include "platform/Clock.h"

#include <atomic>
#include <ctime>

namespace korvel::platform {
namespace {

std::atomic<ClockSource*> installedSource{nullptr};

uint32_t systemMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Wraps like the device's counter; the timer service copes with the wrap.
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

}  // namespace

uint32_t Clock::now() {
    ClockSource* source = installedSource.load(std::memory_order_acquire);
    return source != nullptr ? source->milliseconds() : systemMilliseconds();
}

void Clock::setSource(ClockSource* source) {
    installedSource.store(source, std::memory_order_release);
}

}  // namespace korvel::platform
