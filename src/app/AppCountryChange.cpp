#include "app/AppCountryChange.h"

#include "app/Application.h"
#include "app/BootThread.h"

namespace korvel {

void AppCountryChange::onCountryChanged(intptr_t param) {
    const uint16_t country = uint16_t(param & 0xFFFF);
    if (app_.maps().registry) {
        app_.maps().registry->currentCountry = country;
    }
    if (!app_.platform().bootThread || app_.screens().mapScreen == nullptr) {
        return;
    }
    pending_ = country;
    runWhenIdle();
}

void AppCountryChange::retry(uint32_t /*id*/, void* self) {
    auto* change = static_cast<AppCountryChange*>(self);
    if (change->app_.platform().bootThread) change->runWhenIdle();
}

void AppCountryChange::runWhenIdle() {
    BootThread& thread = *app_.platform().bootThread;
    if (thread.state() != BootThread::kIdle) {
        retryTimer_.restartOnce(kRetryMs, &AppCountryChange::retry, this);
        return;
    }
    if (!app_.bootServices().countryJob) {
        return;
    }
    Application& app = app_;
    thread.post([&app, country = pending_, job = app_.bootServices().countryJob](const std::atomic<bool>& stop) {
        job(app, country, stop);
    });
}

}  // namespace korvel
