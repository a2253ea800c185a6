// The POI visibility screens: nothing applied without a change, partly
// ticked groups, the category screen's effect on its group, and the
// toggle of every row.
#include "../favourites/FavouritesScreenFixture.h"
#include "fakes/FakePoiHost.h"
#include "mapdata/PoiVisibility.h"
#include "screens/poi/PoiCategoriesSelectionDialog.h"
#include "screens/poi/PoiGroupsSelectionDialog.h"
#include "screens/poi/PoiHost.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

// Drives the group and category dialogs over a real visibility store and records which kind of
// change they report to the host. The fixture fills one set of tables, which the store works on
// and the tests inspect directly. A test shows a dialog, alters ticks through its commands and
// closes it; the host's record is read only after that, because changes are applied on closing.
constexpr uint16_t kLeisure = 8, kMotoring = 1;

class VisibilityHost : public test::FakePoiHost {
public:
    PoiVisibilityStore* poiVisibility() override { return store; }
    void poiVisibilityChanged(bool groups) override { changes.push_back(groups ? "groups" : "categories"); }
    PoiVisibilityStore* store = nullptr;
    std::vector<std::string> changes;
};

struct PoiSelectionTest : test::FavouritesScreenTest {
    void SetUp() override {
        FavouritesScreenTest::SetUp();
        tables.assignPoiCategory(70, kLeisure, 1);
        tables.assignPoiCategory(71, kLeisure, 1);
        tables.assignPoiCategory(10, kMotoring, 1);
        visibility =
            std::make_unique<PoiVisibilityStore>(&db, 34, 363, PoiVisibilityStore::Services{&tables, nullptr, nullptr});
        // Everything starts visible, so a row opens ticked unless a test hides something before it
        // shows the dialog.
        for (uint16_t group : {kLeisure, kMotoring}) tables.setPoiGroupVisible(group, true);
        for (int category : {70, 71, 10}) tables.setPoiCategoryVisible(category, true);
        host.store = visibility.get();
    }
    void TearDown() override {
        FavouritesScreenTest::TearDown();
        // The host keeps a bare pointer to this store, so the store is released last, after the
        // base teardown.
        visibility.reset();
    }
    PoiGroupsSelectionDialog* showGroups() {
        auto* groups = new PoiGroupsSelectionDialog({host, favourites, screen}, PoiSource::MapPoi);
        screen.show(groups);
        return groups;
    }
    // The row of a group, by its place in the store's listing.
    static size_t rowOf(uint16_t group) { return group == kMotoring ? 0 : 1; }

    PoiVisibility tables;
    std::unique_ptr<PoiVisibilityStore> visibility;
    VisibilityHost host;
};

TEST_F(PoiSelectionTest, OpeningAndClosingWithoutATouchAppliesNothing) {
    showGroups();
    screen.destroyAll();
    EXPECT_TRUE(host.changes.empty());
}

TEST_F(PoiSelectionTest, AHiddenGroupWithHiddenCategoriesIsTickedPartlyAndKeepsThemHidden) {
    // One of the group's two categories is hidden as well, so that ticking the group again can
    // show it only in part.
    tables.setPoiGroupVisible(kLeisure, false);
    tables.setPoiCategoryVisible(71, false);
    PoiGroupsSelectionDialog* groups = showGroups();
    ASSERT_EQ(groups->rowCount(), 2u);
    PoiRowItem& leisure = groups->row(rowOf(kLeisure));
    EXPECT_EQ(leisure.selection.checked, 0);
    // The toggle command carries no row of its own; it acts on the selected one, so the selection
    // has to come first.
    groups->listPane.container().setSelectedItem(int(rowOf(kLeisure)));
    leisure.selection.set(true, false);  // the row's own tick
    groups->handleCommand(PoiSelectionDialog::kRowToggled);
    EXPECT_EQ(leisure.selection.partial, 1);
    screen.destroyAll();
    // One report, of the groups kind: the tick on the group must not count as a change to its
    // categories.
    EXPECT_EQ(host.changes, std::vector<std::string>{"groups"});
    EXPECT_TRUE(tables.isPoiGroupVisible(kLeisure));
    EXPECT_FALSE(tables.isPoiCategoryVisible(71));
}

TEST_F(PoiSelectionTest, UntickingEveryCategoryLeavesTheGroupTickedAndPartlyShown) {
    PoiGroupsSelectionDialog* groups = showGroups();
    auto* categories = new PoiCategoriesSelectionDialog({host, favourites, screen}, kLeisure, PoiSource::MapPoi);
    screen.show(categories);
    ASSERT_EQ(categories->rowCount(), 2u);
    categories->handleCommand(PoiSelectionDialog::kToggleAll);  // every row was ticked: untick all
    screen.close(categories, false);
    screen.purgePending();
    EXPECT_EQ(host.changes, std::vector<std::string>{"categories"});
    EXPECT_FALSE(tables.isPoiCategoryVisible(70));
    EXPECT_TRUE(tables.isPoiGroupVisible(kLeisure));
    ASSERT_EQ(screen.top(), groups);
    // The group's own flag is separate from its categories: with 70 and 71 both unticked the group
    // stays ticked, and only the partial mark tells that something is hidden.
    EXPECT_EQ(groups->row(rowOf(kLeisure)).selection.checked, 1);
    EXPECT_EQ(groups->row(rowOf(kLeisure)).selection.partial, 1);
}

TEST_F(PoiSelectionTest, TogglingEveryRowTwiceAppliesNothingForRowsTickedAtOpening) {
    PoiGroupsSelectionDialog* groups = showGroups();
    // False means that the next toggle unticks, which is the case while the rows are all ticked;
    // after that toggle it turns true.
    EXPECT_FALSE(groups->selectAllNext());
    groups->handleCommand(PoiSelectionDialog::kToggleAll);
    EXPECT_EQ(groups->row(0).selection.checked, 0);
    EXPECT_TRUE(groups->selectAllNext());
    groups->handleCommand(PoiSelectionDialog::kToggleAll);
    for (size_t i = 0; i < groups->rowCount(); ++i) EXPECT_EQ(groups->row(i).selection.checked, 1);
    screen.destroyAll();
    // What counts is the state at closing against the state at opening. Ticked, unticked and
    // ticked again is no change, so nothing is reported.
    EXPECT_TRUE(host.changes.empty());
}

}  // namespace
}  // namespace korvel
