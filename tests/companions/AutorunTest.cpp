/*
 * Tests the launcher that installs the program from a storage card. AutorunTest runs it in this
 * process with a fake device, whose callbacks count installs and record library calls, so that
 * decisions, registry values and log text can be checked exactly. AutorunDeviceTest runs the built
 * launcher as a child process on a temporary device folder with a package made by makeTar(). Both
 * judge a run by what it leaves in the registry, the log and the file system.
 */
#include "CompanionFixture.h"
#include "autorun/AutorunLauncher.h"
#include "common/InstallTraces.h"
#include "common/ShellPlaces.h"
#include "common/ShellRegistry.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace korvel::companions {
namespace {

namespace fs = std::filesystem;
using platform::RegistryStore;

// The registry folder's files and bytes: what a run changed.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    // A folder that does not exist yet counts as empty, since iterating over it would throw.
    if (!fs::exists(folder)) return files;
    for (const auto& file : fs::directory_iterator(folder)) {
        if (file.path().extension() == ".reg") files[file.path().filename().string()] = test::fileBytes(file.path());
    }
    return files;
}

class AutorunTest : public test::DeviceFixture {
protected:
    AutorunTest() {
        paths.package = root() + "/card/Korvel/Setup/KorvelWM6.tar";
        paths.versionFile = root() + "/card/Korvel/Setup/setup.vn";
        paths.program = "/program/korvel";
        paths.shortcut = "/program/Korvel.desktop";
        paths.log = root() + "/Korvel/install.txt";
    }
    void run(bool install) {
        // The callbacks refer to the fixture's members, so a test sets oem and installSucceeds
        // before run() and reads calls, installs and started after it. The fake installer returns
        // the same empty string in both outcomes; success shows solely in the InstallDate value it
        // writes. The clock is fixed so that log lines can be compared.
        AutorunDevice device{[this](const std::string& library, const char* name) -> std::optional<int32_t> {
                                 calls.push_back(library + " " + name);
                                 return 0;
                             },
                             [this](const std::string&) {
                                 ++installs;
                                 if (installSucceeds) writeProductText(registry, "InstallDate", "5-7-2010");
                                 return std::string();
                             },
                             [](const std::string&) { return true; },
                             [this](const std::string& program) { started = program; },
                             [] { return std::time_t(1278288000); },
                             oem};
        AutorunLauncher launcher(registry, paths, device);
        if (install) {
            launcher.installFromCard();
        } else {
            launcher.disableTodayItem();
        }
    }
    void cardVersion(const std::string& bytes) {
        fs::create_directories(fs::path(paths.versionFile).parent_path());
        std::ofstream(paths.versionFile, std::ios::binary) << bytes;
    }
    void registerTile(uint32_t enabled, uint32_t lastState) {
        registry.write(kTodayItemKey, "Enabled", shellNumber(enabled));
        registry.write(kTodayItemKey, "LastState", shellNumber(lastState));
    }

    RegistryStore registry;
    AutorunPaths paths;
    std::string oem = "Linux PC";
    std::vector<std::string> calls;
    int installs = 0;
    bool installSucceeds = true;
    std::string started;
};

// With equal versions and a registered tile the launcher skips the install and switches the tile
// on. The version ends at the line break, and two missing versions count as equal. The
// 17-character version leads to an install although both sides hold the same text.
TEST_F(AutorunTest, SameVersionOnlyShowsTheTileAgain) {
    struct Case {
        const char* what;
        std::string card, installed;
        bool equal;
    } cases[] = {
        {"CR LF after the version", "10.1.15\r\n2nd line", "10.1.15", true},
        {"nothing on either side", "", "", true},
        {"a longer first line", "10.1.15.123456789\n", "10.1.15.123456789", false},
        {"another version", "10.1.16\n", "10.1.15", false},
    };
    // The cases that expect no install must come first: started is not cleared between cases, and
    // a successful install fills it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(paths.versionFile);
        if (!c.card.empty()) cardVersion(c.card);
        registry.removeValue(kProductKey, "AppVersion");
        if (!c.installed.empty()) writeProductText(registry, "AppVersion", c.installed);
        // Enabled 0 with LastState 1 is the state that hiding a visible tile leaves behind, so the
        // equal cases must bring Enabled back to 1.
        registerTile(0, 1);
        installs = 0;
        run(true);
        EXPECT_EQ(installs, c.equal ? 0 : 1);
        if (c.equal) {
            EXPECT_EQ(registry.readNumber(kTodayItemKey, "Enabled"), 1u);
            EXPECT_FALSE(fs::exists(paths.log));
            EXPECT_TRUE(started.empty());
        }
        // Otherwise the log of an installing case would still be there for a later case that
        // expects none.
        fs::remove(paths.log);
    }
    // The last case left "10.1.16\n" on the card, so this also checks that the line break is cut
    // off.
    EXPECT_EQ(AutorunLauncher::cardVersion(paths.versionFile), "10.1.16");
}

// The versions match, but no tile is registered, and that alone makes the launcher install.
TEST_F(AutorunTest, MissingTileInstallsAndLogsTheRun) {
    cardVersion("10.1.15\r\n");
    writeProductText(registry, "AppVersion", "10.1.15");
    run(true);
    EXPECT_EQ(installs, 1);
    // The order matters: the old libraries are unregistered before the install, and the tile and
    // the message library are registered again afterwards. KVrule.dll is unregistered without
    // coming back.
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "KVrule.dll DllUnregisterServer", std::string(kTodayLibrary) + " UnregisterItem",
                  std::string(kSmsLibrary) + " DllUnregisterServer", std::string(kTodayLibrary) + " RegisterItem",
                  std::string(kSmsLibrary) + " DllRegisterServer"}));
    EXPECT_FALSE(readProductText(registry, "AutoInstall"));
    EXPECT_EQ(readProductText(registry, "AppVersion"), "10.1.15");
    EXPECT_EQ(started, "/program/korvel");
    // The fixed clock value 1278288000 is midnight UTC on 5 July 2010, which the log writes with
    // the month first.
    EXPECT_EQ(test::fileBytes(paths.log),
              "**** Setup started at 07-05-2010 @ 00:00:00 ***\n\n"
              "*    Install v10.1.15...\n\n"
              "*    Running \"" +
                  paths.package +
                  "\"...\n\n"
                  "*    Korvel installed!\n\n"
                  "*    Starting Korvel ( /program/korvel ) ...\n\n"
                  "**** Completed at 07-05-2010 @ 00:00:00 ***\n");
}

// Without an InstallDate from the installer the run counts as failed: the old version stays
// recorded and the program is not started.
TEST_F(AutorunTest, FailedUpgradeKeepsTheOldInstallation) {
    cardVersion("10.1.16");
    writeProductText(registry, "AppVersion", "10.1.15");
    registerTile(1, 1);
    installSucceeds = false;
    run(true);
    EXPECT_EQ(readProductText(registry, "AppVersion"), "10.1.15");
    EXPECT_TRUE(started.empty());
    // Registration still runs after the failure, so the message library unregistered at the
    // beginning is back for the old installation.
    EXPECT_EQ(calls.back(), std::string(kSmsLibrary) + " DllRegisterServer");
    const std::string log = test::fileBytes(paths.log);
    EXPECT_NE(log.find("*    Switch from 10.1.15 to v10.1.16...\n"), std::string::npos);
    EXPECT_NE(log.find("*    Failed to change Korvel v10.1.15 to v10.1.16!\n"), std::string::npos);
}

// Near misses in length and in letter case must not create the key. Nothing here clears the
// registry between models, so the matching one has to come last.
TEST_F(AutorunTest, HardwareKeyOnlyOnTheMakersModel) {
    for (const char* model : {"KORVEL Q7100", "korvel q710", "KORVEL Q710"}) {
        SCOPED_TRACE(model);
        oem = model;
        cardVersion("10.1.15");
        run(true);
        EXPECT_EQ(registry.keyExists(kHardwareKey), oem == kMakerModel);
    }
    EXPECT_EQ(registry.readString(kHardwareKey, "ResetCmd"), shellText("\"/program/Korvel.desktop\"").bytes);
}

TEST_F(AutorunTest, UninstallHidesTheTileAndRemembersIt) {
    const std::map<std::string, std::string> before = snapshot(registry.folder());
    run(false);
    // With no tile registered, hiding it must not write anything, not even default values.
    EXPECT_EQ(snapshot(registry.folder()), before);
    // Enabled 1 and LastState 0 become 0 and 1: the old Enabled value moves to LastState, from
    // where a later install run can restore it.
    registerTile(1, 0);
    run(false);
    EXPECT_EQ(registry.readNumber(kTodayItemKey, "Enabled"), 0u);
    EXPECT_EQ(registry.readNumber(kTodayItemKey, "LastState"), 1u);
}

// The real launcher on a fake device: a card holding a package built here,
// the installer, the hook and the companions of the build.
class AutorunDeviceTest : public test::DeviceFixture {
protected:
    AutorunDeviceTest() {
        fs::create_directories(root() + "/windows");
        for (const char* file : {kSetupLibrary, kSmsLibrary, kTodayLibrary, "korvel-pkginstall"}) {
            fs::copy_file(test::kBin + "/" + file, root() + "/windows/" + file);
        }
        // Replaces the build folder set by the base constructor, so the launcher finds its
        // libraries and installer on the fake device. The base destructor removes the variable.
        setenv("KORVEL_COMPANIONS", (root() + "/windows").c_str(), 1);
        fs::create_directories(root() + "/cards/card/Korvel/Setup");
        std::ofstream(root() + "/cards/card/Korvel/Setup/setup.vn") << "10.1.15\r\n";
    }
    void package(const std::vector<test::TarEntry>& entries) {
        std::ofstream(root() + "/cards/card/Korvel/Setup/KorvelWM6.tar", std::ios::binary) << test::makeTar(entries);
    }
    int autorun(const char* argument) { return run({test::kBin + "/korvel-autorun", argument}); }

    RegistryStore registry;
};

TEST_F(AutorunDeviceTest, InstallsRegistersAndStartsTheProgram) {
    package({{"korvel", "#!/bin/sh\ntouch \"$KORVEL_ROOT/started\"\n"}});
    EXPECT_EQ(autorun("install"), 0);
    EXPECT_EQ(readProductText(registry, "AppVersion"), "10.1.15");
    EXPECT_TRUE(readProductText(registry, "InstallDate"));
    EXPECT_TRUE(registry.keyExists(kTodayItemKey));
    EXPECT_EQ(registry.readNumber(kSmsRulesKey, "{795CEF7F-E07A-41ae-99EC-6EF5754A8A1D}"), 1u);
    EXPECT_NE(test::fileBytes(root() + "/Korvel/install.txt").find("*    Korvel installed!"), std::string::npos);
    // The started program runs on its own and may create its mark after the launcher has exited,
    // so the test polls 100 times at 50 ms, about 5 seconds.
    bool started = false;
    for (int i = 0; i < 100 && !started; ++i) {
        started = fs::exists(root() + "/started");
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(started);

    // The card away and back: the tile hides and shows again.
    EXPECT_EQ(autorun("uninstall"), 0);
    EXPECT_EQ(registry.readNumber(kTodayItemKey, "Enabled"), 0u);
    // The card's version is now the installed one, so this run takes the short path that just
    // shows the tile.
    EXPECT_EQ(autorun("install"), 0);
    EXPECT_EQ(registry.readNumber(kTodayItemKey, "Enabled"), 1u);
}

// One entry pointing outside the target refuses the whole package, so the valid korvel entry
// before it must not be installed either. The launcher still exits with 0; the failure is told in
// the log.
TEST_F(AutorunDeviceTest, RefusedPackageInstallsNothing) {
    package({{"korvel", "exe"}, {"../escape", "x"}});
    EXPECT_EQ(autorun("install"), 0);
    EXPECT_FALSE(fs::exists(root() + "/program/korvel"));
    EXPECT_FALSE(fs::exists(root() + "/escape"));
    EXPECT_FALSE(readProductText(registry, "AppVersion"));
    EXPECT_FALSE(readProductText(registry, "AutoInstall"));
    EXPECT_NE(test::fileBytes(root() + "/Korvel/install.txt").find("*    Korvel failed to install!"),
              std::string::npos);
}

// A folder or a named pipe in the package's place: the installer refuses
// it at once with its path and reason, which the log gives beside the
// failure, and a folder in the version file's place is no version.
TEST_F(AutorunDeviceTest, PackageThatIsNoFileIsRefusedAndTheLogSaysWhy) {
    const std::string setup = root() + "/cards/card/Korvel/Setup";
    const std::string tar = setup + "/KorvelWM6.tar";
    for (const auto& [kind, reason] :
         {std::pair{"folder", "it is a folder"}, std::pair{"pipe", "it is no regular file"}}) {
        SCOPED_TRACE(kind);
        // The second round replaces the non-empty folder of the first, which needs remove_all.
        // Removing the log as well makes sure that the reason found below comes from this round.
        fs::remove_all(tar);
        fs::remove(root() + "/Korvel/install.txt");
        if (std::string(kind) == "folder") {
            fs::create_directories(tar + "/inside");
        } else {
            // Nothing writes to this pipe, so an ordinary blocking open for reading would hang;
            // the installer has to check the file type first.
            ASSERT_EQ(mkfifo(tar.c_str(), 0644), 0);
        }
        EXPECT_EQ(run({test::kBin + "/korvel-pkginstall", tar}), 1);
        EXPECT_EQ(autorun("install"), 0);
        const std::string log = test::fileBytes(root() + "/Korvel/install.txt");
        EXPECT_NE(log.find("    korvel-pkginstall: " + tar + " is not read: " + reason + "\n"), std::string::npos)
            << log;
        // The first run installs, the second changes what the first registered.
        EXPECT_TRUE(log.find("*    Korvel failed to install!") != std::string::npos ||
                    log.find("*    Failed to change Korvel") != std::string::npos)
            << log;
        EXPECT_FALSE(fs::exists(root() + "/program/korvel"));
    }
    fs::remove(setup + "/setup.vn");
    fs::create_directories(setup + "/setup.vn");
    EXPECT_EQ(AutorunLauncher::cardVersion(setup + "/setup.vn"), "");
}

}  // namespace
}  // namespace korvel::companions
