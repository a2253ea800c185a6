// Event 87: the map entered another country. The registry's current
// country follows at once; the country's job (BootServices::countryJob)
// runs on the boot thread once that is idle, retried every kRetryMs; a
// newer country replaces one still waiting.
#pragma once

#include "core/threading/TimerSlot.h"

#include <cstdint>

namespace korvel {

struct BootServices;
struct MapsWing;
struct PlatformWing;
struct ScreensWing;

// The map registry whose country follows, the boot thread the job runs on,
// the map screen that must exist, and the job itself.
struct CountryChangePorts {
    MapsWing& maps;
    PlatformWing& platform;
    const ScreensWing& screens;
    const BootServices& services;
};

class AppCountryChange {
public:
    static constexpr uint32_t kRetryMs = 1000;
    // No country waits.
    static constexpr uint16_t kNone = 65535;

    explicit AppCountryChange(const CountryChangePorts& ports) : ports_(ports) {}

    void onCountryChanged(intptr_t param);
    // The shutdown: a waiting country is dropped.
    void cancel() { retryTimer_.cancel(); }

private:
    static void retry(uint32_t id, void* self);
    void runWhenIdle();

    CountryChangePorts ports_;
    uint16_t pending_ = kNone;
    TimerSlot retryTimer_;
};

}  // namespace korvel
