// The installed-maps list over real cards: two releases of the Liechtenstein
// map, choosing between them, the per-country choice in the settings, the
// choices re-applied at start-up, the context menu and the integrity check.
#include "core/Publications.h"
#include "core/config/AppEnvironment.h"
#include "core/threading/WindowTimer.h"
#include "datafile/PageCache.h"
#include "fakes/FakeMapListHost.h"
#include "map/MapRelease.h"
#include "map/MapWriter.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "screens/maps/MapActivation.h"
#include "screens/maps/MapListDialog.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/TestMessageLoop.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"

#include <filesystem>
#include <thread>

namespace korvel {
namespace {

namespace fs = std::filesystem;

const std::string kDemoMap = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/maps/LIE_OSM.map";
// Laid out like the release text in a map header: date, blank, time. The list shows it as
// 2014/01/15 08:30, and the product code takes its year and month, 2014.01.
constexpr const char* kLaterRelease = "20140115 08:30:00";

// Stubs the registry, the map screen's view and drawing thread, the
// information screen and the demo.
class ListHost : public test::FakeMapListHost {
public:
    // Keeps a reference, so a host lives no longer than its registry: a test that makes a new
    // registry makes a new host right after it.
    explicit ListHost(MapRegistry& registry) : registry_(registry) {}
    MapRegistry* registry() override { return &registry_; }
    bool mapScreenExists() override { return screenExists; }
    void setActiveCountry(uint16_t country) override { countries.push_back(country); }
    void setMapView(int32_t x, int32_t y, float scale) override { views.push_back({x, y, scale}); }
    void requestMapRedraw() override { ++redraws; }
    void rebuildMapAdjacency() override { ++adjacencyBuilds; }
    void returnToMap() override { ++returnsToMap; }
    // A running balance: it is back at 0 once every suspend has been followed by a resume.
    void suspendUpdates(bool suspend) override { suspended += suspend ? 1 : -1; }
    // Returns only after the job has ended, so a test can read the result straight after the menu
    // command. The join is also what lets the thread use the abort flag and the job by reference,
    // since both live in this call.
    bool runJob(std::function<void(const std::atomic<bool>&)> job) override {
        // The job runs on its own thread, as on the drawing thread.
        std::atomic<bool> abort{runJobCancelled};
        std::thread worker([&] { job(abort); });
        worker.join();
        return true;
    }
    // Remembers the map by address, so a test can tell which row's map was asked for, and returns
    // a probe dialog in place of the real information screen.
    UIDialog* createMapInfo(MapFile& map) override {
        infoFor = &map;
        return new test::ProbeDialog("MapInfoDialog");
    }
    void startDemo() override { ++demos; }

    struct View {
        int32_t x, y;
        float scale;
    };
    bool screenExists = true;
    bool runJobCancelled = false;
    std::vector<uint16_t> countries;
    std::vector<View> views;
    int redraws = 0, adjacencyBuilds = 0, returnsToMap = 0, suspended = 0, demos = 0;
    MapFile* infoFor = nullptr;

private:
    MapRegistry& registry_;
};

// Puts a settings database in the test's temporary folder and a probe dialog at the bottom of the
// screen. There is no registry and no host until makeCard, or the test itself, has set up a card,
// so the list can't be opened before that.
struct MapListTest : test::UiTest {
    void SetUp() override {
        test::UiTest::SetUp();
        bool created = false;
        ASSERT_EQ(db.open(dir.file("appdata"), created), 0);
        ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
        settings = std::make_unique<SettingsStore>(&db);
        // The published pointer does not own the store, which is why TearDown clears it before the
        // store is freed.
        published().settings = settings.get();
        screen.show(new test::ProbeDialog("MapDialog"));
    }
    void TearDown() override {
        // The dialogs go first, while the host and the settings they may still use exist. The
        // published pointer is cleared next, and only then is the store behind it destroyed.
        screen.destroyAll();
        published().settings = nullptr;
        settings.reset();
        test::UiTest::TearDown();
    }
    // A card with the demo map and, when asked, a later release of it.
    void makeCard(bool twoReleases) {
        const fs::path maps = fs::path(dir.path()) / "card" / "maps";
        fs::create_directories(maps);
        fs::copy_file(kDemoMap, maps / "LIE_OSM.map", fs::copy_options::overwrite_existing);
        std::string error;
        if (twoReleases) {
            ASSERT_TRUE(
                mapwriter::writeMapRelease(kDemoMap, (maps / "LIE_OSM_2014.map").string(), kLaterRelease, error))
                << error;
        }
        // The order counts: the root folder must be set before the registry scans, and the host
        // needs the finished registry. The root is the folder above "maps", not "maps" itself.
        environment.setRootFolder((fs::path(dir.path()) / "card").string());
        registry = std::make_unique<MapRegistry>(environment);
        registry->scanMaps();
        host = std::make_unique<ListHost>(*registry);
    }
    MapFile& map(int i) { return *registry->entry(i)->mapFile; }
    // Finds a map by its release text, so that no test depends on the order in which the scan
    // lists the files; -1 when no map has it.
    int indexOfRelease(const char* release) {
        for (int i = 0; i < registry->count(); ++i)
            if (map(i).releaseText() == release) return i;
        return -1;
    }
    // What the settings table holds once the pending changes are written.
    std::string stored(const char* key) {
        // Changes wait in the store until they are flushed; without this the query would see the
        // table as it was before them. A key without a row reads as an empty string here, just
        // like an empty value.
        settings->flushSettings();
        std::string value;
        db.queryString(value, "SELECT value FROM settings WHERE key='%q';", key);
        return value;
    }
    MapListDialog* openList() {
        auto* list = new MapListDialog(*host, screen);
        screen.show(list);
        screen.flush();
        return list;
    }

    // Members are destroyed from the last to the first, so the screen goes before the host, the
    // host before the registry and the settings before the database they write to.
    DBManager db;
    std::unique_ptr<SettingsStore> settings;
    ScopedPageCache pageCache;
    AppEnvironment environment;
    std::unique_ptr<MapRegistry> registry;
    std::unique_ptr<ListHost> host;
    test::TestScreen screen{800, 480};
};

// The date parts keep their width when the text is too short, while hour and minutes leave
// nothing. For "2013" the last slash is followed by two blanks for the day, the separating blank
// and a bare colon. Seconds are dropped.
TEST(MapListRecord, DisplayDateAndName) {
    const std::pair<const char*, const char*> dates[] = {
        {"20130803 19:00:02", "2013/08/03 19:00"},
        {"2013", "2013/  /   :"},
        {"", "    /  /   :"},
        {"201308", "2013/08/   :"},
    };
    for (auto [text, shown] : dates) EXPECT_EQ(displayDate(text), shown) << text;
    // Both kinds of slash end the folder part, and the name stops at its first dot: "AUT.v2.map"
    // gives "AUT", not "AUT.v2".
    EXPECT_EQ(mapFileName("/card/maps/LIE_OSM.map"), "LIE_OSM");
    EXPECT_EQ(mapFileName("C:\\maps\\AUT.v2.map"), "AUT");
    // A mismatch needs a group member without the match flag; the match flag's absence or presence
    // means nothing for a map outside a group.
    EXPECT_TRUE(releaseMismatch(MapFlags::GroupMember));
    EXPECT_FALSE(releaseMismatch(MapFlags::GroupMember | MapFlags::GroupReleaseMatch));
    EXPECT_FALSE(releaseMismatch(MapFlags::GroupReleaseMatch));
}

TEST(MapRelease, TheLaterReleaseKeepsEverySectionAndGetsItsOwnProduct) {
    test::TempDir dir;
    ScopedPageCache pageCache;
    std::string error;
    const std::string out = dir.file("later.map");
    ASSERT_TRUE(mapwriter::writeMapRelease(kDemoMap, out, kLaterRelease, error)) << error;
    MapFile original, later;
    ASSERT_TRUE(original.open(kDemoMap));
    ASSERT_TRUE(later.open(out)) << later.lastError();
    EXPECT_EQ(later.releaseText(), kLaterRelease);
    // The month comes from the new release text: 20140115 turns 2013.08 into 2014.01.
    EXPECT_EQ(later.packageCode(), "ZQ-EUR-LIE-OSM-2014.01");
    EXPECT_EQ(later.isoCode(), original.isoCode());
    ASSERT_EQ(later.listSections().size(), original.listSections().size());
    // An unchanged offset of the last section shows that the new release text and product have not
    // moved it.
    EXPECT_EQ(later.listSections().back().offset, original.listSections().back().offset);
    std::atomic<bool> cancel{false};
    ChecksumProgress progress;
    // The changed release has to pass the check against its own checksum, not merely open.
    EXPECT_TRUE(later.verifyChecksum(progress, cancel));
    EXPECT_FALSE(mapwriter::writeMapRelease(dir.file("missing.map"), out, kLaterRelease, error));
}

TEST_F(MapListTest, ChoosingTheOtherReleaseMovesTheChoiceAndRemembersIt) {
    makeCard(true);
    ASSERT_EQ(registry->count(), 2);
    const int later = indexOfRelease(kLaterRelease);
    // Works only because there are exactly two maps, at 0 and 1. Were the release not found, the
    // next line would end the test before this value is used.
    const int older = 1 - later;
    ASSERT_GE(later, 0);
    // Exactly one of the two serves the country.
    ASSERT_NE(map(0).registryFlags & MapFlags::Chosen, map(1).registryFlags & MapFlags::Chosen);
    // Takes whichever map the scan did not choose, so the test moves the choice whichever release
    // won at first.
    const int other = (map(later).registryFlags & MapFlags::Chosen) ? older : later;

    MapListDialog* list = openList();
    ASSERT_EQ(list->rows().size(), 2u);
    EXPECT_EQ(list->rows()[size_t(later)]->buildDateText, "2014/01/15 08:30");
    // The menu is made for the selected row, so the row has to be selected before the entries are
    // read.
    list->scrollToItem(other);
    const std::vector<PopupMenuEntry> entries = list->menuEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.back().caption, "select_map");

    list->onMenuItem(MapListDialog::kSelectMap, 0);
    EXPECT_TRUE(map(other).registryFlags & MapFlags::Chosen);
    EXPECT_FALSE(map(1 - other).registryFlags & MapFlags::Chosen);
    // The choice is kept under the country code, and its value is the product code rather than the
    // file name.
    EXPECT_EQ(stored("123"), map(other).packageCode());
    EXPECT_EQ(stored("MapISOCode"), "LIE");
    ASSERT_EQ(host->views.size(), 1u);
    EXPECT_EQ(host->views[0].x, mapCentre(map(other)).x);
    EXPECT_EQ(stored("WorldX"), std::to_string(mapCentre(map(other)).x));
    EXPECT_EQ(stored("ScaleFactor"), "16");
    EXPECT_EQ(host->countries.front(), 123);
    EXPECT_EQ(host->adjacencyBuilds, 1);
    EXPECT_EQ(host->suspended, 0) << "updates resumed";
    EXPECT_EQ(host->returnsToMap, 0) << "choosing keeps the list";
    EXPECT_EQ(screen.top(), list);
    EXPECT_EQ(list->listPane.container().selectedItem(), other) << "the selection stays";
    EXPECT_EQ(list->menuEntries().size(), 3u) << "the chosen map is not offered again";
    const std::vector<NamedField> fields = list->namedFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_NE(fields[size_t(other)].text.find(" chosen"), std::string::npos);

    // The next start applies the remembered choice.
    const std::string product = map(other).packageCode();
    registry->scanMaps();
    selectActiveMap(*host);
    // Compared by product and not by index, so the result does not rest on the second scan listing
    // the files in the same order.
    for (int i = 0; i < registry->count(); ++i) {
        EXPECT_EQ((map(i).registryFlags & MapFlags::Chosen) != 0, map(i).packageCode() == product) << i;
    }
}

TEST_F(MapListTest, TheOnlyMapOfACountryLosesItsChoice) {
    makeCard(false);
    ASSERT_EQ(registry->count(), 1);
    // A value that matches no map: showing the map that is already chosen must leave it alone,
    // while activating the map must remove it.
    settings->setSetting("123", "stale");
    MapListDialog* list = openList();
    list->scrollToItem(0);
    list->handleCommand(ENKey_Soft2);  // the chosen map: shown, nothing chosen
    EXPECT_EQ(host->returnsToMap, 1);
    EXPECT_EQ(stored("123"), "stale");
    activateMap(*host, map(0), false);
    EXPECT_EQ(stored("123"), "") << "nothing to choose between";
    // The helper above reads an empty string for a missing row and for an empty value alike; this
    // tells that the key itself is gone.
    EXPECT_FALSE(settings->find("123").has_value());
}

TEST_F(MapListTest, AMapWithoutCountryKeyChangesNoChoice) {
    // Maps whose first code is 0 (a base map) or 10000 and more have no key.
    for (uint16_t code : {uint16_t(10000), uint16_t(12345)}) {
        mapwriter::MapWriter writer;
        writer.header().countries = {code};
        writer.header().packageCode = "ZQ-EUR-XXX-OSM-2014.01";
        writer.header().isoCode = "XXX";
        // Each code gets its own folder. In a shared one the second scan would find both maps and
        // the count of 1 would fail.
        const fs::path maps = fs::path(dir.path()) / ("nokey" + std::to_string(code)) / "maps";
        fs::create_directories(maps);
        std::string error;
        ASSERT_TRUE(writer.finish((maps / "X.map").string(), &error)) << error;
        environment.setRootFolder((maps.parent_path()).string());
        registry = std::make_unique<MapRegistry>(environment);
        ASSERT_EQ(registry->scanMaps(), 1);
        host = std::make_unique<ListHost>(*registry);
        EXPECT_EQ(map(0).countryCodeText(), "");
        activateMap(*host, map(0), false);
        // The header does carry an ISO code, so the empty setting shows that without a country key
        // even this one is not written.
        EXPECT_EQ(stored("MapISOCode"), "") << code;
        EXPECT_EQ(stored(std::to_string(code).c_str()), "") << code;
    }
}

TEST_F(MapListTest, HoldingAboutAsksForTheDemoDataAndATapOpensTheInformation) {
    makeCard(false);
    MapListDialog* list = openList();
    list->scrollToItem(0);
    list->onMenuItem(MapListDialog::kAboutMap, 1200);
    EXPECT_EQ(host->infoFor, &map(0));
    screen.closeToRoot();
    list = openList();
    list->scrollToItem(0);
    // Holding for exactly the limit already counts as long, while 1200 stays below it and opens
    // the information.
    list->onMenuItem(MapListDialog::kAboutMap, MapListDialog::kHiddenHoldMs);
    EXPECT_TRUE(list->demoQuestionOpen());
    screen.onKeyDown(ENKey_Soft2, true, -1);  // No
    screen.onKeyUp(ENKey_Soft2, true, -1);
    EXPECT_EQ(host->demos, 0);
    EXPECT_FALSE(list->demoQuestionOpen());
    list->onMenuItem(MapListDialog::kAboutMap, 6000);
    screen.onKeyDown(ENKey_Soft1, true, -1);  // Yes
    screen.onKeyUp(ENKey_Soft1, true, -1);
    EXPECT_EQ(host->demos, 1);
    list->handleCommand(ENKey_Yes);
    EXPECT_EQ(host->demos, 1) << "only the open question counts";
}

// The cases work on one file and build on each other: intact, then one byte changed, then removed.
// They can't be reordered, as the damage is never undone. The registry is not scanned again, so
// the row is still listed when its file is gone.
TEST_F(MapListTest, TheCheckReportsOkDamagedAndUnreadable) {
    makeCard(false);
    const std::string path = map(0).path();
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* status;
    };
    const Case cases[] = {
        {"real file", [] {}, "Map file is ok!"},
        {"one byte changed",
         [&] {
             std::vector<uint8_t> bytes(fs::file_size(path));
             FILE* f = std::fopen(path.c_str(), "rb");
             ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
             std::fclose(f);
             // One changed byte in the middle leaves the file size as it was, so only the contents
             // can give the damage away.
             mapwriter::flipByte(bytes, bytes.size() / 2);
             ASSERT_TRUE(mapwriter::writeFileBytes(path, bytes));
         },
         "Map file may be damaged!"},
        {"file gone", [&] { fs::remove(path); }, "Map file cannot be read!"},
    };
    for (const Case& c : cases) {
        c.damage();
        MapListDialog* list = openList();
        list->scrollToItem(0);
        list->onMenuItem(MapListDialog::kCheckMap, 0);
        EXPECT_EQ(std::string(screen.top()->getClassName()), "ProgressPane") << c.name;
        ASSERT_NE(list->checkChannel(), nullptr);
        // The host has already joined the worker when the menu command returns, so the state read
        // here is the final one and needs no waiting.
        const ProgressChannel::State state = list->checkChannel()->read();
        EXPECT_TRUE(state.done) << c.name;
        EXPECT_EQ(state.text, c.status) << c.name;
        screen.closeToRoot();
    }
}

TEST_F(MapListTest, ACancelledCheckIsInterrupted) {
    makeCard(false);
    MapListDialog* list = openList();
    list->scrollToItem(0);
    // The check starts cancelled: the worker stops at its first block.
    host->runJobCancelled = true;
    // The file itself is undamaged, so without the flag this check would end with the ok text.
    list->onMenuItem(MapListDialog::kCheckMap, 0);
    EXPECT_EQ(list->checkChannel()->read().text, "Interrupted!");
}

}  // namespace
}  // namespace korvel
