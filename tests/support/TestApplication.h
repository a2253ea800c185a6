// A headless application for tests: the platform operations answer what a
// device without window, sound or GPS would, and record what was asked.
#pragma once

#include "app/Application.h"

#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

class TestApplication : public Application {
public:
    TestApplication();
    ~TestApplication() override;

    std::unique_ptr<platform::RecursiveLock> createLock() override;
    void onMapScreenReady() override {}
    int destroyMainWindow() override;
    // Ends the run as the default platform does: no new start follows.
    void restartProgram() override { destroyMainWindow(); }
    bool dataBesideProgram() override { return false; }
    // No main window exists in a headless run.
    std::unique_ptr<WindowTimer> createTimer() override { return nullptr; }
    std::unique_ptr<DialogStack> createDialogStack(int, int) override { return nullptr; }
    std::unique_ptr<AudioExtension> createAudioExtension() override { return std::make_unique<AudioExtension>(); }
    std::unique_ptr<GpsSourceControl> openGpsSource() override { return nullptr; }
    void onGpsOff() override { ++gpsOffCalls; }
    void onGpsOn() override { ++gpsOnCalls; }
    const uint32_t* gpsBaudRates() override { return nullptr; }
    void openGpsPort(int, uint32_t) override {}
    // No program is started: a launch reports that nothing started.
    int launchExternalApp(const std::string&) override { return 0; }
    void stopExternalApp(const std::string&) override {}
    void showScreensaver(bool) override {}
    const platform::PlatformProfile* deviceProfile() const override { return nullptr; }
    std::string systemLocale() const override { return {}; }
    // Without these services the program runs as on a device lacking them.
    std::unique_ptr<platform::PowerManager> createPowerManager() override { return nullptr; }
    std::unique_ptr<platform::MessagingService> createMessaging() override { return nullptr; }
    std::unique_ptr<platform::ConnectionManager> createConnectionManager() override { return nullptr; }

    // Opens the settings database at `path` as the program's main database
    // and publishes its settings, as the start does; false when it cannot.
    bool openSettingsDatabase(const std::string& path);

    int gpsOffCalls = 0;
    int gpsOnCalls = 0;
    int windowDestroyed = 0;
};

}  // namespace korvel::test
