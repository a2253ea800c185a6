// The maprender tool on the demo card: exit codes, the frame it writes and
// what picking prints.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace korvel::test {
namespace {

const std::string kTool = std::string(KORVEL_BINARY_DIR) + "/bin/maprender";
const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card";

struct ToolRun {
    int code = -1;
    std::string out;
};

// The command goes through the shell, so the arguments must already be split and quoted for it.
// Only standard output lands in out, as the error stream is thrown away. A code of -1 means that
// no pipe was opened or that the child did not end by a normal exit.
ToolRun run(const std::string& arguments) {
    ToolRun r;
    FILE* pipe = popen((kTool + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return r;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) r.out += buffer;
    // pclose waits for the child and returns a wait status, so the exit code has to be unpacked
    // from it.
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(MapRenderToolTest, ExitCodes) {
    if (!std::filesystem::exists(kCard + "/Korvel/maps/LIE_OSM.map")) GTEST_SKIP() << "demo card not built";
    const std::string png = std::string(KORVEL_BINARY_DIR) + "/test-frames/tool-vaduz.png";
    std::filesystem::create_directories(std::filesystem::path(png).parent_path());
    // A frame left by an earlier run would otherwise pass the size check below.
    std::filesystem::remove(png);
    EXPECT_EQ(run(kCard + " --center 47.1410,9.5215 --night --perspective -o " + png).code, 0);
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    struct Case {
        std::string arguments;
        int code;
    };
    // Code 2 answers a command line that is refused, code 1 a complete one whose map path does not
    // exist.
    const Case cases[] = {
        {"", 2},
        {kCard + " -o x.png", 2},                                 // no centre
        {kCard + " --center 95,9.5 -o x.png", 2},                 // latitude out of range
        {kCard + " --center 47.14,9.52 --scale 1 -o x.png", 2},   // scale below 2
        {kCard + " --center 47.14,9.52 --size 800 -o x.png", 2},  // no height
        {kCard + " --center 47.14,9.52 --route 47.1,9.5 -o x.png", 2},
        {kCard + " --center 47.14,9.52", 2},  // nothing to do
        {"/nonexistent/map.map --center 47.14,9.52 -o x.png", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.arguments).code, c.code) << c.arguments;
}

TEST(MapRenderToolTest, PickPrintsTheStreetOrNothing) {
    if (!std::filesystem::exists(kCard + "/Korvel/maps/LIE_OSM.map")) GTEST_SKIP() << "demo card not built";
    const ToolRun street = run(kCard + " --center 47.1410,9.5215 --pick 400,240");
    EXPECT_EQ(street.code, 0);
    // Searching backwards from position 0 can match only there, which makes this a test of the
    // beginning.
    EXPECT_EQ(street.out.rfind("picked \"St", 0), 0u) << street.out;
    EXPECT_NE(street.out.find(" class "), std::string::npos) << street.out;
    // A pick that hits nothing is still a success, with exit code 0.
    const ToolRun sea = run(kCard + " --center 0,0 --pick 400,240");
    EXPECT_EQ(sea.code, 0);
    EXPECT_EQ(sea.out, "picked nothing\n");
}

}  // namespace
}  // namespace korvel::test
