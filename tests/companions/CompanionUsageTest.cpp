// Every companion program explains itself as the tools do: --help prints its
// usage and exits 0, a wrong argument is named with the usage after it and
// exits 2; neither installs, registers, logs or starts anything, even on a
// device whose card holds a package the launcher would install.
#include "CompanionFixture.h"
#include "support/ToolRun.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace korvel::companions {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct WrongUse {
    const char* program;
    std::vector<std::string> arguments;
    const char* named;  // what the message must name
};

const WrongUse kWrongUses[] = {
    {"korvel-autorun", {"--install"}, "unknown option --install"},
    {"korvel-autorun", {"install", "now"}, "one argument at most"},
    {"korvel-pkginstall", {"--force", "KorvelWM6.tar"}, "unknown option --force"},
    {"korvel-pkginstall", {}, "one PACKAGE or --uninstall"},
    {"korvel-inbox", {"--watch"}, "unknown option --watch"},
    {"korvel-inbox", {"once"}, "unknown argument once"},
    {"korvel-today", {"--size", "10x10"}, "--size 10x10: must be WxH"},
    {"korvel-today", {"--shot"}, "--shot needs a value"},
};

class CompanionUsageTest : public test::DeviceFixture {
protected:
    CompanionUsageTest() {
        fs::create_directories(root() + "/cards/card/Korvel/Setup");
        std::ofstream(root() + "/cards/card/Korvel/Setup/setup.vn") << "10.1.15\r\n";
        std::ofstream(root() + "/cards/card/Korvel/Setup/KorvelWM6.tar", std::ios::binary)
            << test::makeTar({{"korvel", "#!/bin/sh\n"}});
    }
    std::set<std::string> deviceFiles() const {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root())) files.insert(entry.path().string());
        return files;
    }
};

TEST_F(CompanionUsageTest, HelpAndWrongArgumentsChangeNothing) {
    const std::set<std::string> before = deviceFiles();
    for (const char* program : {"korvel-autorun", "korvel-pkginstall", "korvel-inbox", "korvel-today"}) {
        for (const char* help : {"--help", "-h"}) {
            const test::ToolResult result = test::runTool(program, {help});
            EXPECT_EQ(result.status, 0) << program << " " << help << ": " << result.err;
            EXPECT_THAT(result.out, StartsWith(std::string("usage: ") + program)) << program;
            EXPECT_EQ(result.err, "") << program;
        }
    }
    for (const WrongUse& use : kWrongUses) {
        const test::ToolResult result = test::runTool(use.program, use.arguments);
        EXPECT_EQ(result.status, 2) << use.program << " " << use.named << "\n" << result.out << result.err;
        EXPECT_THAT(result.err, HasSubstr(std::string(use.program) + ": " + use.named)) << use.program;
        EXPECT_THAT(result.err, HasSubstr(std::string("usage: ") + use.program)) << use.program;
    }
    EXPECT_EQ(deviceFiles(), before);
}

// Without a card holding the package the launcher says so and leaves the
// device as it was: no log, no tile, no rule client.
TEST_F(CompanionUsageTest, LauncherWithoutThePackageChangesNothing) {
    fs::remove(root() + "/cards/card/Korvel/Setup/KorvelWM6.tar");
    const std::set<std::string> before = deviceFiles();
    const test::ToolResult result = test::runTool("korvel-autorun", {});
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.err, HasSubstr("korvel-autorun: no storage card holds Korvel/Setup/KorvelWM6.tar"));
    EXPECT_EQ(deviceFiles(), before);
}

}  // namespace
}  // namespace korvel::companions
