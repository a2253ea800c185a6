/*
 * Applies a country change to the registry at once, then posts the country's job to the boot
 * thread. onCountryChanged and the timer's retry both end in runWhenIdle, which reads pending_
 * only when it posts.
 */
#include "app/AppCountryChange.h"

#include "app/AppWings.h"
#include "app/BootServices.h"
#include "app/BootThread.h"

namespace korvel {

void AppCountryChange::onCountryChanged(intptr_t param) {
    const uint16_t country = uint16_t(param & 0xFFFF);
    if (ports_.maps.registry) {
        ports_.maps.registry->currentCountry = country;
    }
    if (!ports_.platform.bootThread || ports_.screens.mapScreen == nullptr) {
        return;
    }
    pending_ = country;
    runWhenIdle();
}

void AppCountryChange::retry(uint32_t /*id*/, void* self) {
    auto* change = static_cast<AppCountryChange*>(self);
    if (change->ports_.platform.bootThread) change->runWhenIdle();
}

void AppCountryChange::runWhenIdle() {
    BootThread& thread = *ports_.platform.bootThread;
    if (thread.state() != BootThread::kIdle) {
        retryTimer_.restartOnce(kRetryMs, &AppCountryChange::retry, this);
        return;
    }
    if (!ports_.services.countryJob) {
        return;
    }
    // Country and job are captured by value, so a later change to pending_ cannot alter a job
    // already posted.
    thread.post(
        [country = pending_, job = ports_.services.countryJob](const std::atomic<bool>& stop) { job(country, stop); });
}

}  // namespace korvel
