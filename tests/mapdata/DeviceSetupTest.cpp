/*
 * Runs the start-up chain against a fake device folder: the customisation table names the
 * application and an extra search folder, the environment takes both, and the registry then scans
 * the folders for maps. The order matters, because the root and search folders must be set before
 * a file lookup or a scan can use them. The second test looks only at how gaps in the search
 * folders limit the scan.
 */
#include <gtest/gtest.h>

#include "core/config/AppEnvironment.h"
#include "datafile/CustomisationTable.h"
#include "datafile/PageCache.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/ShieldLibrary.h"
#include "platform/DeviceLocations.h"
#include "support/DeviceFixture.h"

namespace korvel {
namespace {

// The start of a program on the fake device: customisation table beside the
// program, installed data on the card, maps found through the search folders.
TEST(DeviceSetupTest, FindsTheInstalledDataAndItsMapsFromTheCustomisation) {
    ScopedPageCache pageCache;
    test::DeviceFixture device;
    const std::string extra = device.installedFolder() + "/extra";
    device.writeCustomisation({tools::ChcEntry::makeText(kCustomSearchFolder, extra)});
    device.writeInstalledData();
    device.writeMap(test::FixtureMap{});
    test::FixtureMap second;
    second.folder = "extra";
    second.fileName = "other.map";
    second.header.packageCode = "KV-OTHER";
    second.header.countries = {2};
    device.writeMap(second);

    CustomisationTable customisation;
    customisation.setCustomBaseName(platform::programFolder() + "/navigation");
    ASSERT_TRUE(customisation.loadCustomisation()) << customisation.lastError();
    std::string appName;
    ASSERT_TRUE(customisation.getCustomString(kCustomAppName, appName));

    AppEnvironment environment;
    environment.takeCustomFolder(customisation);
    EXPECT_EQ(environment.searchFolder(1), extra);
    const std::string installed = findDataFolderOnCards(platform::programFolder(), appName);
    EXPECT_EQ(installed, device.installedFolder());
    environment.setRootFolder(installed);
    environment.setIdentity(customisation.getCustomText(kCustomModel), "", appName, appName, "");
    EXPECT_EQ(environment.identity().model, test::DeviceFixture::kModel);
    // findFile returns the folder that holds the file, not the full path; the search folder and
    // the maps folder under the root are both covered.
    EXPECT_EQ(environment.findFile("other.map"), extra);
    EXPECT_EQ(environment.findFile("map.map"), installed + "/maps");

    MapRegistry registry(environment);
    ASSERT_EQ(registry.scanMaps(), 2);
    // Only the second map was written with country 2, so the lookup must pick it and not the
    // default map.
    EXPECT_EQ(registry.findMapByCountry(2)->mapFile->getFileName(), "other.map");

    ShieldLibrary shields;
    ASSERT_TRUE(shields.load(joinPath(environment.rootFolder, ShieldLibrary::kArchiveName)));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(shields.getShieldImageSize(1, width, height));
    EXPECT_EQ(width, 40u);
}

TEST(DeviceSetupTest, ScanStopsAtTheFirstAbsentSearchFolder) {
    ScopedPageCache pageCache;
    test::DeviceFixture device;
    test::FixtureMap fourth;
    fourth.folder = "fourth";
    device.writeMap(fourth);
    AppEnvironment environment;
    environment.setRootFolder(device.installedFolder());
    environment.setSearchFolder(3, device.installedFolder() + "/fourth");
    MapRegistry registry(environment);
    // Slot 3 names a folder with a map, but slot 1 is unset, so the scan ends before reaching it.
    EXPECT_EQ(registry.scanMaps(), 0);
    environment.setSearchFolder(1, device.installedFolder() + "/fourth");
    // Slots 1 and 3 now name the same folder, yet one map is counted, since the scan ends at the
    // unset slot 2.
    EXPECT_EQ(registry.scanMaps(), 1);
}

}  // namespace
}  // namespace korvel
