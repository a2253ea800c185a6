// The shutdown stops every thread the start made, also in the middle of the
// boot and with a GPS recording playing. Run under ThreadSanitizer it also
// shows that nothing they share is touched without its lock on the way.
#include <gtest/gtest.h>
#include "app/AppEventHandler.h"
#include "app/AppGps.h"
#include "app/AppStartUp.h"

#include "app/BootThread.h"
#include "core/threading/WindowTimer.h"
#include "datafile/CustomisationTable.h"
#include "platform/ConnectionManager.h"
#include "platform/DeviceLocations.h"
#include "platform/MessagingService.h"
#include "platform/PowerManager.h"
#include "support/DeviceFixture.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "ui/TestScreen.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace korvel {
namespace {

size_t threadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

class BootingApplication : public test::TestApplication {
public:
    std::unique_ptr<DialogStack> createDialogStack(int width, int height) override {
        return std::make_unique<test::TestScreen>(stackHost(), width, height);
    }
};

TEST(ShutdownTest, NoThreadOutlivesTheShutdown) {
    test::DeviceFixture device;
    device.writeCustomisation();
    device.writeInstalledData();
    device.writeArchive("voices/VoxaEN.zbi", {{"KVUI", {1, 2, 3}}});
    std::filesystem::create_directories(device.installedFolder() + "/setup");
    std::ofstream(device.installedFolder() + "/setup/setup.vn") << "10.1.15";
    CustomisationTable customisation;
    customisation.setCustomBaseName(platform::programFolder() + "/navigation");
    ASSERT_TRUE(customisation.loadCustomisation());
    const std::string drive = KORVEL_SOURCE_DIR "/tests/fixtures/drives/nendeln-schaanwald.nmea";
    const size_t before = threadCount();
    // Stopped at different points of the boot: at once, early, later.
    for (const int delayMs : {0, 5, 40}) {
        test::TestMessageLoop loop;
        {
            BootingApplication app;
            app.mainWindow = &loop;
            ASSERT_EQ(app.startUp().startApplication(&customisation, 320, 240, 128, device.file("userdata"),
                                                     device.installedFolder()),
                      StartOutcome::Booting);
            std::string reason;
            ASSERT_TRUE(app.gps().playRecording(drive, reason)) << reason;
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            app.shutdown();
            EXPECT_EQ(threadCount(), before) << "stopped after " << delayMs << " ms";
            app.mainWindow = nullptr;
            // What the boot posted before it was stopped is freed with the messages.
            test::PostedMessage message;
            while (loop.next(message, 0)) {
                app.events().discardMessage(message.message, int(message.wParam), message.lParam);
            }
        }
    }
}

}  // namespace
}  // namespace korvel
