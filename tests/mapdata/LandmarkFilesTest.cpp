/*
 * Checks that setting a landmark folder counts its files without loading them, so a lookup still
 * finds nothing, and that a null folder gives 0 and keeps the earlier one.
 */
#include "mapdata/LandmarkFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(LandmarkFilesTest, IndexStaysEmptyAndIgnoresAnAbsentFolder) {
    test::TempDir dir;
    dir.write("water_boat.lnd", "model");
    LandmarkFiles files;
    EXPECT_EQ(files.find("water_boat.lnd"), nullptr);
    EXPECT_EQ(files.setFolder(dir.path().c_str()), 1);
    EXPECT_EQ(files.folder(), dir.path().string());
    EXPECT_EQ(files.find("water_boat.lnd"), nullptr);  // listing loads no model
    EXPECT_EQ(files.setFolder(nullptr), 0);
    EXPECT_EQ(files.folder(), dir.path().string());
}

}  // namespace
}  // namespace korvel
