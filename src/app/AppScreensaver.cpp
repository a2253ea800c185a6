// The screensaver: an idle timer armed while "Screensaver" is "true". When
// it runs out and no GPS fix guides the user, the device profile's
// screensaver program is started, or the display blanks without one. Input,
// a new GPS fix and the program's end bring the map back.
#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "core/text/TextFold.h"
#include "screens/info/ScreensaverTimer.h"

#include <filesystem>

namespace korvel {
namespace {

// Runs on the user-interface thread: the timer service calls it from a tick.
void onIdleTimeOut(uint32_t /*id*/, void* argument) {
    static_cast<Application*>(argument)->startScreensaver();
}

// The profile's screensaver program when it names an existing file.
std::string screensaverProgramOf(const platform::PlatformProfile* profile) {
    const std::string path = profile != nullptr ? profile->text("ScreensaverPath") : std::string();
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error) ? path : std::string();
}

}  // namespace

void Application::armScreensaver() {
    if (!stores.settings) return;
    const std::optional<std::string> on = stores.settings->find("Screensaver");
    if (!on || *on != "true") return;
    screens.screensaverProgram = screensaverProgramOf(deviceProfile());
    screens.screensaver = std::make_unique<ScreensaverTimer>();
    screens.screensaver->start(&onIdleTimeOut, this);
}

void Application::startScreensaver() {
    // A driver who is being guided keeps the map in sight.
    if (navigation.gpsFix && navigation.gpsFix->quality >= GpsFix::kFix2D) return;
    navigation.gpsWasEnabled = isGpsEnabled();
    ++screens.screensaverStarts;
    if (screens.screensaver) screens.screensaver->active = true;
    if (!screens.screensaverProgram.empty()) {
        postAppEventText(kEventLaunchApplication, screens.screensaverProgram);
        return;
    }
    screens.screensaverShown = true;
    showScreensaver(true);
}

void Application::stopScreensaver() {
    if (screens.screensaver && screens.screensaver->active && !screens.screensaverProgram.empty()) {
        // Only the program started here is signalled.
        stopExternalApp(screens.screensaverProgram);
    }
    if (screens.screensaverShown) {
        screens.screensaverShown = false;
        showScreensaver(false);
    }
}

void Application::onUserActivity() {
    if (screens.screensaverShown) {
        screens.screensaverShown = false;
        showScreensaver(false);
    }
    if (screens.screensaver) screens.screensaver->onUserActivity();
}

void Application::onExternalProgramState(bool started) {
    if (started) {
        // Nothing starts the screensaver over a program in front.
        if (running && screens.screensaver) screens.screensaver->cancel();
        return;
    }
    if (screens.screensaver) screens.screensaver->onUserActivity();
    externalAppRunning = false;
    // The program that needed the GPS port is gone: reception as it was.
    if (isGpsEnabled() != navigation.gpsWasEnabled) setGpsEnabled(navigation.gpsWasEnabled);
}

}  // namespace korvel
