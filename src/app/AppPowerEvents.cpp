// What the program does when the device sleeps and wakes: the power thread
// only posts; here, on the user-interface thread, the program parks its
// threads and sound before a suspend, and after it goes on or, when its card
// went meanwhile, runs the card removal and waits for the card.
#include "app/AppRouting.h"
#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "core/threading/Thread.h"
#include "voice/SoundPlayer.h"

namespace korvel {

namespace {

// The installed data is where the program left it.
bool cardStillThere(const Application& app) {
    return app.cardPresent &&
           (!app.platform.sysWatch || platform::SysWatch::pathFound(app.platform.sysWatch->watchedPath()));
}

}  // namespace

bool Application::onPowerMessage(uint32_t message) {
    switch (message) {
        case platform::kPowerSuspendMessage:
            onPowerSuspend();
            return true;
        case platform::kPowerResumeMessage:
            onPowerResume();
            return true;
        case platform::kBacklightReleaseMessage:
            if (platform.power) {
                platform.power->setBacklight(false);
            }
            return true;
        case platform::kLightModeMessage:
            if (platform.power) {
                platform.power->applyLightMode();
            }
            return true;
        default:
            return false;
    }
}

void Application::onPowerSuspend() {
    if (!cardStillThere(*this) && topEventNotice() == nullptr) {
        showEventNotice(kNoticeResumeCardRemoved, false);
    }
    if (platform.sysWatch && platform.sysWatch->isSuspended()) {
        platform.sysWatch->resume();
    }
    if (platform.power && platform.power->backlightHeld()) {
        platform.power->setBacklight(false);
    }
    if (platform.voices) {
        if (SoundPlayer* player = platform.voices->soundPlayer(); player != nullptr) {
            player->stopAndClear();
        }
    }
    if (platform.timer) {
        platform.timer->suspend();
    }
    suspendThreads(true);
}

void Application::onPowerResume() {
    resumePending = true;
    if (cardStillThere(*this)) {
        suspendThreads(false);
        if (platform.timer) {
            platform.timer->resume();
        }
        resumePending = false;
    } else if (cardPresent) {
        // The card went while the device slept: the removal runs now, and
        // the watch it starts reports the card's return.
        postAppEvent(kEventCardRemoved, 0);
    }
    postAppEvent(kEventRefreshDisplay, 0);
    const std::optional<std::string> mode = stores.settings ? stores.settings->find("LightMode") : std::nullopt;
    if (platform.power && mode.has_value() && *mode == "always_on") {
        platform.power->setBacklight(true);
    }
}

void Application::holdAwakeWhileGuiding() {
    if (platform.power) {
        platform.power->setGuiding(navigation.routing && navigation.routing->finder().currentRoute() != nullptr);
    }
}

}  // namespace korvel
