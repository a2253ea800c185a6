// The itinerary list and editor: a new itinerary from the map, moves at the
// ends, the changes to the itinerary being navigated (the next destination,
// every waypoint reached), the navigate item twice, leaving with unsaved
// changes, unnamed waypoints, and the editor's name checks and save.
#include "FavouritesScreenFixture.h"
#include "geometry/WorldUnits.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "screens/favourites/ItineraryEditorDialog.h"
#include "screens/favourites/ItineraryListDialog.h"
#include "screens/favourites/RunningItinerary.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

namespace korvel {
namespace {

// The itinerary being navigated, as plain waypoints.
class FakeRunning : public RunningItinerary {
public:
    int32_t categoryId() const override { return category; }
    int waypointCount() const override { return int(ids.size()); }
    int32_t currentIndex() override { return current; }
    int32_t favouriteId(int index) const override { return ids[size_t(index)]; }
    int state() const override { return runState; }
    void setState(int value) override { runState = value; }
    void saveCurrent() override { ++saves; }
    // Only the ids trade places; the flags in reached stay at their old positions. There is no
    // bounds check, so the index must be at least 1 here and at most the count minus 2 in
    // moveDown.
    void swapWithPrevious(int index) override { std::swap(ids[size_t(index)], ids[size_t(index) - 1]); }
    void moveDown(int index) override { std::swap(ids[size_t(index)], ids[size_t(index) + 1]); }
    void setReached(int index, bool value) override { reached[size_t(index)] = value; }
    // Everything before the new destination counts as reached, while the flags from that index on
    // are left as they were. With three waypoints, setCurrent(2) gives true, true, false, so
    // reached must already hold an entry for each earlier waypoint.
    void setCurrent(int index) override {
        current = index;
        for (int i = 0; i < index; ++i) reached[size_t(i)] = true;
    }
    void changed() override { ++changes; }
    void clear() override { cleared = true; }

    int32_t category = 0;
    std::vector<int32_t> ids;
    std::vector<bool> reached;
    int32_t current = 0;
    int runState = 0;
    int saves = 0;
    int changes = 0;
    bool cleared = false;
};

// Stands in for the application behind the list. It counts the requests it gets instead of
// routing, so a test can tell a new route from a preview of the one already there.
class ItineraryHost : public test::RecordingFavouritesHost {
public:
    RunningItinerary* runningItinerary() override { return running; }
    // Reports success and remembers that a route now exists. From then on routeOfItinerary answers
    // true for whichever category it is asked about, and nothing here sets it back.
    bool openSavedItinerary(const CategoryRecord&, const std::vector<PointItem>&) override {
        ++routesStarted;
        routed = true;
        return true;
    }
    void navigateItinerary() override { ++navigations_; }
    void cancelRoute() override { ++cancels; }
    bool routeOfItinerary(int32_t) override { return routed; }
    // A null point means the whole itinerary and is recorded as "route"; otherwise the waypoint's
    // name is recorded. The probe dialog returned takes the preview's place on the screen stack,
    // so no map view is needed.
    UIDialog* createPreview(const PointItem* point, const std::string&) override {
        previews.push_back(point != nullptr ? point->name : "route");
        return new test::ProbeDialog("ItineraryPreviewDialog");
    }

    // Stays null unless show() is called with isCurrent set, which is how the list learns that no
    // itinerary is being navigated.
    RunningItinerary* running = nullptr;
    int routesStarted = 0;
    int navigations_ = 0;
    int cancels = 0;
    bool routed = false;
    std::vector<std::string> previews;
};

// Holds one stored itinerary of three waypoints in three matching forms: the records in the store,
// the points handed to the list, and the ids of the running fake. Tests compare them by index, so
// ids[1] is Vaduz in each until something moves.
struct ItineraryScreensTest : test::FavouritesScreenTest {
    void SetUp() override {
        test::FavouritesScreenTest::SetUp();
        host.db = store.get();
        host.searcher = search.get();
        // The dialog beneath the list. Tests recognise a closed list by finding "MapDialog" on top
        // again.
        screen.show(new test::ProbeDialog("MapDialog"));
        itinerary = addCategory("Ruggell Vaduz Balzers", "itinerary");
        // ids.size() serves as the zero-based index of the waypoint being built, so the id has to
        // be pushed last. The three get ranges 0, 1 and 2 and longitudes 9.5209, 9.5409 and 9.5609
        // degrees.
        for (const char* name : {"Ruggell", "Vaduz", "Balzers"}) {
            PointItem point;
            point.name = name;
            point.favouriteId = addFavourite(name, itinerary, double(ids.size()) * 0.02);
            point.x = degreesToUnitsD(9.5209 + double(ids.size()) * 0.02);
            point.y = degreesToUnitsD(47.1410);
            point.range = int32_t(ids.size());
            ids.push_back(point.favouriteId);
            points.push_back(point);
        }
        running.category = itinerary;
        running.ids = ids;
        // setReached and setCurrent write by index without growing the vector, so it gets its full
        // size here.
        running.reached.assign(ids.size(), false);
    }
    // The category is read back from the store, while the waypoints are copied from the fixture,
    // so changes made in the list don't reach points. The data is then moved into the list.
    ItineraryListDialog* show(int mode, bool isCurrent) {
        auto data = std::make_unique<ItineraryData>();
        data->category = *store->getCategory(itinerary);
        data->waypoints = points;
        data->isCurrent = isCurrent;
        if (isCurrent) host.running = &running;
        auto* list = new ItineraryListDialog({host, screen}, mode, std::move(data), true);
        screen.show(list);
        return list;
    }
    std::vector<std::string> names(const ItineraryListDialog& list) {
        std::vector<std::string> out;
        for (size_t i = 0; i < list.rowCount(); ++i) out.push_back(list.row(i).text);
        return out;
    }
    // The type name is checked before the cast. With another dialog on top the result is an empty
    // string, so a missing question fails the text comparison instead of casting the wrong type.
    std::string question() {
        return topName() == "OptionPane" ? static_cast<OptionPane*>(screen.top())->messageText() : "";
    }

    ItineraryHost host;
    FakeRunning running;
    int32_t itinerary = 0;
    std::vector<int32_t> ids;
    std::vector<PointItem> points;
};

// Walks through the checks made when saving a new itinerary: no name, a name already in use, then
// a free one. The editor stays open after each refusal, so the same pointer serves to the end.
TEST_F(ItineraryScreensTest, ANewItineraryFromTheMapStartsAtTheCursorAndSavingReturnsToTheMap) {
    host.cursor = MapPlace{MapPoint{degreesToUnitsD(9.50), degreesToUnitsD(47.24)}, ""};
    auto* list = new ItineraryListDialog({host, screen}, ItineraryListDialog::kModeFromMap, nullptr, false);
    screen.show(list);
    ASSERT_EQ(list->rowCount(), 1u);
    // An unnamed waypoint shows its position.
    EXPECT_NE(list->row(0).text.find("47"), std::string::npos) << list->row(0).text;
    // An itinerary that has no name yet can't be stored at once, so saving opens the editor. A
    // stored one goes straight back to the map, as the test of moves below shows.
    list->handleCommand(ENKey_Soft2);
    ASSERT_EQ(topName(), "ItineraryEditorDialog");
    auto* editor = static_cast<ItineraryEditorDialog*>(screen.top());
    editor->handleCommand(ENKey_Soft2);
    EXPECT_EQ(question(), screenText(kTextItineraryNoName));
    screen.close(screen.top(), false);
    editor->selectRow(ItineraryEditorDialog::kNameRow);
    editor->handleCommand(ENKey_Enter);
    ASSERT_EQ(topName(), "BaseEditDialog");
    // The text dialog is closed unused and the result is handed to onFieldEdited directly, which
    // spares the test typing the name key by key.
    screen.close(screen.top(), false);
    // The same name SetUp gave the stored itinerary, which makes the check for duplicates fire.
    const std::string taken = "Ruggell Vaduz Balzers";
    editor->onFieldEdited(&taken);
    editor->handleCommand(ENKey_Soft2);
    EXPECT_EQ(question(), screenText(kTextItineraryNameTaken));
    screen.close(screen.top(), false);
    editor->selectRow(ItineraryEditorDialog::kNameRow);
    editor->handleCommand(ENKey_Enter);
    screen.close(screen.top(), false);
    const std::string name = "Schellenberg";
    editor->onFieldEdited(&name);
    editor->handleCommand(ENKey_Soft2);
    EXPECT_EQ(topName(), "MapDialog");
    int32_t id = 0;
    ASSERT_TRUE(store->findCategoryByName("Schellenberg", store->groupIdByName("itinerary"), id));
    // The one favourite is the waypoint taken from the map cursor.
    EXPECT_EQ(store->countFavouritesInCategory(id), 1);
}

// The first two moves run against the ends and must leave both the order and the changed flag
// alone; otherwise leaving the list would ask about changes nobody made.
TEST_F(ItineraryScreensTest, MovesStopAtTheEndsAndSavingStoresTheOrder) {
    ItineraryListDialog* list = show(ItineraryListDialog::kModeEdit, false);
    list->selectRow(0);
    list->itemChosen(ItineraryListDialog::kCommandMoveUp);
    list->selectRow(2);
    list->itemChosen(ItineraryListDialog::kCommandMoveDown);
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Ruggell", "Vaduz", "Balzers"}));
    EXPECT_FALSE(list->changed());
    // Row 2 is still selected after the refused move, so Balzers goes up past Vaduz. The selection
    // travels with it to row 1, which lets the user repeat the command on the same waypoint.
    list->itemChosen(ItineraryListDialog::kCommandMoveUp);
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Ruggell", "Balzers", "Vaduz"}));
    EXPECT_EQ(list->selectedIndex(), 1);
    list->handleCommand(ENKey_Soft2);
    EXPECT_EQ(topName(), "MapDialog");
    // The stored range is the zero-based place in the list: Balzers, created third, now has 1, and
    // Vaduz has 2.
    EXPECT_EQ(store->getFavourite(ids[2])->range, 1);
    EXPECT_EQ(store->getFavourite(ids[1])->range, 2);
}

TEST_F(ItineraryScreensTest, LeavingAfterADeleteAsksAndNoKeepsTheList) {
    ItineraryListDialog* list = show(ItineraryListDialog::kModeEdit, false);
    list->selectRow(1);
    list->itemChosen(ItineraryListDialog::kCommandDelete);
    EXPECT_EQ(question(), screenText(kTextDeleteWaypoint));
    key(ENKey_Soft1);  // Yes
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Ruggell", "Balzers"}));
    // The left soft key means leave on the list but Yes on the question, so the same key code does
    // two different things in this test.
    list->handleCommand(ENKey_Soft1);
    EXPECT_EQ(question(), screenText(kTextLeaveUnsaved));
    key(ENKey_Soft2);  // No
    EXPECT_EQ(screen.top(), list);
    // Leaving without saving keeps the stored waypoint.
    list->handleCommand(ENKey_Soft1);
    key(ENKey_Soft1);
    EXPECT_EQ(topName(), "MapDialog");
    // Deleting takes the waypoint out of the list's own data; the store is not touched until the
    // list is saved, and this list never was.
    EXPECT_NE(store->getFavourite(ids[1]), nullptr);
}

// Choosing the next destination first changes just the rows. The running itinerary gets the new
// index, the reached flags and its running state when the question is answered with Yes, followed
// by one navigation request and the return to the map.
TEST_F(ItineraryScreensTest, TheNextDestinationOfTheRunningItineraryIsAppliedOnceConfirmed) {
    ItineraryListDialog* list = show(ItineraryListDialog::kModeRunning, true);
    list->selectRow(2);
    list->itemChosen(ItineraryListDialog::kCommandNext);
    EXPECT_EQ(list->row(0).enabled, 0);
    EXPECT_EQ(list->row(1).enabled, 0);
    EXPECT_EQ(list->row(2).enabled, 1);
    EXPECT_EQ(running.current, 0);  // nothing applied yet
    list->handleCommand(ENKey_Soft2);
    EXPECT_EQ(question(), screenText(kTextContinueChanged));
    key(ENKey_Soft1);  // Yes
    EXPECT_EQ(running.current, 2);
    EXPECT_EQ(running.reached, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(running.runState, RunningItinerary::kRunning);
    EXPECT_EQ(host.navigations_, 1);
    EXPECT_EQ(host.returnsToMap, 1);
}

TEST_F(ItineraryScreensTest, EveryWaypointReachedEndsTheItineraryOnYes) {
    ItineraryListDialog* list = show(ItineraryListDialog::kModeRunning, true);
    for (int i = 0; i < 3; ++i) {
        list->selectRow(i);
        list->itemChosen(ItineraryListDialog::kCommandVisited);
    }
    // The menu belongs to the selected row, the last one marked, and its first item has turned
    // into the opposite command.
    EXPECT_EQ(list->rowMenu().front().command, ItineraryListDialog::kCommandNotVisited);
    // The same key that asks whether to continue with a changed itinerary asks about ending it
    // when no waypoint is left to drive to. Yes then cancels the route as well as clearing the
    // itinerary.
    list->handleCommand(ENKey_Soft2);
    EXPECT_EQ(question(), screenText(kTextAllReached));
    key(ENKey_Soft1);
    EXPECT_EQ(host.cancels, 1);
    EXPECT_TRUE(running.cleared);
    EXPECT_EQ(host.returnsToMap, 1);
}

TEST_F(ItineraryScreensTest, TheNavigateItemTwiceWithoutChangesShowsThePreviewWithoutANewRoute) {
    ItineraryListDialog* list = show(ItineraryListDialog::kModeEdit, false);
    list->itemChosen(ItineraryListDialog::kCommandNavigate);
    EXPECT_EQ(host.routesStarted, 1);
    EXPECT_TRUE(host.previews.empty());
    // The route exists and the list is unchanged, so no second calculation starts. The preview is
    // asked for without a point, which the host records as "route".
    list->itemChosen(ItineraryListDialog::kCommandNavigate);
    EXPECT_EQ(host.routesStarted, 1);
    EXPECT_EQ(host.previews, std::vector<std::string>{"route"});
    // A change asks for a new route.
    screen.close(screen.top(), false);
    list->selectRow(1);
    list->itemChosen(ItineraryListDialog::kCommandMoveUp);
    // The host still reports a route, so it is the moved waypoint alone that makes the list ask
    // for a new one.
    list->itemChosen(ItineraryListDialog::kCommandNavigate);
    EXPECT_EQ(host.routesStarted, 2);
}

TEST_F(ItineraryScreensTest, AnAddedPlaceGoesWhereTheMenuSaid) {
    ItineraryListDialog* list = show(ItineraryListDialog::kModeEdit, false);
    list->selectRow(1);
    // The command fixes the place for insertion, below Vaduz, before any place is known; addPlace
    // then supplies it.
    list->itemChosen(ItineraryListDialog::kCommandAddBelow);
    list->addPlace("Schaan", degreesToUnitsD(9.51), degreesToUnitsD(47.16), 0);
    // A place without coordinates can't be a waypoint and is dropped without leaving a row.
    list->addPlace("Nowhere", kUnsetCoordinate, kUnsetCoordinate, 0);
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Ruggell", "Vaduz", "Schaan", "Balzers"}));
    // Row numbers count from 1 and are renewed after an insertion: Schaan at index 2 shows 3, and
    // Balzers moves from 3 to 4.
    EXPECT_EQ(list->row(2).number, 3);
    EXPECT_EQ(list->row(3).number, 4);
}

}  // namespace
}  // namespace korvel
