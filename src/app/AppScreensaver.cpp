#include "app/Application.h"
#include "screens/info/ScreensaverTimer.h"

namespace korvel {
namespace {

// Runs on the user-interface thread: the timer service calls it from a tick.
void startScreensaver(uint32_t /*id*/, void* argument) {
    auto& app = *static_cast<Application*>(argument);
    ++app.screens.screensaverStarts;
    app.screens.screensaverShown = true;
    if (app.screens.screensaver) app.screens.screensaver->active = true;
    app.showScreensaver(true);
}

}  // namespace

void Application::armScreensaver() {
    if (!stores.settings) return;
    const std::string* on = stores.settings->find("Screensaver");
    if (on == nullptr || *on != "true") return;
    screens.screensaver = std::make_unique<ScreensaverTimer>();
    screens.screensaver->start(&startScreensaver, this);
}

void Application::onUserActivity() {
    if (screens.screensaverShown) {
        screens.screensaverShown = false;
        showScreensaver(false);
    }
    if (screens.screensaver) screens.screensaver->onUserActivity();
}

}  // namespace korvel
