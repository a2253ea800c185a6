// The favourites list: what command 1 and the right soft key do in each
// mode with and without a selection, the 40-result limit, the point kinds
// it keeps, its title, and the search again after the details.
#include "FavouritesScreenFixture.h"
#include "screens/favourites/FavouritesListDialog.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

using test::FavouritesScreenTest;

// Delivers a fixed list of results of the given point kind.
class ListedSearch : public FavouritesSearch {
public:
    // All calls to the listener are made before run returns, so a test can check the list straight
    // after showing it or starting a search, with no waiting. The request is stored first, so its
    // category and kind can be checked afterwards.
    void run(const FavouritesSearchRequest& request, FavouritesSearchListener& listener) override {
        requests.push_back(request);
        listener.onSearchStarted();
        for (int i = 0; i < count; ++i) {
            // A new point is made for each result, because its ownership moves on with the call.
            // The numbering starts at 0, so a count of 45 gives Place 0 to Place 44.
            auto point = std::make_unique<PointItem>();
            point->name = "Place " + std::to_string(i);
            listener.onPointResult(pointKind, std::move(point));
        }
        listener.onSearchFinished();
    }
    int count = 0;
    int pointKind = FavouritesSearchListener::kFavouritePoint;
    std::vector<FavouritesSearchRequest> requests;
};

struct FavouritesListTest : FavouritesScreenTest {
    // The tests delete no list themselves: the screen takes it here, and the returned pointer is
    // for use while the list is still open. Target and back stay null unless a mode needs a dialog
    // to hand the place to or return to.
    FavouritesListDialog* show(int32_t category, int mode, UIDialog* target = nullptr, UIDialog* back = nullptr) {
        auto* list = new FavouritesListDialog({favourites, screen}, category, mode, target, back);
        screen.show(list);
        return list;
    }
};

TEST_F(FavouritesListTest, KeepsFortyFavouritePointsAndDropsOtherKinds) {
    ListedSearch listed;
    // Five more than the list keeps. The results are taken in the order of delivery, so Place 39
    // is the last one held and Place 40 to Place 44 are dropped.
    listed.count = 45;
    favourites.searcher = &listed;
    FavouritesListDialog* list = show(0, FavouritesListDialog::kModeNavigate);
    EXPECT_EQ(list->resultCount(), 40u);
    EXPECT_EQ(list->result(39).name, "Place 39");
    ASSERT_FALSE(listed.requests.empty());
    // The launch action's list passes category 0 and keeps the base's title.
    EXPECT_EQ(listed.requests.back().categoryId, 0);
    EXPECT_EQ(listed.requests.back().kind, FavouritesSearchRequest::kFavourites);
    EXPECT_EQ(list->title(), "");

    // The same 45 results come again under another kind. The count falls from 40 to 0, which shows
    // both that the kind is checked and that a new search clears the earlier results.
    listed.pointKind = 4;
    list->startSearch("");
    EXPECT_EQ(list->resultCount(), 0u);
}

TEST_F(FavouritesListTest, FindsTheCategorysFavouritesByTheStartsOfTheirWordsInNameOrder) {
    // The offsets put Schaan at 0.05 degrees from the reference and Vaduz at 0.01, so name order
    // and distance order differ. Balzers matches "rath" too, but is stored under another category
    // and must not appear.
    addFavourite("Rathaus Vaduz", FavouritesDB::kPersonal, 0.01);
    addFavourite("Rathaus Schaan", FavouritesDB::kPersonal, 0.05);
    addFavourite("Kunstmuseum", FavouritesDB::kPersonal);
    addFavourite("Rathaus Balzers", FavouritesDB::kWork);
    FavouritesListDialog* list = show(FavouritesDB::kPersonal, FavouritesListDialog::kModeManage);
    EXPECT_EQ(list->title(), "Personal");
    // Opening the list has already searched with no text typed, so the three personal favourites
    // are there and the one under work is not.
    EXPECT_EQ(list->resultCount(), 3u);
    // The point search's favourites run: names in order, each with the
    // distance from the reference.
    list->startSearch("rath");
    ASSERT_EQ(list->resultCount(), 2u);
    EXPECT_EQ(list->result(0).name, "Rathaus Schaan");
    EXPECT_EQ(list->result(1).name, "Rathaus Vaduz");
    // The first row is the farther one, which proves that the rows are sorted by name and not by
    // distance.
    EXPECT_GT(list->result(0).distance, list->result(1).distance);
    // This matches the start of the second word in "Rathaus Vaduz", so a hit need not be at the
    // start of the whole name.
    list->startSearch("vad");
    ASSERT_EQ(list->resultCount(), 1u);
    EXPECT_EQ(list->result(0).name, "Rathaus Vaduz");
}

TEST_F(FavouritesListTest, CommandsFollowTheModeTable) {
    struct Case {
        int mode;
        int command;
        const char* details;  // the detail dialog's favourite, or ""
        const char* shown;    // "map", "navigate" or ""
    };
    const Case cases[] = {
        {FavouritesListDialog::kModeManage, ENKey_Enter, "Museum", ""},
        {FavouritesListDialog::kModeManage, ENKey_Soft2, "Museum", ""},
        {FavouritesListDialog::kModeManageShared, ENKey_Soft2, "Museum", ""},
        {FavouritesListDialog::kModeFind, ENKey_Enter, "Museum", ""},
        {FavouritesListDialog::kModeFind, ENKey_Soft2, "", "map"},
        {FavouritesListDialog::kModeNavigate, ENKey_Enter, "", "navigate"},
        {FavouritesListDialog::kModeNavigate, ENKey_Soft2, "", "navigate"},
    };
    addFavourite("Museum", FavouritesDB::kPersonal);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " command " << c.command);
        // The assignment empties all recorded calls, so the sizes below count one case alone. It
        // also resets the store and search pointers, which is why both are set again before the
        // list opens. The dialogs of the previous case are gone by then.
        favourites = test::RecordingFavouritesHost{};
        favourites.db = store.get();
        favourites.searcher = search.get();
        FavouritesListDialog* list = show(FavouritesDB::kPersonal, c.mode);
        list->resultPane.container().setSelectedItem(0);
        list->handleCommand(c.command);
        // The count and value constructor gives an empty vector for "" and a vector with one name
        // otherwise, so one line checks both that the details opened for the right favourite and
        // that they stayed closed.
        EXPECT_EQ(favourites.detailNames, std::vector<std::string>(*c.details ? 1 : 0, c.details));
        EXPECT_EQ(favourites.shownAt.size(), std::string(c.shown) == "map" ? 1u : 0u);
        EXPECT_EQ(favourites.navigations.size(), std::string(c.shown) == "navigate" ? 1u : 0u);
        // The map and navigation add the favourite to the recents.
        EXPECT_EQ(favourites.recents.size(), *c.shown ? 1u : 0u);
        // In the manage cases the detail dialog still lies above the list, so both have to go
        // before the host is replaced for the next case.
        screen.destroyAll();
    }
}

TEST_F(FavouritesListTest, WithoutASelectionOnlySomeModesAct) {
    addFavourite("Museum", FavouritesDB::kPersonal);
    for (int mode : {FavouritesListDialog::kModeFind, FavouritesListDialog::kModeItinerary}) {
        FavouritesListDialog* list = show(FavouritesDB::kPersonal, mode);
        // An index of -1 means no selection. The list does hold a favourite, so it is the missing
        // selection and not an empty list that stops the command.
        list->resultPane.container().setSelectedItem(-1);
        list->handleCommand(ENKey_Soft2);
        EXPECT_EQ(screen.top(), list);
        EXPECT_TRUE(favourites.shownAt.empty());
        EXPECT_TRUE(favourites.recents.empty());
    }
}

TEST_F(FavouritesListTest, WithoutAnItineraryListTheWaypointOnlyBecomesARecent) {
    addFavourite("Museum", FavouritesDB::kPersonal);
    FavouritesListDialog* list = show(FavouritesDB::kPersonal, FavouritesListDialog::kModeItinerary);
    list->resultPane.container().setSelectedItem(0);
    list->handleCommand(ENKey_Enter);
    EXPECT_EQ(favourites.recents, std::vector<std::string>{"Museum"});
    // With nobody to take the place the list stays open, although the recent has been recorded.
    EXPECT_EQ(screen.top(), list);

    // With the itinerary list beneath, the place goes there and the stack pops back.
    screen.destroyAll();
    // No target is passed to the list below. The probe can be recognised by the class name it
    // reports, and it has to be on the screen before the list so that it lies beneath it.
    auto* itinerary = new test::PlaceProbe("ItineraryListDialog");
    screen.show(itinerary);
    list = show(FavouritesDB::kPersonal, FavouritesListDialog::kModeItinerary);
    list->resultPane.container().setSelectedItem(0);
    list->handleCommand(ENKey_Enter);
    EXPECT_EQ(itinerary->places, std::vector<std::string>{"Museum"});
    EXPECT_EQ(screen.top(), itinerary);
}

TEST_F(FavouritesListTest, HandOverGivesThePlaceAndGoesBackTheRightKeyOnlyGoesBack) {
    addFavourite("Museum", FavouritesDB::kPersonal);
    // Handing over also works without a current map, but then no recent is recorded. The last
    // check of the test depends on this.
    favourites.currentMap = false;
    auto* target = new test::PlaceProbe("Finder");
    screen.show(target);
    FavouritesListDialog* list = show(FavouritesDB::kPersonal, FavouritesListDialog::kModeHandOver, target);
    list->resultPane.container().setSelectedItem(0);
    list->handleCommand(ENKey_Soft2);
    EXPECT_TRUE(target->places.empty());
    EXPECT_EQ(screen.top(), target);

    // The right key closed the first list, so a new one is needed for the second half.
    list = show(FavouritesDB::kPersonal, FavouritesListDialog::kModeHandOver, target);
    list->resultPane.container().setSelectedItem(0);
    list->handleCommand(ENKey_Enter);
    EXPECT_EQ(target->places, std::vector<std::string>{"Museum"});
    // Without a return dialog the list closes itself; without a map no recent.
    EXPECT_EQ(screen.top(), target);
    EXPECT_TRUE(favourites.recents.empty());
}

TEST_F(FavouritesListTest, AfterTheDetailsTheListIsSearchedAgainAndKeepsItsSelection) {
    addFavourite("Alpha", FavouritesDB::kPersonal, 0.01);
    const int32_t beta = addFavourite("Beta", FavouritesDB::kPersonal, 0.02);
    addFavourite("Gamma", FavouritesDB::kPersonal, 0.03);
    FavouritesListDialog* list = show(FavouritesDB::kPersonal, FavouritesListDialog::kModeManage);
    // In name order the rows are Alpha 0, Beta 1 and Gamma 2, so this selects Beta, whose id was
    // kept for the deletion.
    list->resultPane.container().setSelectedItem(1);
    list->handleCommand(ENKey_Enter);
    ASSERT_EQ(topName(), "PoiDetailDialog");
    EXPECT_TRUE(list->returningFromDetails());
    // The favourite is deleted in the details.
    store->deleteFavourite(beta);
    // Closing the details brings the list back to the top, which ends the returning state and
    // starts the new search. Until then the list still holds the results from before the deletion.
    screen.close(screen.top(), false);
    ASSERT_EQ(screen.top(), list);
    EXPECT_FALSE(list->returningFromDetails());
    ASSERT_EQ(list->resultCount(), 2u);
    EXPECT_EQ(list->result(1).name, "Gamma");
    // The selection is kept as a row index, not as a favourite: row 1 was Beta and is Gamma now
    // that two rows are left.
    EXPECT_EQ(list->resultPane.container().selectedItem(), 1);
}

}  // namespace
}  // namespace korvel
