#include "platform/ExternalProgramLauncher.h"

#include "support/TempDir.h"
#include "support/TestMessageLoop.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace korvel::platform {
namespace {

using test::PostedMessage;

// A small program written by the test: it notes that it ran, then sleeps
// until it is stopped.
class LauncherTest : public ::testing::Test {
protected:
    LauncherTest() : launcher(&loop, dir.path().string()) {
        program = dir.file("tool.sh");
        std::ofstream(program) << "#!/bin/sh\necho ran >> \"$0.ran\"\nexec sleep 30\n";
        chmod(program.c_str(), 0755);
    }
    uintptr_t next() {
        PostedMessage message;
        EXPECT_TRUE(loop.next(message, 10000));
        EXPECT_EQ(message.message, kExternalProgramMessage);
        return message.wParam;
    }

    test::TempDir dir;
    test::TestMessageLoop loop;
    std::string program;
    ExternalProgramLauncher launcher;
};

TEST_F(LauncherTest, OneInstanceRunsUntilAStopEndsIt) {
    launcher.launch(program);
    EXPECT_EQ(next(), kProgramStarted);
    // A second start while the first runs ends at once.
    launcher.launch(program);
    EXPECT_EQ(next(), kProgramEnded);
    launcher.stop();
    EXPECT_EQ(next(), kProgramEnded);
    std::ifstream ran(program + ".ran");
    std::string lines((std::istreambuf_iterator<char>(ran)), std::istreambuf_iterator<char>());
    EXPECT_EQ(lines, "ran\n");
}

TEST_F(LauncherTest, AStopOfOneProgramLeavesTheOthersRunning) {
    const std::string other = dir.file("other.sh");
    std::filesystem::copy_file(program, other);
    launcher.launch(program);
    EXPECT_EQ(next(), kProgramStarted);
    launcher.launch(other);
    EXPECT_EQ(next(), kProgramStarted);
    launcher.stop(other);
    EXPECT_EQ(next(), kProgramEnded);
    // The first still runs: nothing more arrives until it is stopped too.
    PostedMessage message;
    EXPECT_FALSE(loop.next(message, 300));
    launcher.stop(program);
    EXPECT_EQ(next(), kProgramEnded);
}

TEST_F(LauncherTest, AMissingProgramOnlyEnds) {
    launcher.launch(dir.file("missing"));
    EXPECT_EQ(next(), kProgramEnded);
    launcher.launch("");
    EXPECT_EQ(next(), kProgramEnded);
}

}  // namespace
}  // namespace korvel::platform
