// The installed-map row and the country row, over map files whose flag
// sections the map writer writes.
#include "datafile/PageCache.h"
#include "map/MapWriter.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/maps/MapFlag.h"
#include "screens/maps/MapListItems.h"
#include "screens/maps/UICountryRow.h"
#include "screens/maps/UIMapListRow.h"
#include "ui/rows/RowsFixture.h"

#include <map>

namespace korvel::test {
namespace {

// Loads the language table in the constructor, before a row can look up the name of a country. The
// checks are EXPECT because a fatal ASSERT can't be used in a constructor.
struct MapRowsTest : ContentRowsTest {
    MapRowsTest() {
        std::string bytes, error;
        // The keys are the country codes the tests put in the map headers, so code 49 shows as
        // "Germany".
        std::map<int, std::string> names = {{41, "Switzerland"}, {43, "Austria"},        {49, "Germany"}, {39, "Italy"},
                                            {33, "France"},      {423, "Liechtenstein"}, {420, "Czechia"}};
        EXPECT_TRUE(langc::writeLanguageTable(1, names, 1, bytes, error)) << error;
        EXPECT_TRUE(LanguageTable::global().loadTable(bytes, 1)) << LanguageTable::global().lastError();
    }

    // A map of the countries with a flag section at icon size 32 for those listed.
    MapFile& openMap(const std::vector<uint16_t>& countries, const std::vector<uint16_t>& flagged) {
        // Writes a real map file and opens it. The files are numbered by how many maps exist, so
        // several calls in one test don't overwrite each other. The reference stays valid when the
        // list grows, because the list holds pointers and the map itself never moves.
        mapwriter::MapWriter writer;
        writer.header().countries = countries;
        // The picture is 24 wide although its section is for size 32, so a row has to centre it or
        // leave room around it.
        for (uint16_t code : flagged) writer.addSection(flagSectionId(code, 32), squarePng(24, uint8_t(code)));
        const std::string path = dir.file("map" + std::to_string(maps.size()) + ".map");
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_TRUE(writer.build(image, &error)) << error;
        EXPECT_TRUE(mapwriter::writeFileBytes(path, image));
        maps.push_back(std::make_unique<MapFile>());
        EXPECT_TRUE(maps.back()->open(path)) << maps.back()->lastError();
        return *maps.back();
    }

    // The flags are set on the map, not on the item: a second item for the same map changes what
    // the first one sees. The item only points at the map, which the fixture owns.
    std::unique_ptr<MapListItem> item(MapFile& map, const char* package, uint32_t flags) {
        auto i = std::make_unique<MapListItem>();
        i->displayName = "Alps";
        i->versionText = "2.18";
        i->buildDateText = "2026/12/01 10:00";
        i->description = "Roads of the Alps";
        i->packageName = package;
        map.registryFlags = flags;
        i->map = &map;
        return i;
    }

    // Declared ahead of the maps, so the cache outlives the files that were opened while it
    // existed.
    ScopedPageCache pageCache;
    std::vector<std::unique_ptr<MapFile>> maps;
};

// Empty parts count, so "----tag" gives "tag", and three hyphens are too few for a tag. Further
// hyphens are taken out of the result: "a-b-c-d-e-f" leaves "e-f", shown as "ef".
TEST_F(MapRowsTest, ReleaseTagIsWhatFollowsTheFourthHyphen) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},      {"alps-osm-2026-12", ""}, {"alps-osm-2026-12-q4", "q4"}, {"a-b-c-d-e-f", "ef"},
        {"a----", ""}, {"----tag", "tag"},
    };
    for (const auto& [package, tag] : cases) EXPECT_EQ(releaseTag(package), tag) << package;
}

TEST_F(MapRowsTest, MapRowShowsAtMostFiveCountriesWithTheirFlags) {
    MapFile& map = openMap({41, 43, 49, 39, 33, 423, 420}, {41, 43, 39});
    auto entry = item(map, "alps-osm-2026", MapFlags::Chosen);
    auto row = bind<UIMapListRow>(*entry);
    // The package has only two hyphens and so no release tag, which leaves the title ending in its
    // separator.
    EXPECT_EQ(row->titlePane().text(), "Alps v2.18 - ");
    EXPECT_EQ(row->countryCount(), 5);
    // Counts the places for flags, not the pictures: of the first five countries only 41, 43 and
    // 39 have a flag section, yet all five lines count.
    EXPECT_EQ(row->flagCount(), 5);
    EXPECT_EQ(row->countryPane(2).text(), "Germany");
    EXPECT_TRUE(row->flag(0));
    EXPECT_FALSE(row->flag(2));  // no flag section at this icon size
    EXPECT_EQ(row->flagPosition(0).x, 4);
    // A line without a flag keeps its indent.
    EXPECT_EQ(row->countryPane(2).bounds().left, 4 + 32 + 2);
    // The title line is at least as high as the 32 icon, and the final 2 is the space below the
    // row. Each country line then adds its height, again at least 32, and 4: five lines with lower
    // text make 5 * 36 = 180.
    int expected = std::max(row->titlePane().contentHeight(), 32) + 4 + row->buildPane().contentHeight() + 2 +
                   row->descriptionPane().contentHeight() + 4 + 2;
    for (int i = 0; i < 5; ++i) expected += std::max(row->countryPane(i).contentHeight(), 32) + 4;
    EXPECT_EQ(row->rowHeight, expected);
    EXPECT_TRUE(row->showsCheck());
    EXPECT_TRUE(row->checkImage());
}

// Both countries do have flag sections, so the missing pictures come from the hidden flag alone.
// The lines still take the full icon height, 2 * 36 = 72 together.
TEST_F(MapRowsTest, HiddenMapGetsNoFlagsButKeepsItsLines) {
    MapFile& map = openMap({41, 43}, {41, 43});
    auto entry = item(map, "alps", MapFlags::Hidden);
    auto row = bind<UIMapListRow>(*entry);
    EXPECT_FALSE(row->flag(0));
    EXPECT_FALSE(row->flag(1));
    EXPECT_EQ(row->countryPane(1).text(), "Austria");
    const int header = std::max(row->titlePane().contentHeight(), 32) + 4;
    const int texts = row->buildPane().contentHeight() + 2 + row->descriptionPane().contentHeight() + 4;
    EXPECT_EQ(row->rowHeight, header + texts + 2 * (32 + 4) + 2);
}

TEST_F(MapRowsTest, MapWithoutCountriesShowsOnlyItsTextLines) {
    MapFile& map = openMap({}, {});
    auto entry = item(map, "base", 0);
    auto row = bind<UIMapListRow>(*entry);
    EXPECT_EQ(row->countryCount(), 0);
    EXPECT_FALSE(row->countryPane(0).isVisible());
    EXPECT_FALSE(row->showsCheck());
}

// Being chosen is needed in every case; a group member must also match the release of its group.
// The last case matches but is not chosen, so it gets no mark.
TEST_F(MapRowsTest, CheckMarkShowsOnlyForAChosenUsableMap) {
    const std::pair<uint32_t, bool> cases[] = {
        {0, false},
        {MapFlags::Chosen, true},
        {MapFlags::Chosen | MapFlags::GroupMember, false},
        {MapFlags::Chosen | MapFlags::GroupMember | MapFlags::GroupReleaseMatch, true},
        {MapFlags::GroupMember | MapFlags::GroupReleaseMatch, false},
    };
    MapFile& map = openMap({41}, {});
    for (const auto& [flags, shown] : cases) {
        auto entry = item(map, "alps", flags);
        // Made without binding or layout: the check mark follows from the map's flags alone.
        UIMapListRow row(entry.get());
        EXPECT_EQ(row.showsCheck(), shown) << std::hex << flags;
    }
}

TEST_F(MapRowsTest, MirroredMapRowPutsFlagsAndCheckAtTheOtherEnd) {
    MapFile& map = openMap({41}, {41});
    auto entry = item(map, "alps", MapFlags::Chosen);
    // Set before the row is bound, because the positions are worked out then. The title starts at
    // 40, behind the check mark's column of 32 with 4 on either side.
    host.rtl = true;
    auto row = bind<UIMapListRow>(*entry);
    EXPECT_EQ(row->titlePane().bounds().left, 4 + 32 + 4);
    EXPECT_EQ(row->checkPosition().x, 4);
    EXPECT_EQ(row->flagPosition(0).x, row->countryPane(0).bounds().right + 2);
}

TEST_F(MapRowsTest, CountryRowShowsTheFlagOfItsMap) {
    MapFile& map = openMap({41, 43}, {43});
    CountryItem austria;
    austria.name = "Austria";
    austria.countryCode = 43;
    austria.map = &map;
    auto row = bind<UICountryRow>(austria);
    EXPECT_STREQ(row->getClassName(), "UICountryRow");
    ASSERT_TRUE(row->flag());
    EXPECT_EQ(row->flag().width(), 24);
    // Centred in an icon-wide column: 5 + 32 / 2 - 24 / 2.
    EXPECT_EQ(row->flagPosition().x, 9);
    // Centred on the height as well: 40 / 2 - 12 puts the 24 high flag at 8.
    EXPECT_EQ(row->flagPosition().y, (39 + 1) / 2 - 12);
    EXPECT_EQ(*row->nameLabel().text(), "Austria");
    EXPECT_EQ(row->nameLabel().bounds().left, 32 + 10);

    // Neither a name nor a flag section for its code: the row must come out empty rather than fail
    // or borrow the other country's flag.
    CountryItem unnamed;
    unnamed.countryCode = 41;  // no flag section
    unnamed.map = &map;
    auto bare = bind<UICountryRow>(unnamed);
    EXPECT_FALSE(bare->flag());
    EXPECT_EQ(*bare->nameLabel().text(), "");
    // The same point gives 0 while the row is not selected and 1 once it is.
    EXPECT_EQ(bare->hitTest(kPointerRelease, at(10, 10)), 0);
    bare->setFlag(kFlagSelected, true);
    EXPECT_EQ(bare->hitTest(kPointerRelease, at(10, 10)), 1);

    host.rtl = true;
    // The row was laid out before the direction changed, so it needs its bounds set again to move
    // the flag to the other end.
    row->setBounds(0, 0, kWidth - 1, kStandard - 1);
    EXPECT_EQ(row->flagPosition().x, kWidth - 1 - 32 - 5);
}

}  // namespace
}  // namespace korvel::test
