/*
 * Writes small map files into a temporary installed folder, scans them with a MapRegistry and
 * checks which maps are kept, which one serves a country and what listeners are told. The fixture
 * owns the page cache, the folder, the environment and the registry; a test writes its files
 * first, calls scanMaps() and then reads entries by index. Maps with equal identity compete by
 * release, maps of different identity compete for countries, and a base map is held outside the
 * indexed list. Damaged and incompatible maps stay listed but serve no country.
 */
#include <gtest/gtest.h>

#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/RoadGraphSection.h"
#include "support/DeviceFixture.h"

#include <filesystem>
#include <fstream>

namespace korvel {
namespace {

using test::FixtureMap;

// The default package is shared by the maps built here, so two maps with the same first country
// and ISO code count as duplicates. Tests that need both to survive the scan pass different
// packages. The order of the countries matters too, because the first one is part of the identity.
FixtureMap map(std::string fileName, std::vector<uint16_t> countries, std::string package = "KV-TEST-01") {
    FixtureMap m;
    m.fileName = std::move(fileName);
    m.header.countries = std::move(countries);
    m.header.packageCode = std::move(package);
    return m;
}

class MapRegistryTest : public ::testing::Test {
protected:
    // The registry member is already constructed when this body runs, so the folders set here have
    // to be looked up at scan time. The root is set first because searchFolder(0) is created on
    // disk right after it.
    MapRegistryTest() {
        environment.setRootFolder(device.installedFolder());
        std::filesystem::create_directories(environment.searchFolder(0));
    }

    // Adds the folder "name" of the installed data as the second search folder.
    void useSecondFolder(const std::string& name) {
        environment.setSearchFolder(1, device.installedFolder() + "/" + name);
    }

    // The entry is dereferenced unchecked, so callers assert the result of scanMaps() before they
    // ask for an index.
    std::string fileName(int i) const { return registry.entry(i)->mapFile->getFileName(); }
    // An empty string stands for "no map serves this country", which lets a test compare both
    // outcomes without a null check.
    std::string chosenMapOf(uint16_t country) const {
        MapEntry* e = registry.findMapByCountry(country);
        return e != nullptr ? e->mapFile->getFileName() : "";
    }
    bool chosen(int i) const { return registry.entry(i)->hasFlags(MapFlags::Chosen); }

    // Members are destroyed in reverse order, so the registry and its open maps go before the
    // environment, the folder and the page cache they work with. Keep the registry last.
    ScopedPageCache pageCache;
    test::DeviceFixture device;
    AppEnvironment environment;
    MapRegistry registry{environment};
};

TEST_F(MapRegistryTest, EmptyFoldersGiveAnEmptyRegistry) {
    EXPECT_EQ(registry.scanMaps(), 0);
    EXPECT_EQ(registry.findMapByCountry(1), nullptr);
    EXPECT_EQ(registry.baseMap(), nullptr);
}

TEST_F(MapRegistryTest, OpensMapsWithTheirReadersAndSettings) {
    FixtureMap m = map("a.map", {7});
    m.settingsXml =
        "<settings><maxSnapDistance>3</maxSnapDistance><minNet2Class>4</minNet2Class>"
        "<areaExpansion>false</areaExpansion><wordDelimiters><![CDATA[ -/]]></wordDelimiters></settings>";
    device.writeMap(m);
    ASSERT_EQ(registry.scanMaps(), 1);
    MapEntry& entry = *registry.entry(0);
    ASSERT_NE(entry.routeGraph, nullptr);
    EXPECT_EQ(entry.routeGraph->nodeCount(), 2u);
    EXPECT_NE(entry.roadAttributes, nullptr);
    // The setting 3 arrives as 3000, a factor of 1000. The next test sees 2000 when a map has no
    // settings, so this value cannot be the default.
    EXPECT_EQ(entry.maxSnapDistance, 3000u);
    EXPECT_EQ(entry.minNet2Class, 4);
    EXPECT_FALSE(entry.areaExpansion);
    // The settings text does not mention this switch, so it keeps its default of true.
    EXPECT_TRUE(entry.policeNumbers);
    // The CDATA text begins with a space, which is itself a delimiter. Trimming the text would
    // lose it.
    EXPECT_EQ(entry.wordDelimiters, " -/");
    EXPECT_TRUE(entry.hasFlags(MapFlags::Compatible | MapFlags::Chosen));
    EXPECT_FALSE(entry.hasFlags(MapFlags::GroupMember));
    EXPECT_EQ(registry.countAvailableMaps(), 1);
    EXPECT_EQ(chosenMapOf(7), "a.map");
}

TEST_F(MapRegistryTest, DefaultsWithoutSettings) {
    device.writeMap(map("a.map", {7}));
    ASSERT_EQ(registry.scanMaps(), 1);
    EXPECT_EQ(registry.entry(0)->maxSnapDistance, 2000u);
    EXPECT_TRUE(registry.entry(0)->areaExpansion);
}

TEST_F(MapRegistryTest, NewerReleaseOfAMapTakesThePlaceOfTheFirstFound) {
    useSecondFolder("more");
    device.writeMap(map("a.map", {5}));
    FixtureMap old = map("b.map", {1});
    old.header.isoCode = "ABC";
    device.writeMap(old);
    // The copy keeps package, country and ISO letters, so the two maps still have one identity and
    // the release alone decides. The old map carries the fixture's release 2026.01 and loses to
    // 2026.02.
    FixtureMap newer = old;
    newer.folder = "more";
    newer.fileName = "c.map";
    newer.header.isoCode = "abc";  // the ISO code is compared without case
    newer.header.releaseText = "2026.02";
    device.writeMap(newer);
    ASSERT_EQ(registry.scanMaps(), 2);
    EXPECT_EQ(fileName(0), "a.map");
    EXPECT_EQ(fileName(1), "c.map");
    // The newer map moves into the slot of the one it replaces, so its stored index has to agree
    // with its position in the list.
    EXPECT_EQ(registry.entry(1)->registryIndex, 1);
    EXPECT_EQ(chosenMapOf(1), "c.map");
}

TEST_F(MapRegistryTest, DuplicateWithEqualOrOlderReleaseIsDropped) {
    useSecondFolder("more");
    FixtureMap first = map("b.map", {1});
    first.header.releaseText = "2026.05";
    device.writeMap(first);
    // Both copies keep the identity of b.map. c.map ties at 2026.05 and d.map is behind at
    // 2026.04, and neither displaces the map found first.
    FixtureMap same = first;
    same.folder = "more";
    same.fileName = "c.map";
    device.writeMap(same);
    FixtureMap older = same;
    older.fileName = "d.map";
    older.header.releaseText = "2026.04";
    device.writeMap(older);
    ASSERT_EQ(registry.scanMaps(), 1);
    EXPECT_EQ(fileName(0), "b.map");
}

TEST_F(MapRegistryTest, OnlyEqualIdentitiesAreDuplicates) {
    // Prefixes of the ISO code, another package or another first country
    // make another map.
    FixtureMap a = map("a.map", {1});
    a.header.isoCode = "TS";
    device.writeMap(a);
    FixtureMap b = map("b.map", {1});
    b.header.isoCode = "TST";
    device.writeMap(b);
    device.writeMap(map("c.map", {1}, "KV-TEST-02"));
    device.writeMap(map("d.map", {2, 1}));
    // Country 1 is covered by all four files, yet none is dropped: sharing a country does not make
    // maps duplicates. d.map differs from the others by listing country 2 first.
    EXPECT_EQ(registry.scanMaps(), 4);
}

TEST_F(MapRegistryTest, MapsSharingACountryServeItInRegistryOrder) {
    device.writeMap(map("a.map", {1}, "KV-A"));
    device.writeMap(map("b.map", {1}, "KV-B"));
    ASSERT_EQ(registry.scanMaps(), 2);
    EXPECT_TRUE(chosen(0));
    EXPECT_FALSE(chosen(1));
    EXPECT_EQ(chosenMapOf(1), "a.map");
    std::vector<CountryMapRecord> countries;
    registry.collectCountries(countries);
    // Two maps cover country 1, but the list has one record per country, not one per map.
    ASSERT_EQ(countries.size(), 1u);
    EXPECT_EQ(countries[0].country, 1u);
    EXPECT_EQ(countries[0].releaseText, "2026.01");
}

// The Chosen flag belongs to a whole map, not to one of its countries. a.map already serves
// country 1, so b.map with countries 1 and 2 is passed over, and country 2 goes to c.map although
// b.map comes earlier in the registry.
TEST_F(MapRegistryTest, MapCoveringTwoCountriesBetweenTwoSingleCountryMaps) {
    device.writeMap(map("a.map", {1}, "KV-A"));
    device.writeMap(map("b.map", {1, 2}, "KV-B"));
    device.writeMap(map("c.map", {2}, "KV-C"));
    ASSERT_EQ(registry.scanMaps(), 3);
    EXPECT_TRUE(chosen(0));
    EXPECT_FALSE(chosen(1));
    EXPECT_TRUE(chosen(2));
    EXPECT_EQ(chosenMapOf(1), "a.map");
    EXPECT_EQ(chosenMapOf(2), "c.map");
}

TEST_F(MapRegistryTest, OlderFormatIsListedButNeverServed) {
    FixtureMap old = map("a.map", {3});
    // The lower minor version costs the map its Compatible flag, but its route graph is still
    // opened. Lookup, country list and explicit choice each have to refuse it, so the test asks
    // all three.
    old.header.versionMinor = 17;
    device.writeMap(old);
    ASSERT_EQ(registry.scanMaps(), 1);
    EXPECT_FALSE(registry.entry(0)->hasFlags(MapFlags::Compatible));
    EXPECT_NE(registry.entry(0)->routeGraph, nullptr);
    EXPECT_EQ(registry.findMapByCountry(3), nullptr);
    std::vector<CountryMapRecord> countries;
    registry.collectCountries(countries);
    EXPECT_TRUE(countries.empty());
    EXPECT_FALSE(registry.chooseMap(nullptr, registry.entry(0)->mapFile.get()));
}

TEST_F(MapRegistryTest, RoutingGraphRequiredOnlyForItsPackage) {
    FixtureMap needsGraph = map("a.map", {1}, "ZQ-EUR-PRT-0001");
    needsGraph.routingGraph = false;
    device.writeMap(needsGraph);
    FixtureMap withGraph = map("b.map", {2}, "ZQ-EUR-PRT-0002");
    device.writeMap(withGraph);
    FixtureMap other = map("c.map", {3}, "KV-NOGRAPH");
    other.routingGraph = false;
    device.writeMap(other);
    ASSERT_EQ(registry.scanMaps(), 2);
    EXPECT_EQ(fileName(0), "b.map");
    EXPECT_EQ(fileName(1), "c.map");
    EXPECT_EQ(registry.entry(1)->routeGraph, nullptr);
    EXPECT_EQ(registry.findMapByCountry(1), nullptr);
}

TEST_F(MapRegistryTest, ACutShortMapIsListedAsHiddenForeignFilesAreSkipped) {
    device.writeMap(map("a.map", {1}));
    device.writeMap(map("b.map", {2}));
    device.writeMap(map("base.map", {0}));
    // Copies cut short by a few bytes, an empty file and a text file with the
    // map suffix.
    for (const char* name : {"b.map", "base.map"}) {
        const std::string path = device.installedFolder() + "/maps/" + name;
        // Three bytes off the end leave the header readable, which is why the package code and the
        // countries can still be checked below.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    }
    std::ofstream(device.installedFolder() + "/maps/empty.map").flush();
    std::ofstream(device.installedFolder() + "/maps/text.map") << "not a map";
    // The three entries are the intact a.map and the two shortened maps. The shortened base map
    // lands in the ordinary list instead of becoming baseMap().
    ASSERT_EQ(registry.scanMaps(), 3);
    EXPECT_EQ(registry.countAvailableMaps(), 1);
    EXPECT_EQ(registry.baseMap(), nullptr) << "a damaged base map is only listed";
    int hidden = 0;
    for (int i = 0; i < registry.count(); ++i) {
        const MapEntry& e = *registry.entry(i);
        if (fileName(i) == "a.map") {
            EXPECT_TRUE(e.mapFile->isOpen());
            continue;
        }
        ++hidden;
        EXPECT_TRUE(e.hasFlags(MapFlags::Hidden)) << fileName(i);
        EXPECT_FALSE(e.takesPart());
        // Listed with the header's names, but its file is never read again.
        EXPECT_FALSE(e.mapFile->isOpen());
        EXPECT_EQ(e.routeGraph, nullptr);
        EXPECT_EQ(e.mapFile->packageCode(), "KV-TEST-01");
        EXPECT_FALSE(e.mapFile->countries().empty());
    }
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(chosenMapOf(1), "a.map");
    EXPECT_EQ(chosenMapOf(2), "");
    std::vector<CountryMapRecord> countries;
    registry.collectCountries(countries);
    ASSERT_EQ(countries.size(), 1u);
    EXPECT_EQ(countries[0].country, 1u);
}

// Listener that keeps the pointers it is given, including null when the base map goes away. The
// function is static because the registry takes a plain function with a context pointer, and that
// pointer leads back to the log.
struct BaseMapLog {
    std::vector<MapEntry*> calls;
    static void record(void* context, MapEntry* base) { static_cast<BaseMapLog*>(context)->calls.push_back(base); }
};

TEST_F(MapRegistryTest, BaseMapIsKeptApartAndListenersFollowIt) {
    BaseMapLog log;
    registry.addBaseMapListener(&log, &BaseMapLog::record);
    registry.addBaseMapListener(&log, &BaseMapLog::record);  // one record per context
    device.writeMap(map("a.map", {1}));
    device.writeMap(map("base1.map", {0, 1}, "KV-BASE1"));
    device.writeMap(map("base2.map", {0}, "KV-BASE2"));
    ASSERT_EQ(registry.scanMaps(), 1);
    // Both base maps are announced in turn and the later one stays. With the listener registered
    // twice for the same context there would be four calls if both registrations counted.
    ASSERT_EQ(log.calls.size(), 2u);
    // This pointer is compared with null and not followed, since the entry behind it has been
    // replaced by base2.map.
    EXPECT_NE(log.calls[0], nullptr);
    ASSERT_NE(registry.baseMap(), nullptr);
    EXPECT_EQ(registry.baseMap()->mapFile->getFileName(), "base2.map");
    EXPECT_EQ(log.calls[1], registry.baseMap());
    EXPECT_TRUE(registry.baseMap()->hasFlags(MapFlags::Chosen));
    EXPECT_EQ(registry.findMapByCountry(0), nullptr);
    registry.closeAll();
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[2], nullptr);
    EXPECT_EQ(registry.count(), 0);
    EXPECT_EQ(registry.baseMap(), nullptr);
    // A rescan after closing finds the maps again.
    EXPECT_EQ(registry.scanMaps(), 1);
    // Closing added one call with null, making three, and the rescan announces both base maps
    // again, making five.
    EXPECT_EQ(log.calls.size(), 5u);
}

// The log is declared before the inner block, so it outlives the registry and can be read after
// the destructor. Unlike closeAll(), which reports null, destruction leaves the count at one.
TEST(MapRegistryLifetimeTest, DestructorDoesNotCallBaseMapListeners) {
    ScopedPageCache pageCache;
    test::DeviceFixture device;
    AppEnvironment environment;
    environment.setRootFolder(device.installedFolder());
    device.writeMap(map("base.map", {0}, "KV-BASE"));
    BaseMapLog log;
    {
        MapRegistry registry(environment);
        registry.addBaseMapListener(&log, &BaseMapLog::record);
        registry.scanMaps();
        ASSERT_EQ(log.calls.size(), 1u);
    }
    EXPECT_EQ(log.calls.size(), 1u);
}

struct ReloadCounter : MapSetListener {
    void onMapsReloaded() override { ++calls; }
    int calls = 0;
};

TEST_F(MapRegistryTest, ListenersHearEveryScanOnce) {
    ReloadCounter counter;
    registry.addListener(&counter);
    registry.addListener(&counter);
    registry.scanMaps();
    registry.closeAll();
    registry.scanMaps();
    // Two scans give two calls. Counting the second registration would give four, and a call from
    // closeAll() would give three.
    EXPECT_EQ(counter.calls, 2);
}

// Records the entries whose sections it is asked to open, so a test can see which map a search was
// attached to.
struct AttachLog : MapSearchAttachment {
    void openMapSections(MapEntry& entry) override { entries.push_back(&entry); }
    std::vector<MapEntry*> entries;
};

TEST_F(MapRegistryTest, ChooseMapMovesACountryToAnotherMap) {
    device.writeMap(map("a.map", {1}, "KV-A"));
    device.writeMap(map("b.map", {1, 2}, "KV-B"));
    device.writeMap(map("c.map", {2}, "KV-C"));
    ASSERT_EQ(registry.scanMaps(), 3);
    // With country 2 current, choosing b.map changes the map that serves it. The attachment gets
    // that entry once, although b.map takes over two countries.
    registry.currentCountry = 2;
    AttachLog search;
    ASSERT_TRUE(registry.chooseMap(&search, registry.entry(1)->mapFile.get()));
    EXPECT_FALSE(chosen(0));
    EXPECT_TRUE(chosen(1));
    EXPECT_FALSE(chosen(2));
    EXPECT_EQ(chosenMapOf(1), "b.map");
    EXPECT_EQ(chosenMapOf(2), "b.map");
    ASSERT_EQ(search.entries.size(), 1u);
    EXPECT_EQ(search.entries[0], registry.entry(1));
    // Back to the single-country map: the map of the other country returns.
    ASSERT_TRUE(registry.chooseMap(nullptr, registry.entry(0)->mapFile.get()));
    EXPECT_TRUE(chosen(0));
    EXPECT_FALSE(chosen(1));
    EXPECT_TRUE(chosen(2));
    EXPECT_FALSE(registry.chooseMap(nullptr, nullptr));
}

// The main map is named z.map or a.map so that its name sorts after or before the members. Release
// matching has to give the same flags either way, so it cannot depend on the main map being found
// first.
TEST_F(MapRegistryTest, GroupMembersMustCarryTheMainRelease) {
    for (bool memberFirst : {true, false}) {
        SCOPED_TRACE(memberFirst);
        // Each pass uses its own folder, otherwise the main map of the first pass would still be
        // there in the second.
        test::DeviceFixture device2;
        AppEnvironment env;
        env.setRootFolder(device2.installedFolder());
        FixtureMap main = map(memberFirst ? "z.map" : "a.map", {226}, "KV-MAIN");
        main.header.releaseText = "2026.03";
        device2.writeMap(main);
        FixtureMap member = map("m.map", {247}, "KV-MEMBER");
        member.header.releaseText = "2026.01";
        device2.writeMap(member);
        FixtureMap matching = map("n.map", {248}, "KV-MEMBER2");
        matching.header.releaseText = "2026.03";
        device2.writeMap(matching);
        FixtureMap second = map("o.map", {249}, "KV-MEMBER3");
        device2.writeMap(second);
        MapRegistry groups(env);
        ASSERT_EQ(groups.scanMaps(), 4);
        for (int i = 0; i < groups.count(); ++i) {
            const MapEntry& e = *groups.entry(i);
            EXPECT_TRUE(e.hasFlags(MapFlags::GroupMember));
            const bool match = e.mapFile->releaseText() == "2026.03";
            EXPECT_EQ(e.hasFlags(MapFlags::GroupReleaseMatch), match) << e.mapFile->getFileName();
        }
        // Two members differ from the main release: m.map, and o.map with the fixture's 2026.01.
        // The group is still reported once, under the main map's country 226.
        EXPECT_EQ(groups.mismatchedGroups(), std::vector<uint16_t>{226});
    }
}

}  // namespace
}  // namespace korvel
