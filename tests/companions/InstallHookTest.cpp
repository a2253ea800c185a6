/*
 * Checks what the setup hook decides and what it leaves behind, first in process and then through
 * the korvel-pkginstall program. In process the hook works on a RegistryStore with a fixed clock
 * and two callbacks that record library calls and messages. The package tests build tar files, run
 * the program on them and look at its exit code, the program folder and the same registry values.
 * Both halves turn on AutoInstall: it must be "yes" for an install to go on, and a clean install
 * uses it up.
 */
#include "CompanionFixture.h"
#include "common/InstallTraces.h"
#include "common/ShellPlaces.h"
#include "common/ShellRegistry.h"
#include "setup/InstallHook.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace korvel::companions {
namespace {

namespace fs = std::filesystem;
using platform::RegistryStore;

class InstallHookTest : public test::DeviceFixture {
protected:
    // The callbacks capture the fixture, so a hook must not outlive its test. The library callback
    // loads nothing and answers 0 to every call.
    InstallHook hook() {
        return InstallHook(
            registry, [] { return std::time_t(1278288000); },  // 5 July 2010, 00:00 UTC
            [this](const std::string& library, const char* name) -> std::optional<int32_t> {
                calls.push_back(library + " " + name);
                return 0;
            },
            [this](const std::string& text, const std::string& caption) { shown += caption + ": " + text; });
    }
    void setText(const char* name, const std::string& text) {
        registry.write(kProductKey, name, {RegistryStore::kString, text});
    }

    RegistryStore registry;
    std::vector<std::string> calls;
    std::string shown;
};

TEST_F(InstallHookTest, OnlyTheLaunchersYesContinues) {
    // Of these values only the string "yes" of exactly three bytes continues. A capital letter, a
    // fourth byte holding zero, another value kind or 300 trailing blanks all cancel.
    struct Case {
        const char* what;
        std::optional<RegistryStore::Value> value;
        int answer;
    } cases[] = {
        {"yes", RegistryStore::Value{RegistryStore::kString, "yes"}, kInstallContinue},
        {"Yes", RegistryStore::Value{RegistryStore::kString, "Yes"}, kInstallCancel},
        {"terminated", RegistryStore::Value{RegistryStore::kString, std::string("yes\0", 4)}, kInstallCancel},
        {"a number", RegistryStore::Value{RegistryStore::kNumber, std::string("yes\0", 4)}, kInstallCancel},
        {"too long", RegistryStore::Value{RegistryStore::kString, "yes" + std::string(300, ' ')}, kInstallCancel},
        {"missing", std::nullopt, kInstallCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the "missing" case would still find the value written for the case before
        // it.
        registry.removeValue(kProductKey, "AutoInstall");
        if (c.value) registry.write(kProductKey, "AutoInstall", *c.value);
        setText("AppVersion", "10.1.14");
        shown.clear();
        InstallHook installer = hook();
        EXPECT_EQ(installer.installInit(), c.answer);
        // Continuing clears the traces of the last installation; cancelling
        // tells the user how to install.
        EXPECT_EQ(readProductText(registry, "AppVersion").has_value(), c.answer == kInstallCancel);
        EXPECT_EQ(shown.empty(), c.answer == kInstallContinue);
    }
    EXPECT_EQ(shown, std::string("Setup: ") + kRunLauncherText);
}

TEST_F(InstallHookTest, CleanInstallRecordsItsDate) {
    // The first instant opens its UTC day and the second closes one: 1767225600 would already be
    // 1-1-2026. A date taken in a zone west of UTC would fail the first check, one taken east of
    // it the second.
    EXPECT_EQ(InstallHook::installDate(1278288000), "5-7-2010");
    EXPECT_EQ(InstallHook::installDate(1767225599), "31-12-2025");
    setText("AutoInstall", "yes");
    InstallHook installer = hook();
    InstallFailures oneFile;
    oneFile.files = 1;
    // Failures still give 0; what differs is the registry, where no date is recorded and the
    // request stays for another attempt.
    EXPECT_EQ(installer.installExit(oneFile), 0);
    EXPECT_FALSE(readProductText(registry, "InstallDate"));
    EXPECT_EQ(readProductText(registry, "AutoInstall"), "yes");
    EXPECT_EQ(installer.installExit({}), 0);
    EXPECT_EQ(readProductText(registry, "InstallDate"), "5-7-2010");
    EXPECT_FALSE(readProductText(registry, "AutoInstall"));
}

TEST_F(InstallHookTest, UninstallUnregistersAndClearsInOrder) {
    for (bool tile : {true, false}) {
        SCOPED_TRACE(tile);
        calls.clear();
        setText("AppVersion", "10.1.15");
        setText("InstallDate", "5-7-2010");
        registry.write("HKEY_LOCAL_MACHINE\\Software\\Apps\\Korvel Korvel Plugin", "x", shellNumber(1));
        // The first pass removes this key, so the second one really uninstalls without a tile and
        // must still make the same two calls.
        if (tile) registry.write(kTodayItemKey, "Enabled", shellNumber(1));
        std::ofstream(companionLibrary("KVrule.dll")) << "old";
        InstallHook uninstaller = hook();
        EXPECT_EQ(uninstaller.uninstallInit(), 0);
        EXPECT_EQ(calls, (std::vector<std::string>{std::string(kSmsLibrary) + " DllUnregisterServer",
                                                   std::string(kTodayLibrary) + " UnregisterItem"}));
        // The recorded UnregisterItem call removed nothing, so the key can only have been cleared
        // by uninstallInit() itself.
        EXPECT_FALSE(registry.keyExists(kTodayItemKey));
        EXPECT_FALSE(registry.keyExists("HKEY_LOCAL_MACHINE\\Software\\Apps\\Korvel Korvel Plugin"));
        EXPECT_FALSE(fs::exists(companionLibrary("KVrule.dll")));
        EXPECT_FALSE(readProductText(registry, "AppVersion"));
        EXPECT_FALSE(readProductText(registry, "InstallDate"));
    }
}

class PackageInstallTest : public test::DeviceFixture {
protected:
    void SetUp() override {
        // The companions' folder of this device: its hook, nothing else.
        fs::create_directories(root() + "/windows");
        fs::copy_file(test::kBin + "/" + kSetupLibrary, root() + "/windows/" + kSetupLibrary);
        // Set before any run(), because a started program gets the environment as it is at that
        // moment.
        setenv("KORVEL_COMPANIONS", (root() + "/windows").c_str(), 1);
    }
    int install(const std::string& tar) {
        std::ofstream(root() + "/package.tar", std::ios::binary) << tar;
        return run({test::kBin + "/korvel-pkginstall", root() + "/package.tar"});
    }
    std::string program() const { return root() + "/program"; }

    RegistryStore registry;
};

TEST_F(PackageInstallTest, InstallsOnlyWhenTheLauncherAsks) {
    const std::string tar = test::makeTar({{"data", "", '5'}, {"data/navigation.chc", "chc"}, {"korvel", "exe"}});
    EXPECT_EQ(install(tar), 1);
    EXPECT_FALSE(fs::exists(program() + "/korvel"));

    writeProductText(registry, "AutoInstall", "yes");
    EXPECT_EQ(install(tar), 0);
    EXPECT_EQ(test::fileBytes(program() + "/data/navigation.chc"), "chc");
    EXPECT_EQ(test::fileBytes(program() + "/korvel"), "exe");
    // The program uses the real clock, so only the form can be checked: no leading zeros and a
    // year from 2000 to 2099.
    EXPECT_TRUE(std::regex_match(readProductText(registry, "InstallDate").value_or(""),
                                 std::regex("[1-9][0-9]?-[1-9][0-9]?-20[0-9][0-9]")));
    EXPECT_FALSE(readProductText(registry, "AutoInstall"));

    writeProductText(registry, "AppVersion", "10.1.15");
    EXPECT_EQ(run({test::kBin + "/korvel-pkginstall", "--uninstall"}), 0);
    EXPECT_FALSE(fs::exists(program() + "/korvel"));
    EXPECT_FALSE(readProductText(registry, "AppVersion"));
    EXPECT_FALSE(readProductText(registry, "InstallDate"));
}

TEST_F(PackageInstallTest, MembersOutsideTheProgramFolderRefuseThePackage) {
    // Written once for the whole test: refused packages leave it in place, and the last install
    // depends on it.
    writeProductText(registry, "AutoInstall", "yes");
    // A good member comes first in each package, so the missing korvel file below shows that a bad
    // member is found before anything is written. What counts is the whole path: "data/../../x"
    // goes down one folder and up two, ending beside the program folder.
    const std::vector<std::vector<test::TarEntry>> refused = {
        {{"korvel", "exe"}, {"../x", "escape"}},
        {{"korvel", "exe"}, {"/tmp/x", "escape"}},
        {{"korvel", "exe"}, {"data/../../x", "escape"}},
        {{"korvel", "exe"}, {"link", "", '2'}},
    };
    for (const auto& entries : refused) {
        SCOPED_TRACE(entries[1].name);
        EXPECT_EQ(install(test::makeTar(entries)), 1);
        EXPECT_FALSE(fs::exists(program() + "/korvel"));
        EXPECT_FALSE(fs::exists(root() + "/x"));
        // The hook was never called: the launcher's request still stands.
        EXPECT_EQ(readProductText(registry, "AutoInstall"), "yes");
    }
    EXPECT_EQ(install("not a package"), 1);
    // A link already in the program folder is replaced, never written through.
    fs::create_directories(program());
    // The link points at a file that does not exist. Writing through it would create
    // root()/outside, while reading korvel back would look right either way, so the absence of
    // that file is what proves the replacement.
    fs::create_symlink(root() + "/outside", program() + "/korvel");
    EXPECT_EQ(install(test::makeTar({{"korvel", "exe"}})), 0);
    EXPECT_FALSE(fs::exists(root() + "/outside"));
    EXPECT_EQ(test::fileBytes(program() + "/korvel"), "exe");
}

}  // namespace
}  // namespace korvel::companions
