// What the program does when the device sleeps and wakes: the power thread
// only posts; here, on the user-interface thread, the program parks its
// threads and sound before a suspend, and after it goes on or, when its card
// went meanwhile, runs the card removal and waits for the card.
#include "app/AppPowerEvents.h"
#include "app/AppRouting.h"
#include "app/AppStorageCard.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/events/AppEvents.h"
#include "core/threading/Thread.h"
#include "voice/SoundPlayer.h"

namespace korvel {

bool AppPowerEvents::onMessage(uint32_t message) {
    switch (message) {
        case platform::kPowerSuspendMessage:
            onSuspend();
            return true;
        case platform::kPowerResumeMessage:
            onResume();
            return true;
        case platform::kBacklightReleaseMessage:
            if (ports_.platform.power) {
                ports_.platform.power->setBacklight(false);
            }
            return true;
        case platform::kLightModeMessage:
            if (ports_.platform.power) {
                ports_.platform.power->applyLightMode();
            }
            return true;
        default:
            return false;
    }
}

void AppPowerEvents::onSuspend() {
    if (!cardStillThere() && ports_.card.topEventNotice() == nullptr) {
        ports_.card.showEventNotice(kNoticeResumeCardRemoved, false);
    }
    if (ports_.platform.sysWatch && ports_.platform.sysWatch->isSuspended()) {
        ports_.platform.sysWatch->resume();
    }
    if (ports_.platform.power && ports_.platform.power->backlightHeld()) {
        ports_.platform.power->setBacklight(false);
    }
    if (ports_.platform.voices) {
        if (SoundPlayer* player = ports_.platform.voices->soundPlayer(); player != nullptr) {
            player->stopAndClear();
        }
    }
    if (ports_.platform.timer) {
        ports_.platform.timer->suspend();
    }
    suspendThreads(true);
}

void AppPowerEvents::onResume() {
    ports_.card.resumePending = true;
    if (cardStillThere()) {
        suspendThreads(false);
        if (ports_.platform.timer) {
            ports_.platform.timer->resume();
        }
        ports_.card.resumePending = false;
    } else if (ports_.card.present) {
        // The card went while the device slept: the removal runs now, and
        // the watch it starts reports the card's return.
        ports_.ui.postAppEvent(kEventCardRemoved, 0);
    }
    ports_.ui.postAppEvent(kEventRefreshDisplay, 0);
    const std::optional<std::string> mode =
        ports_.stores.settings ? ports_.stores.settings->find("LightMode") : std::nullopt;
    if (ports_.platform.power && mode.has_value() && *mode == "always_on") {
        ports_.platform.power->setBacklight(true);
    }
}

void AppPowerEvents::holdAwakeWhileGuiding() {
    if (ports_.platform.power) {
        ports_.platform.power->setGuiding(ports_.navigation.routing &&
                                          ports_.navigation.routing->finder().currentRoute() != nullptr);
    }
}

bool AppPowerEvents::cardStillThere() const {
    return ports_.card.present &&
           (!ports_.platform.sysWatch || platform::SysWatch::pathFound(ports_.platform.sysWatch->watchedPath()));
}

}  // namespace korvel
