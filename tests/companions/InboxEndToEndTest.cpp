// A location message through korvel-inbox into a real `korvel --headless`:
// while the program runs it opens the received-location dialog at once;
// while it is stopped the message waits in the spool and opens at the next
// start.
#include "CompanionFixture.h"
#include "common/ShellPlaces.h"
#include "platform/DeviceLocations.h"
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace korvel::companions {
namespace {

namespace fs = std::filesystem;
using NoArguments = int32_t (*)();

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card";
const char kMessage[] =
    "From: Anna <+41791234567>\nTime: 1765700000\n\n"
    "<kv><location lat=\"47 8.382000\" lon=\"9 31.416000\" description=\"Schloss Vaduz\"/></kv>";

class InboxEndToEndTest : public test::DeviceFixture {
protected:
    void SetUp() override {
        fs::create_directories(root() + "/program");
        fs::create_directories(root() + "/cards");
        fs::copy_file(test::kBin + "/navigation.chc", root() + "/program/navigation.chc");
        auto registerServer = reinterpret_cast<NoArguments>(symbol(kSmsLibrary, "DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), 0);
        arrival = platform::spoolFolder() + "/SMS/Inbox";
        fs::create_directories(arrival);
    }

    std::string script(const std::string& name, const std::string& lines) {
        const std::string path = root() + "/" + name;
        std::ofstream(path) << lines;
        return path;
    }

    int startKorvel(const std::string& scriptPath, const std::string& output) {
        return start(
            {test::kBin + "/korvel", "--headless", "--card", kCard, "--size", "480x272", "--script", scriptPath},
            output);
    }

    // Waits up to 60 s for the text in the file.
    static bool waitFor(const std::string& path, const std::string& text) {
        for (int i = 0; i < 600; ++i) {
            if (test::fileBytes(path).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string arrival;
};

TEST_F(InboxEndToEndTest, RunningProgramOpensTheMessageAtOnce) {
    const std::string output = root() + "/korvel.out";
    // A fresh device first answers the language list and the legal notice.
    std::string notices = test::fileBytes(std::string(KORVEL_SOURCE_DIR) + "/tests/main/scripts/notices.txt");
    notices.erase(notices.rfind("quit"));
    const int korvel = startKorvel(
        script("running.txt", notices + "print-dialog\nwait 8000\nexpect-dialog ReceivedSMSDialog\nquit\n"), output);
    ASSERT_GT(korvel, 0);
    ASSERT_TRUE(waitFor(output, "dialog MapDialog"));
    std::ofstream(arrival + "/0001.msg") << kMessage;
    EXPECT_EQ(run({test::kBin + "/korvel-inbox", "--once"}), 0);
    EXPECT_FALSE(fs::exists(arrival + "/0001.msg"));
    EXPECT_FALSE(fs::exists(arrival + "/Korvel"));
    EXPECT_EQ(finish(korvel), 0) << test::fileBytes(output);
}

TEST_F(InboxEndToEndTest, StoppedProgramReadsTheMessageAtItsStart) {
    std::ofstream(arrival + "/0001.msg") << kMessage;
    EXPECT_EQ(run({test::kBin + "/korvel-inbox", "--once"}), 0);
    EXPECT_FALSE(fs::exists(arrival + "/0001.msg"));
    EXPECT_TRUE(fs::exists(arrival + "/Korvel/0001.msg"));
    const std::string output = root() + "/korvel.out";
    EXPECT_EQ(finish(startKorvel(script("stopped.txt", "expect-dialog ReceivedSMSDialog\nquit\n"), output)), 0)
        << test::fileBytes(output);
    EXPECT_FALSE(fs::exists(arrival + "/Korvel/0001.msg"));
}

// Without a registered rule client the host has nothing to feed.
TEST_F(InboxEndToEndTest, HostWithoutRuleClientsRefusesToRun) {
    auto unregisterServer = reinterpret_cast<NoArguments>(symbol(kSmsLibrary, "DllUnregisterServer"));
    ASSERT_EQ(unregisterServer(), 0);
    EXPECT_EQ(run({test::kBin + "/korvel-inbox", "--once"}), 1);
    EXPECT_EQ(run({test::kBin + "/korvel-inbox", "--twice"}), 2);
}

}  // namespace
}  // namespace korvel::companions
