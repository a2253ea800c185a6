/*
 * Checks the folder and storage card lookup by steering it through two environment variables. Each
 * case builds a tree in its own temporary directory, points the variables at it and compares the
 * paths that come back.
 */
#include "platform/DeviceLocations.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace korvel::platform {
namespace {

class DeviceLocationsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Environment variables belong to the whole process, so one left set would steer the
        // lookups of later tests.
        unsetenv("KORVEL_ROOT");
        unsetenv("KORVEL_STORAGE_CARDS");
    }
    test::TempDir dir;
};

TEST_F(DeviceLocationsTest, RootPutsEveryPlaceBelowIt) {
    std::filesystem::create_directories(dir.path() / "cards/SD Card");
    std::filesystem::create_directories(dir.path() / "cards/A");
    std::filesystem::create_directories(dir.path() / "cards/.hidden");
    dir.write("cards/not-a-folder", "x");
    // The trailing slash must not survive: the root is expected back bare, otherwise joined paths
    // would hold a double slash.
    setenv("KORVEL_ROOT", (dir.path().string() + "/").c_str(), 1);
    const std::string root = dir.path().string();
    EXPECT_EQ(korvelRoot(), root);
    // The cards come sorted by name, without the hidden folder and the plain file.
    EXPECT_EQ(storageCards(), (std::vector<std::string>{root + "/cards/A", root + "/cards/SD Card"}));
    EXPECT_EQ(programFolder(), root + "/program");
    EXPECT_EQ(registryFolder(), root + "/registry");
    EXPECT_EQ(spoolFolder(), root + "/spool");
    EXPECT_EQ(runFolder(), root + "/run");
}

TEST_F(DeviceLocationsTest, WithoutRootUsesUserPlacesAndListedCards) {
    // A root that does not exist counts as no root.
    setenv("KORVEL_ROOT", (dir.path() / "missing").c_str(), 1);
    EXPECT_EQ(korvelRoot(), "");
    std::filesystem::create_directories(dir.path() / "card1");
    const std::string card = (dir.path() / "card1").string();
    // The list is separated by colons. It holds one existing folder, one missing folder and an
    // empty entry after the last colon.
    setenv("KORVEL_STORAGE_CARDS", (card + ":" + dir.path().string() + "/nothing:").c_str(), 1);
    const std::vector<std::string> cards = storageCards();
    EXPECT_NE(std::find(cards.begin(), cards.end(), card), cards.end());
    EXPECT_EQ(std::count(cards.begin(), cards.end(), dir.path().string() + "/nothing"), 0);
    EXPECT_EQ(programFolder(), std::string(KORVEL_BINARY_DIR) + "/bin");
    EXPECT_NE(registryFolder().find("/korvel"), std::string::npos);
}

}  // namespace
}  // namespace korvel::platform
