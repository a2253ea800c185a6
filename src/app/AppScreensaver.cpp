#include "app/AppScreensaver.h"

#include "app/AppGps.h"
#include "app/AppPlatform.h"
#include "app/AppSettings.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/events/AppEvents.h"
#include "core/text/TextFold.h"
#include "platform/PlatformProfile.h"

#include <filesystem>

namespace korvel {
namespace {

// The profile's screensaver program when it names an existing file.
std::string screensaverProgramOf(const platform::PlatformProfile* profile) {
    const std::string path = profile != nullptr ? profile->text("ScreensaverPath") : std::string();
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error) ? path : std::string();
}

}  // namespace

// Runs on the user-interface thread: the timer service calls it from a tick.
void AppScreensaver::onIdleTimeOut(uint32_t /*id*/, void* self) {
    static_cast<AppScreensaver*>(self)->start();
}

void AppScreensaver::arm() {
    if (!ports_.stores.settings) return;
    const std::optional<std::string> on = ports_.stores.settings->find("Screensaver");
    const bool chosen = ports_.stores.settings->find(kChosenSetting) == "true";
    if (on && *on == "true") arm(chosen ? screensaverProgramOf(ports_.program.deviceProfile()) : std::string());
}

void AppScreensaver::choose(bool on) {
    storeSetting(ports_.stores, kChosenSetting, on ? "true" : "false");
    if (on) {
        arm();
    } else {
        switchOff();
    }
}

void AppScreensaver::arm(std::string program) {
    program_ = std::move(program);
    timer_ = std::make_unique<ScreensaverTimer>(ports_.info);
    timer_->start(&onIdleTimeOut, this);
}

void AppScreensaver::start() {
    // A driver who is being guided keeps the map in sight.
    if (ports_.navigation.gpsFix && ports_.navigation.gpsFix->quality >= GpsFix::kFix2D) return;
    ports_.navigation.gpsWasEnabled = ports_.gps.isEnabled();
    ++starts_;
    if (timer_) timer_->active = true;
    if (!program_.empty()) {
        ports_.ui.postAppEventText(kEventLaunchApplication, program_);
        return;
    }
    shown_ = true;
    ports_.program.showScreensaver(true);
}

void AppScreensaver::stop() {
    if (timer_ && timer_->active && !program_.empty()) {
        // Only the program started here is signalled.
        ports_.program.stopExternalApp(program_);
    }
    light();
}

void AppScreensaver::switchOff() {
    stop();
    if (timer_) timer_->cancel();
}

void AppScreensaver::onUserActivity() {
    light();
    if (timer_) timer_->onUserActivity();
}

void AppScreensaver::light() {
    if (shown_) {
        shown_ = false;
        ports_.program.showScreensaver(false);
    }
}

void AppScreensaver::onExternalProgramState(bool started) {
    if (started) {
        // Nothing starts the screensaver over a program in front.
        if (ports_.running && timer_) timer_->cancel();
        return;
    }
    if (timer_) timer_->onUserActivity();
    externalProgramRunning = false;
    // The program that needed the GPS port is gone: reception as it was.
    if (ports_.gps.isEnabled() != ports_.navigation.gpsWasEnabled)
        ports_.gps.setEnabled(ports_.navigation.gpsWasEnabled);
}

bool AppScreensaver::isOwnProgram(const std::string& path) const {
    return !program_.empty() && foldedCompare(path, program_) == 0;
}

}  // namespace korvel
