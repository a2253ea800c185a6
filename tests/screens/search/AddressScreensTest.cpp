// The address search screens' shared rules: what a final pick does in each
// mode, the town list that keeps the most important 100, a favourite's
// picture name that must stay inside the data folder, and the house-number
// screen's fixed rows with the number last chosen on the street.
#include "fakes/FakeMenuHost.h"
#include "fakes/FakeSearchHost.h"
#include "screens/menus/MenuHost.h"
#include "screens/search/AddressSearchDialog.h"
#include "screens/search/FindMenus.h"
#include "screens/search/PostalCodeSearchDialog.h"
#include "screens/search/RecentDialog.h"
#include "screens/search/SearchHost.h"
#include "screens/search/StreetNumberSearchDialog.h"
#include "screens/search/TownSearchDialog.h"
#include "screens/settings/SettingsFixture.h"
#include "search/MapSearchEngine.h"
#include "support/TempDir.h"
#include "support/hosts/TestHosts.h"
#include "ui/UiFixtures.h"

#include <cstdlib>
#include <fstream>

namespace korvel {
namespace {

// Checks what the address screens do with a chosen place and what they list. This host records
// recent destinations, map centring and routes instead of acting on them, and receiver dialogs
// record the positions handed to them. Screens are stacked on a test screen as the program would
// stack them, a pick or a menu item is triggered, and the records and the topmost dialog show
// where the choice went. The town list and the picture path are plain functions and are tested
// without a screen.
class RecordingSearchHost : public test::FakeSearchHost {
public:
    void addRecent(const RecentDestination& destination) override { recents.push_back(destination); }
    void centreOn(MapPoint position, float scale) override { centred.push_back({position, scale}); }
    void navigateTo(MapPoint position, const std::string& name) override { routes.push_back({position, name}); }
    MapPoint home() override { return homeAt; }

    std::vector<RecentDestination> recents;
    std::vector<std::pair<MapPoint, float>> centred;
    std::vector<std::pair<MapPoint, std::string>> routes;
    MapPoint homeAt;
};

// A screen that picks what the test tells it to.
class PickDialog : public AddressSearchDialog {
public:
    using AddressSearchDialog::AddressSearchDialog;
    const char* getClassName() const override { return "PickDialog"; }
    void pickAt(MapPoint position) { finish(position, "Schaan, Im Pardiel, 33", kItemScale); }

protected:
    // The four overrides are inert: the test calls finish directly, so only the shared handling of
    // a final pick is at work.
    bool writeRequest(MapSearchEngine&) override { return false; }
    void collect(const std::vector<const SearchRecord*>&, bool) override {}
    void pick(const Entry&) override {}
    MapPoint focusedPlace(std::string&) override { return {}; }
};

// A screen that waits for a place: the itinerary or a menu.
class Receiver : public test::ProbeDialog {
public:
    using ProbeDialog::ProbeDialog;
    void onLocationChosen(UIPoint position) override { chosen.push_back(position); }
    std::vector<UIPoint> chosen;
};

// The map is shown first and so becomes the root to which closeToRoot returns. The dialogs are
// destroyed before the base teardown runs, while the search host they refer to is still there.
struct AddressScreensTest : test::UiTest {
    void SetUp() override {
        test::UiTest::SetUp();
        screen.show(map);
    }
    void TearDown() override {
        screen.destroyAll();
        test::UiTest::TearDown();
    }

    RecordingSearchHost search;
    test::TestScreen screen{800, 480};
    // Made with new and handed to the screen in SetUp, which takes it over; the fixture does not
    // delete it.
    test::ProbeDialog* map = new test::ProbeDialog("MapDialog");
};

TEST_F(AddressScreensTest, EachModeHandsTheFinalPickOnItsWay) {
    const MapPoint place{5710000, 28300000};
    struct Case {
        uint32_t mode;
        size_t centred, routes, itineraryPicks, targetPicks;
        const char* topAfter;
    };
    const Case cases[] = {
        {AddressSearchDialog::kShowMode, 1, 0, 0, 0, "PickDialog"},  // the host closes to the map
        {AddressSearchDialog::kNavigateMode, 0, 1, 0, 0, "PickDialog"},
        {AddressSearchDialog::kItineraryMode, 0, 0, 1, 0, "ItineraryListDialog"},
        {AddressSearchDialog::kLocationMode, 0, 0, 0, 1, "FindLocationDialog"},
        {AddressSearchDialog::kPlacesShowMode, 0, 0, 0, 0, "PickDialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Assigned in place, so the host stays the same object while its records start empty for
        // each mode.
        search = RecordingSearchHost();
        auto* itinerary = new Receiver("ItineraryListDialog");
        auto* target = new Receiver("FindLocationDialog");
        screen.show(itinerary);
        screen.show(target);
        // The target is passed in, but the itinerary is not: in itinerary mode the dialog has to
        // reach it through the screen, where it lies two below.
        auto* dialog = new PickDialog({search, screen}, c.mode, target, target);
        screen.show(dialog);
        dialog->pickAt(place);
        EXPECT_EQ(search.centred.size(), c.centred);
        EXPECT_EQ(search.routes.size(), c.routes);
        EXPECT_EQ(itinerary->chosen.size(), c.itineraryPicks);
        EXPECT_EQ(target->chosen.size(), c.targetPicks);
        // The two modes that return a position close what lies above the receiver: with the
        // itinerary at the bottom, both the target and the dialog go. The other modes leave the
        // dialog where it is.
        EXPECT_STREQ(screen.top()->getClassName(), c.topAfter);
        if (!search.centred.empty()) {
            EXPECT_FLOAT_EQ(search.centred[0].second, 2.7f);
        }
        if (!search.routes.empty()) {
            EXPECT_EQ(search.routes[0].second, "Schaan, Im Pardiel, 33");
        }
        screen.closeToRoot();
        // Closed dialogs are cleared away before the next round puts new ones with the same class
        // names on the screen.
        screen.purgePending();
    }
}

TEST_F(AddressScreensTest, AnUnsetPositionEndsNothing) {
    auto* dialog = new PickDialog({search, screen}, AddressSearchDialog::kShowMode, nullptr, nullptr);
    screen.show(dialog);
    // Both coordinates carry the unset mark. The pick has to stop there even in show mode, which
    // would otherwise centre the map on it.
    dialog->pickAt({MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint});
    EXPECT_TRUE(search.centred.empty());
}

TEST(TownListTest, KeepsTheHundredMostImportantTowns) {
    auto town = [](uint32_t id, uint32_t placeClass) {
        AddressSearchDialog::Entry entry;
        entry.id = id;
        entry.placeClass = placeClass;
        return entry;
    };
    std::vector<AddressSearchDialog::Entry> towns;
    // A lower class is more important. Ninety-nine towns have class 5 and the one with id 40 has
    // class 9, so the worst sits in the middle of the list and not at its end.
    for (uint32_t k = 0; k < 100; ++k) towns.push_back(town(k, k == 40 ? 9 : 5));
    towns.push_back(town(100, 9));  // no more important than the worst: dropped
    towns.push_back(town(101, 3));  // replaces the worst (class 9, id 40)
    towns.push_back(town(102, 5));  // equal to the worst left: dropped
    const auto held = TownSearchDialog::keepMostImportant(towns, TownSearchDialog::kMaxTowns);
    ASSERT_EQ(held.size(), 100u);
    // The newcomer takes the very slot of the town it replaces; the others keep their places.
    EXPECT_EQ(held[40].id, 101u);
    for (const auto& entry : held) {
        EXPECT_NE(entry.id, 100u);
        EXPECT_NE(entry.id, 102u);
    }
    // With room for none there is no worst town to compare with, so this limit needs its own way
    // out.
    EXPECT_TRUE(TownSearchDialog::keepMostImportant(towns, 0).empty());
}

TEST(TownListTest, RegionalPartsSearchTheirCountry) {
    // Both ends of the range are tried: 247 and 253 search in 226, while 254, just past it, and
    // 123 stand for themselves.
    EXPECT_EQ(TownSearchDialog::searchCountry(247), 226);
    EXPECT_EQ(TownSearchDialog::searchCountry(253), 226);
    EXPECT_EQ(TownSearchDialog::searchCountry(254), 254);
    EXPECT_EQ(TownSearchDialog::searchCountry(123), 123);
}

TEST(FavouriteImageTest, ANameThatCouldLeaveTheDataFolderGivesNoPath) {
    test::TempDir data;
    // The file really exists, so a refused name is refused for its form and not because nothing
    // was found.
    data.write("pin.png", "x");
    EXPECT_EQ(favouriteImagePath(data.path().string(), "pin.png"), (data.path() / "pin.png").string());
    // Separators of either kind are refused on any platform, and so is the bare parent folder,
    // which contains none. An empty string is the answer for no picture.
    for (const char* name : {"../pin.png", "sub/pin.png", "sub\\pin.png", "..", "", "/etc/passwd"}) {
        EXPECT_EQ(favouriteImagePath(data.path().string(), name), "") << name;
    }
}

TEST_F(AddressScreensTest, TheHouseNumberScreenListsTheStreetAndItsCrossings) {
    loadTexts({{24, "The whole street"}, {157, "Crossing"}, {159, "House number"}});
    StreetNumberSearchDialog::Street street;
    street.name = "Im Pardiel";
    auto* dialog = new StreetNumberSearchDialog({search, screen}, AddressSearchDialog::kShowMode, street, kRecentStreet,
                                                nullptr, nullptr);
    screen.show(dialog);
    // Two fixed rows and no recent number: the street itself, then its crossings.
    ASSERT_EQ(dialog->entries().size(), 2u);
    EXPECT_EQ(dialog->entries()[0].name, "Im Pardiel");
    EXPECT_EQ(dialog->entries()[1].name, "Crossing");
    EXPECT_EQ(dialog->editBox.field.hint, "< House number >");
    // A street without a map has no numbers: the crossings come next.
    EXPECT_FALSE(dialog->hasNumbers());
}

TEST_F(AddressScreensTest, AMapWithoutPostalCodesSaysSoOnce) {
    loadTexts({{155, "Postal code"}, {206, "This map has no postal codes."}});
    auto* postal = new PostalCodeSearchDialog({search, screen}, AddressSearchDialog::kShowMode, nullptr, nullptr);
    screen.show(postal);
    ASSERT_STREQ(screen.top()->getClassName(), "OptionPane");
    // The notice lies on top of the screen and has to be closed and purged before the dialog below
    // can be compared with the top.
    screen.close(screen.top(), false);
    screen.purgePending();
    EXPECT_EQ(screen.top(), postal);
    // Laid out again in the same country: no second notice.
    screen.relayoutAll();
    EXPECT_EQ(screen.top(), postal);
    EXPECT_TRUE(postal->entries().empty());
}

// A program with one map installed.
class OneMapHost : public test::FakeMenuHost {
public:
    int availableMapCount() override { return 1; }
};

struct ItineraryMenuTest : test::SettingsStoreTest {
    // Home as the settings store and the search host answer it.
    void setHome(const char* x, const char* y) {
        // Null takes the key out of the store, which is not the same as storing a zero; the test
        // needs both forms of a home that is not set.
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"HomeX", x}, {"HomeY", y}}) {
            if (value == nullptr) {
                settings->removeSetting(key);
            } else {
                settings->setSetting(key, value);
            }
        }
        // The host has no way to say that a key is missing and answers 0 for it: with only HomeX
        // stored it gives 5710000 and 0.
        search.homeAt = {x != nullptr ? std::atoi(x) : 0, y != nullptr ? std::atoi(y) : 0};
    }
    OneMapHost menus;
    RecordingSearchHost search;
};

TEST_F(ItineraryMenuTest, HomeBecomesAWaypointOnlyOnceItIsSet) {
    start(menus);
    auto* itinerary = new Receiver("ItineraryListDialog");
    screen.show(itinerary);
    auto* menu = new FindForItineraryDialog(context(), search);
    screen.show(menu);
    // Not set: both 0, or a key missing, only bring the message.
    for (const auto& [x, y] : {std::pair<const char*, const char*>{"0", "0"}, {"5710000", nullptr}}) {
        setHome(x, y);
        menu->activateItem(FindMenuDialog::kHome);
        EXPECT_STREQ(screen.top()->getClassName(), "OptionPane");
        // The message is removed before the next round, so that the menu is on top again and a
        // second message is really a new one.
        screen.close(screen.top(), false);
        screen.purgePending();
        EXPECT_TRUE(itinerary->chosen.empty());
    }
    setHome("5710000", "28300000");
    menu->activateItem(FindMenuDialog::kHome);
    ASSERT_EQ(itinerary->chosen.size(), 1u);
    EXPECT_EQ(itinerary->chosen[0].x, 5710000);
    EXPECT_EQ(itinerary->chosen[0].y, 28300000);
    // Once the position is handed over the menu closes itself and leaves the itinerary on top.
    EXPECT_EQ(screen.top(), itinerary);
}

}  // namespace
}  // namespace korvel
