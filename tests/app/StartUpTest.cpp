/*
 * Starts an application on a fixture device and checks what the start makes of the card's data: a
 * boot, a repair or a refusal of newer data. The tests write the device's files, load the
 * customisation table, give the application a message loop as its window and then call
 * startApplication. The results are read from the outcome, the dialog stack, the canvas and the
 * files beside the program. A start may leave a boot thread that posts to the loop, so the tests
 * end by clearing the window, shutting down and then freeing the posted messages.
 */
#include <gtest/gtest.h>
#include "app/AppEventHandler.h"
#include "app/AppStartUp.h"

#include "app/AppWings.h"
#include "app/BootThread.h"
#include "content/OnlineContent.h"
#include "core/threading/WindowTimer.h"
#include "datafile/CustomisationTable.h"
#include "fakes/FakeUpdateHost.h"
#include "graphics/canvas/RasterCanvas.h"
#include "platform/DeviceLocations.h"
#include "platform/MessagingService.h"
#include "platform/PlatformProfile.h"
#include "platform/PowerManager.h"
#include "screens/store/NetVoiceListDialog.h"
#include "support/DeviceFixture.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "ui/MemoryDialogStack.h"
#include "ui/StackHost.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace korvel {
namespace {

// Gives the start a dialog stack kept in memory, so that the tests can look up the opened dialogs
// by name and read the canvas. The requested size is ignored here.
class ScreenApplication : public test::TestApplication {
public:
    std::unique_ptr<DialogStack> createDialogStack(int, int) override {
        return std::make_unique<MemoryDialogStack>(stackHost());
    }
};

// One state of the card and the outcome it must lead to. The flag for a leftover update comes last
// and has a default, so that the other cases can omit it.
struct StartCase {
    const char* name;
    bool images;
    bool voice;
    // The content of setup/setup.vn; null for no file.
    const char* setup;
    StartOutcome outcome;
    // An update list left in the update engine's work folder (the mark of
    // an unfinished program update).
    bool updateLeft = false;
};

// The customisation table and the card's installed data as the case has them.
void writeDevice(const test::DeviceFixture& device, const StartCase& c) {
    device.writeCustomisation();
    if (c.images) {
        device.writeInstalledData();
    }
    if (c.voice) {
        device.writeArchive("voices/VoxaEN.zbi", {{"KVUI", {1, 2, 3}}});
    }
    if (c.setup != nullptr) {
        // The stream is a temporary, so the file is written and closed when this statement ends,
        // before a start reads it.
        std::ofstream(
            device.file("cards/card1/" + std::string(test::DeviceFixture::kApplicationName) + "/setup/setup.vn"))
            << c.setup;
    }
}

// Frees what the boot posted once the application is down.
void discardPosted(Application& app, test::TestMessageLoop& loop) {
    test::PostedMessage message;
    // Must run after the shutdown: a boot thread still alive could post another message after the
    // queue was found empty. The application object must still exist, since its event handler does
    // the freeing.
    while (loop.next(message, 0)) {
        app.events().discardMessage(message.message, int(message.wParam), message.lParam);
    }
}

class StartUpTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUpTest, InstalledDataDecidesBetweenBootAndRepair) {
    const StartCase& c = GetParam();
    test::DeviceFixture device;
    writeDevice(device, c);
    CustomisationTable customisation;
    customisation.setCustomBaseName(platform::programFolder() + "/navigation");
    ASSERT_TRUE(customisation.loadCustomisation());
    test::TestMessageLoop loop;
    ScreenApplication app;
    app.mainWindow = &loop;
    // The list goes into the updates folder below the user data folder that is handed to the
    // start. The factory captures the device by reference, which holds because the device is
    // declared before the application and so outlives it.
    if (c.updateLeft) {
        std::filesystem::create_directories(device.file("userdata/updates"));
        std::ofstream(device.file("userdata/updates/updatebasket.xml")) << "reinstall";
        app.bootServices().onlineContent = [&device]() {
            OnlineContentSetup setup;
            // A loopback address together with the fake update host keeps the test away from a
            // real service.
            setup.base = readServiceBase("http://127.0.0.1:9");
            setup.dataFolder = device.installedFolder();
            setup.userFolder = device.file("userdata");
            return std::make_unique<OnlineContent>(std::move(setup), std::make_unique<test::FakeUpdateHost>(), nullptr);
        };
    }
    const StartOutcome outcome = app.startUp().startApplication(&customisation, 320, 240, 128, device.file("userdata"),
                                                                device.installedFolder());
    EXPECT_EQ(outcome, c.outcome) << c.name;
    // A boot thread exists exactly when the outcome is Booting. Repair and DataNewer must leave
    // none, and bootFailed must already be set for them when startApplication returns.
    EXPECT_EQ(app.platform().bootThread != nullptr, outcome == StartOutcome::Booting) << c.name;
    EXPECT_EQ(app.startUp().bootFailed.load(), outcome != StartOutcome::Booting) << c.name;
    // Only a card without data is set up from the voice list's first start
    // (under the question whether to connect).
    const auto* voiceList = static_cast<const NetVoiceListDialog*>(app.dialogStack()->findByName("NetVoiceListDialog"));
    // True only for the case "neither archive". With "images only" the voice list stays closed and
    // the update dialog checked below opens instead.
    EXPECT_EQ(voiceList != nullptr, !c.images && !c.voice) << c.name;
    if (voiceList != nullptr) {
        EXPECT_EQ(voiceList->mode(), NetVoiceListDialog::kModeFirstStart);
        EXPECT_EQ(voiceList->pendingQuestion(), NetVoiceListDialog::kConnectQuestion);
    }
    // Damaged or outdated data is fetched again by the program update.
    const UIDialog* update = app.dialogStack()->findByName("UpdateDialog");
    // For "images only" this expects Repair and (true or false), so the dialog must be there; for
    // "neither archive" both flags are false and it must not be. A newer card gets no update
    // dialog either, only the error text.
    EXPECT_EQ(update != nullptr, outcome == StartOutcome::Repair && (c.images || c.voice)) << c.name;
    if (outcome == StartOutcome::DataNewer) {
        EXPECT_EQ(app.events().bootErrorText, "Please install KorvelTest's new version!<br>");
    }
    app.mainWindow = nullptr;
    app.shutdown();
    // What the boot posted before it was stopped is freed with the messages.
    discardPosted(app, loop);
}

// The marker is compared number by number with 10.1.15: 10.1.16 is newer, while 10.0.99 is older
// because its second number decides before the 99 is looked at. A marker of only two bytes counts
// as damaged, but a longer one without three numbers still boots. The last case has current data
// and is repaired only for the leftover update.
INSTANTIATE_TEST_SUITE_P(Cases, StartUpTest,
                         ::testing::Values(StartCase{"current", true, true, "10.1.15", StartOutcome::Booting},
                                           StartCase{"newer", true, true, "10.1.16", StartOutcome::DataNewer},
                                           StartCase{"older", true, true, "10.0.99", StartOutcome::Repair},
                                           StartCase{"two bytes", true, true, "10", StartOutcome::Repair},
                                           StartCase{"not three numbers", true, true, "garbage", StartOutcome::Booting},
                                           StartCase{"no marker", true, true, nullptr, StartOutcome::Repair},
                                           StartCase{"images only", true, false, "10.1.15", StartOutcome::Repair},
                                           StartCase{"neither archive", false, false, "10.1.15", StartOutcome::Repair},
                                           StartCase{"update left", true, true, "10.1.15", StartOutcome::Repair, true}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             // GoogleTest does not accept spaces in the name of a parameterised
                             // test, so "two bytes" becomes "two_bytes".
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == ' ') ch = '_';
                             }
                             return name;
                         });

// The device profile's "DPI" sets the screen's density, and with it the
// icon size, unless it is no number or no screen's density (the window's
// stays); a registry value other than the default 128 decides over it
// when it is one.
TEST(StartUpDpi, TheProfilesDpiSetsTheScreensDensity) {
    struct Case {
        const char* profileDpi;
        int registryDpi;
        int32_t dpi;
    };
    // 4294967496 is 2^32 + 200, so a reader that cut the number to 32 bits would wrongly arrive at
    // 200; the window's 120 is expected. 1000 is still taken and 2000 no longer. A registry value
    // of 160 beats the profile's 200, while 5000 is no screen's density and is passed over.
    const Case cases[] = {{"200", 128, 200},   {"wide", 128, 120},       {nullptr, 128, 120}, {"200", 160, 160},
                          {"2000", 128, 120},  {"2147483647", 128, 120}, {"-96", 128, 120},   {"4294967496", 128, 120},
                          {"1000", 128, 1000}, {nullptr, 5000, 120}};
    // Hands out the address of its own member, so the profile has to be loaded before the start
    // asks for it and lives as long as the application.
    struct ProfileApplication : ScreenApplication {
        const platform::PlatformProfile* deviceProfile() const override { return &profile; }
        platform::PlatformProfile profile;
    };
    for (const Case& c : cases) {
        test::DeviceFixture device;
        writeDevice(device, StartCase{"current", true, true, "10.1.15", StartOutcome::Booting});
        const std::string ini = device.file("profile.ini");
        // Without a DPI the file is still created, only empty, so that the load below succeeds and
        // just the missing entry is tested.
        std::ofstream(ini) << (c.profileDpi != nullptr ? "DPI=" + std::string(c.profileDpi) + "\n" : "");
        CustomisationTable customisation;
        customisation.setCustomBaseName(platform::programFolder() + "/navigation");
        ASSERT_TRUE(customisation.loadCustomisation());
        test::TestMessageLoop loop;
        ProfileApplication app;
        ASSERT_TRUE(app.profile.load(ini));
        app.mainWindow = &loop;
        app.startUp().startApplication(&customisation, 320, 240, c.registryDpi, device.file("userdata"),
                                       device.installedFolder());
        RasterCanvas& canvas = app.dialogStack()->canvas();
        EXPECT_EQ(canvas.dpi, c.dpi) << (c.profileDpi ? c.profileDpi : "none") << " " << c.registryDpi;
        // The expected icon size is computed and not written down: a second canvas gets the
        // expected density and the same minimum size in millimetres, then runs the same
        // calculation. A start that set the density but did not recompute the icons would differ
        // here.
        RasterCanvas reference("");
        reference.dpi = c.dpi;
        reference.minIconSizeMm = canvas.minIconSizeMm;
        reference.computeIconSize();
        EXPECT_EQ(canvas.iconSize, reference.iconSize) << c.dpi;
        app.mainWindow = nullptr;
        app.shutdown();
        discardPosted(app, loop);
    }
}

// The boot keeps the edition's marker beside the program under its own
// name: the OEM configuration there stays as it was, byte for byte.
TEST(OemMarker, AFirstStartLeavesTheConfigurationBesideTheProgramAlone) {
    test::DeviceFixture device;
    writeDevice(device, StartCase{"current", true, true, "10.1.15", StartOutcome::Booting});
    const std::string configuration = "<?xml version=\"1.0\"?>\n<plist><dict><key>Fleet</key><true/></dict></plist>\n";
    // Binary mode keeps the line ends untranslated, which the comparison byte for byte at the end
    // relies on.
    std::ofstream(device.programFolder() + "/navigation.oe", std::ios::binary) << configuration;
    CustomisationTable customisation;
    customisation.setCustomBaseName(platform::programFolder() + "/navigation");
    ASSERT_TRUE(customisation.loadCustomisation());
    test::TestMessageLoop loop;
    ScreenApplication app;
    app.mainWindow = &loop;
    // Set before the start, because the boot takes the folder for its marker from here; the test
    // then reads the marker from the fixture's folder.
    app.environment().programFolder = device.programFolder();
    ASSERT_EQ(app.startUp().startApplication(&customisation, 320, 240, 128, device.file("userdata"),
                                             device.installedFolder()),
              StartOutcome::Booting);
    // The fixture's images archive ends the boot after the marker's step.
    auto ended = [&] { return app.startUp().bootDone.load() || app.startUp().bootFailed.load(); };
    // Polls for at most 2000 times 10 ms, about 20 seconds. Either flag ends the wait, as the test
    // needs the marker's step to be over and not a successful boot.
    for (int i = 0; i < 2000 && !ended(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An expectation and not an assertion, so that after a timeout the shutdown and the freeing of
    // the messages still run.
    EXPECT_TRUE(ended());
    app.mainWindow = nullptr;
    app.shutdown();
    discardPosted(app, loop);
    EXPECT_EQ(test::fileBytes(device.programFolder() + "/navigation.oe"), configuration);
    // The marker holds the application's name followed by one zero byte, so the file is one byte
    // longer than the name.
    EXPECT_EQ(test::fileBytes(device.programFolder() + "/navigation.edition"),
              std::string(test::DeviceFixture::kApplicationName) + '\0');
}

}  // namespace
}  // namespace korvel
