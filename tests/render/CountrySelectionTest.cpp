// The renderer on the map registry: it draws the registry's maps, follows
// rescans, and makes the country under the view current, handing its map to
// the search engine.
#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "render/MapRenderer.h"
#include "support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvel::test {
namespace {

class RecordingSearch : public MapSearchAttachment {
public:
    void openMapSections(MapEntry& entry) override { opened.push_back(&entry); }
    std::vector<MapEntry*> opened;
};

class CountrySelectionTest : public ::testing::Test {
protected:
    CountrySelectionTest() {
        environment.setRootFolder(device.installedFolder());
        std::filesystem::create_directories(environment.searchFolder(0));
        for (auto [name, country] : {std::pair{"a.map", uint16_t{7}}, {"b.map", uint16_t{5}}}) {
            FixtureMap m;
            m.fileName = name;
            m.header.countries = {country};
            device.writeMap(m);
        }
        registry.scanMaps();
        renderer.setSearchEngine(&search);
        renderer.attachRegistry(&registry);
    }

    MapEntry* entryOf(uint16_t country) const { return registry.findMapByCountry(country); }

    ScopedPageCache pageCache;
    DeviceFixture device;
    AppEnvironment environment;
    MapRegistry registry{environment};
    RecordingSearch search;
    MapRenderer renderer{nullptr};
};

TEST_F(CountrySelectionTest, SetActiveCountryCases) {
    ASSERT_NE(entryOf(5), nullptr);
    // A map without search data is not handed over.
    EXPECT_FALSE(renderer.setActiveCountry(5, 3, false));
    EXPECT_EQ(registry.currentCountry, 5);
    EXPECT_EQ(registry.currentState, 3);
    entryOf(5)->mapFile->registryFlags |= MapFlags::SearchReady;
    EXPECT_TRUE(renderer.setActiveCountry(5, 3, true));
    ASSERT_EQ(search.opened.size(), 1u);
    EXPECT_EQ(search.opened[0], entryOf(5));
    // The same country and state again: nothing to do.
    EXPECT_TRUE(renderer.setActiveCountry(5, 3, false));
    EXPECT_EQ(search.opened.size(), 1u);
    // A country without a map is stored all the same.
    EXPECT_FALSE(renderer.setActiveCountry(99, 65535, false));
    EXPECT_EQ(registry.currentCountry, 99);
}

TEST_F(CountrySelectionTest, ChooseState) {
    struct Case {
        bool withEntry;
        uint16_t state, expected;
    };
    for (const Case& c : {Case{false, 65534, 65535}, Case{false, 4, 4}, Case{true, 65534, 65535}, Case{true, 4, 4},
                          Case{true, 65535, 65535}, Case{false, 65535, 65535}}) {
        EXPECT_EQ(renderer.chooseState(c.withEntry ? entryOf(7) : nullptr, 7, c.state), c.expected)
            << c.withEntry << " " << c.state;
    }
}

TEST_F(CountrySelectionTest, UpdateActiveCountryFollowsTheViewCentre) {
    // Without a centre the first map is taken and the view moves onto it.
    renderer.updateActiveCountry();
    EXPECT_EQ(registry.currentCountry, registry.entry(0)->mapFile->getFirstCountry());
    const GridDescriptor& grid = registry.entry(0)->mapFile->detailGrid();
    EXPECT_GE(renderer.center().x, grid.minX);
    EXPECT_LE(renderer.center().x, grid.maxX);
    // A centre far from every map: the first map again, and the view moves.
    renderer.setCenter(0, 50000000);
    registry.currentCountry = kNoCountry;
    renderer.updateActiveCountry();
    EXPECT_EQ(registry.currentCountry, registry.entry(0)->mapFile->getFirstCountry());
    EXPECT_NE(renderer.center().y, 50000000);
}

TEST_F(CountrySelectionTest, RescanRefreshesTheMapsAndKeepsTheCountry) {
    ASSERT_EQ(renderer.maps().size(), 2u);
    renderer.setActiveCountry(5, 65535, false);
    FixtureMap m;
    m.fileName = "c.map";
    m.header.countries = {9};
    device.writeMap(m);
    registry.scanMaps();
    // The renderer draws the new set, in registry order.
    ASSERT_EQ(registry.count(), 3);
    ASSERT_EQ(renderer.maps().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(renderer.maps()[i], registry.entry(i)->mapFile.get());
    EXPECT_EQ(registry.currentCountry, 5);
    EXPECT_EQ(registry.currentState, 1);
}

}  // namespace
}  // namespace korvel::test
