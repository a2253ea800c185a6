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
    int destroyMainWindow() override;
    bool dataBesideProgram() override { return false; }
    uint64_t freeVirtualMemory() override;
    // No main window exists in a headless run.
    std::unique_ptr<WindowTimer> createTimer() override { return nullptr; }
    std::unique_ptr<DialogStack> createDialogStack(int, int) override { return nullptr; }
    std::unique_ptr<GpsSourceControl> openGpsSource() override { return nullptr; }
    void onGpsOff() override { ++gpsOffCalls; }
    void onGpsOn() override { ++gpsOnCalls; }
    std::string platformName() override { return "LINUX_TEST"; }

    int gpsOffCalls = 0;
    int gpsOnCalls = 0;
    int positionInvalidations = 0;
    int windowDestroyed = 0;
    // Dialogs in the order they reached the dialog stack or the event queue.
    std::vector<std::pair<UIDialog*, UIDialog*>> insertedDialogs;
    std::vector<std::pair<UIDialog*, UIDialog*>> postedDialogs;

protected:
    void invalidateGpsPosition() override { ++positionInvalidations; }
    void insertQueuedDialog(UIDialog* dialog, UIDialog* anchor) override;
    void postShowDialog(UIDialog* dialog, UIDialog* anchor) override;
};

}  // namespace korvel::test
