// What the program does when the device sleeps and wakes: the power thread
// only posts; here, on the user-interface thread, the program parks its
// threads and sound before a suspend, and after it goes on or, when its card
// went meanwhile, runs the card removal and waits for the card.
#include "app/AppPowerEvents.h"
#include "app/AppRouting.h"
#include "app/AppStorageCard.h"
#include "app/Application.h"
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
            if (app_.platform().power) {
                app_.platform().power->setBacklight(false);
            }
            return true;
        case platform::kLightModeMessage:
            if (app_.platform().power) {
                app_.platform().power->applyLightMode();
            }
            return true;
        default:
            return false;
    }
}

void AppPowerEvents::onSuspend() {
    if (!cardStillThere() && app_.card().topEventNotice() == nullptr) {
        app_.card().showEventNotice(kNoticeResumeCardRemoved, false);
    }
    if (app_.platform().sysWatch && app_.platform().sysWatch->isSuspended()) {
        app_.platform().sysWatch->resume();
    }
    if (app_.platform().power && app_.platform().power->backlightHeld()) {
        app_.platform().power->setBacklight(false);
    }
    if (app_.platform().voices) {
        if (SoundPlayer* player = app_.platform().voices->soundPlayer(); player != nullptr) {
            player->stopAndClear();
        }
    }
    if (app_.platform().timer) {
        app_.platform().timer->suspend();
    }
    suspendThreads(true);
}

void AppPowerEvents::onResume() {
    app_.card().resumePending = true;
    if (cardStillThere()) {
        suspendThreads(false);
        if (app_.platform().timer) {
            app_.platform().timer->resume();
        }
        app_.card().resumePending = false;
    } else if (app_.card().present) {
        // The card went while the device slept: the removal runs now, and
        // the watch it starts reports the card's return.
        app_.postAppEvent(kEventCardRemoved, 0);
    }
    app_.postAppEvent(kEventRefreshDisplay, 0);
    const std::optional<std::string> mode =
        app_.stores().settings ? app_.stores().settings->find("LightMode") : std::nullopt;
    if (app_.platform().power && mode.has_value() && *mode == "always_on") {
        app_.platform().power->setBacklight(true);
    }
}

void AppPowerEvents::holdAwakeWhileGuiding() {
    if (app_.platform().power) {
        app_.platform().power->setGuiding(app_.navigation().routing &&
                                          app_.navigation().routing->finder().currentRoute() != nullptr);
    }
}

bool AppPowerEvents::cardStillThere() const {
    return app_.card().present &&
           (!app_.platform().sysWatch || platform::SysWatch::pathFound(app_.platform().sysWatch->watchedPath()));
}

}  // namespace korvel
