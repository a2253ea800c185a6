// The grid menus: the main menu's kiosk rules, its exit question and its
// destination item without maps, the account captions, the navigation
// menu's item sets and the items it hides while a route is computed, the
// main menu's way to the edition's external programs, and
// the demo card's pictures for every menu tile.
#include "core/io/BufferedFile.h"
#include "datafile/ZbiArchive.h"
#include "fakes/FakeMenuHost.h"
#include "screens/ScreenId.h"
#include "screens/menus/MainMenuDialog.h"
#include "screens/menus/MenuHost.h"
#include "screens/menus/MyKorvelMenuDialog.h"
#include "screens/menus/NavigateMenuDialog.h"
#include "screens/menus/NavigationMenuDialog.h"
#include "screens/route/AlternativeRouteMenuDialog.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"
#include "ui/grid/LauncherMenuDialog.h"

namespace korvel {
namespace {

// Answers the menus' questions from plain fields that a test sets, and records what the menus ask
// for in counters and lists. One object serves as every host argument the menu constructors take,
// so a changed field is seen through all of them.
class MenusHost : public test::FakeMenuHost {
public:
    // The probe's class name carries the dialog id, so a test can check both the request in opened
    // and the screen that really came to the top.
    UIDialog* createScreen(int dialogId, int mode) override {
        opened.emplace_back(dialogId, mode);
        return new test::ProbeDialog("Screen" + std::to_string(dialogId));
    }
    int availableMapCount() override { return maps; }
    // Any other option reads as off, even with kiosk set.
    bool profileOption(std::string_view key) override { return kiosk && key == "EnableKioskMode"; }
    std::string configText(std::string_view dictionary, std::string_view key) override {
        return dictionary == "MyKorvel" && key == "UseResources" ? useResources : "";
    }
    // One flag answers this and the next two questions, so a test cannot have traffic while
    // offline; clearing it also takes away the online items.
    bool trafficFeature() override { return traffic; }
    bool trafficOn() override { return traffic; }
    bool onlineAvailable() override { return traffic; }
    RouteMenuState routeState() override { return route; }
    void quit() override { ++quits; }
    std::string editionName() override { return "Korvel"; }
    bool hasExternalPrograms() override { return !programs.empty(); }
    void navigateHome() override { ++homeRoutes; }
    void setHome(UIPoint position) override { home = position; }

    // One map by default, so the destination item leads to navigation unless a test sets this to
    // 0.
    int maps = 1;
    bool kiosk = false;
    bool traffic = false;
    std::string useResources;
    RouteMenuState route;
    std::vector<std::pair<int, int>> opened;
    int quits = 0;
    std::vector<std::string> programs;
    int homeRoutes = 0;
    // A value no test sets, so a home position that was really stored can be told from none.
    UIPoint home{-1, -1};
};

struct MenusTest : test::UiTest {
    void SetUp() override {
        test::UiTest::SetUp();
        // The %s in text 426 takes the edition name, so "My %s" becomes "My Korvel". Text 543 is
        // expected as plain "Account", with nothing in place of its %s.
        loadTexts({{426, "My %s"}, {543, "Account%s"}, {98, "Leave %s?"}});
        // The root that closeToRoot returns to between the passes of a loop.
        screen.show(new test::ProbeDialog("Map"));
    }
    void TearDown() override {
        // The menus go first, while the base fixture they were built on is still set up.
        screen.destroyAll();
        test::UiTest::TearDown();
    }
    MenuContext context() { return {menus, screen}; }
    template <typename Menu>
    Menu* show(Menu* menu) {
        // Hands back the same pointer in its own type, so that a test can create, show and keep a
        // menu in one expression. The screen owns the menu from here on.
        screen.show(menu);
        return menu;
    }
    std::string caption(GridMenuDialog& menu, int command) {
        const IconGridButton* cell = menu.cellByCommand(command);
        // A missing cell gives a readable mismatch in the test output instead of a null access.
        return cell != nullptr ? cell->caption.text() : std::string("(none)");
    }

    // A key on the question on top.
    void answer(int key) {
        screen.onKeyDown(key, true, -1);
        screen.onKeyUp(key, true, -1);
    }

    // Declared before the screen and therefore destroyed after it, so the host outlives the
    // dialogs that refer to it.
    MenusHost menus;
    test::TestScreen screen{800, 480};
};

TEST_F(MenusTest, KioskModeDropsTheExitItemAndTheLeftKeyIsNeverShown) {
    for (bool kiosk : {false, true}) {
        // Set before the menu is built, and a new menu is made for each value.
        menus.kiosk = kiosk;
        auto* menu = show(new MainMenuDialog(context()));
        // Both sides are booleans: the exit cell must be missing in kiosk mode and present
        // otherwise, which takes the count from 6 to 5.
        EXPECT_EQ(menu->cellByCommand(MainMenuDialog::kExit) == nullptr, kiosk);
        EXPECT_EQ(menu->grid()->cellCount(), kiosk ? 5 : 6);
        EXPECT_FALSE(menu->toolBar.leftButton.isVisible());
        screen.closeToRoot();
    }
}

// The edition's external programs are behind the middle button, which an
// edition without programs does not show.
TEST_F(MenusTest, TheMiddleButtonOpensTheEditionsProgramsWhenItListsSome) {
    for (bool listed : {false, true}) {
        // The edition's list as the menu host and the launcher read it.
        menus.programs = test::testHosts().stack.programs =
            listed ? std::vector<std::string>{"viewer.sh"} : std::vector<std::string>{};
        auto* menu = show(new MainMenuDialog(context()));
        EXPECT_EQ(menu->toolBar.middleButton.isVisible(), listed);
        // Sent in both passes, also while the button is hidden: without programs the command must
        // leave the menu on top.
        menu->handleCommand(GridMenuDialog::kCommandMiddleButton);
        EXPECT_EQ(screen.top() != menu, listed);
        EXPECT_EQ(dynamic_cast<LauncherMenuDialog*>(screen.top()) != nullptr, listed);
        screen.closeToRoot();
    }
}

TEST_F(MenusTest, OnlyYesToTheOpenExitQuestionQuits) {
    auto* menu = show(new MainMenuDialog(context()));
    menu->activateItem(MainMenuDialog::kExit);
    EXPECT_EQ(menu->pendingQuestion(), MainMenuDialog::kExitQuestion);
    // No has to close the question and also clear the pending id; otherwise the Yes sent below
    // would still count as its answer.
    answer(ENKey_Soft2);  // No
    EXPECT_EQ(screen.top(), menu);
    EXPECT_EQ(menu->pendingQuestion(), 0);
    menu->handleCommand(ENKey_Yes);  // a Yes of some other pane
    EXPECT_EQ(menus.quits, 0);
    // The question has to be asked again, since the first one was used up by the No.
    menu->activateItem(MainMenuDialog::kExit);
    answer(ENKey_Soft1);  // Yes
    EXPECT_EQ(menus.quits, 1);
}

TEST_F(MenusTest, WithoutMapsTheDestinationItemOffersTheStore) {
    menus.maps = 0;
    auto* menu = show(new MainMenuDialog(context()));
    menu->activateItem(MainMenuDialog::kDestination);
    // Stops the test here if nothing was opened, because the next line reads the first element.
    ASSERT_EQ(menus.opened.size(), 1u);
    EXPECT_EQ(menus.opened[0].first, kStoreListDialog);
    // The menu stays the same object, so this shows that the map count is read when the item is
    // chosen and not when the menu is built.
    menus.maps = 1;
    menu->activateItem(MainMenuDialog::kDestination);
    ASSERT_EQ(menus.opened.size(), 2u);
    EXPECT_EQ(menus.opened[1].first, kNavigateMenuDialog);
    EXPECT_EQ(screen.top()->getClassName(), "Screen" + std::to_string(kNavigateMenuDialog));
}

TEST_F(MenusTest, TheAccountCaptionFollowsTheConfiguration) {
    // An empty value stands for a missing entry and gives the same caption as "0".
    const std::pair<const char*, const char*> cases[] = {{"1", "Account"}, {"0", "My Korvel"}, {"", "My Korvel"}};
    for (auto [value, expected] : cases) {
        menus.useResources = value;
        auto* menu = show(new MainMenuDialog(context()));
        EXPECT_EQ(caption(*menu, MainMenuDialog::kAccount), expected) << value;
        screen.closeToRoot();
    }
}

TEST_F(MenusTest, TheNavigationMenuSetsAndTheItemsHiddenWhileComputing) {
    // These fields are set before open, which picks the item set from the route state.
    menus.route.active = true;
    menus.route.itineraryNavigated = true;
    menus.traffic = true;
    // The result is not on the screen yet. The cast gives null if open chose the main menu
    // instead, and the assertion below stops the test before that is shown.
    auto* menu = dynamic_cast<NavigationMenuDialog*>(NavigationMenuDialog::open(context(), menus, menus, menus));
    ASSERT_NE(menu, nullptr);
    show(menu);
    EXPECT_EQ(menu->itemSet(), NavigationMenuSet::RoadWithItinerary);
    // Nine items at six per page, so the grid spans two pages.
    EXPECT_EQ(menu->grid()->cellCount(), 9);
    EXPECT_EQ(menu->grid()->perPage(), 6);
    menus.route.computing = true;
    // The open menu looks at the route state again when it is laid out, so items come and go
    // without building a new menu.
    screen.relayoutAll();
    for (int command : {NavigationMenuDialog::kDestination, NavigationMenuDialog::kRoadBook,
                        NavigationMenuDialog::kAlternativeRoute}) {
        EXPECT_EQ(menu->cellByCommand(command), nullptr) << command;
    }
    // Both fields change before one layout: the road book item must return while the traffic item
    // stays away for its own reason.
    menus.route.computing = false;
    menus.traffic = false;
    screen.relayoutAll();
    EXPECT_NE(menu->cellByCommand(NavigationMenuDialog::kRoadBook), nullptr);
    EXPECT_EQ(menu->cellByCommand(NavigationMenuDialog::kRefreshTraffic), nullptr) << "traffic switched off";
    const std::pair<NavigationMenuSet, int> counts[] = {
        {NavigationMenuSet::Road, 8}, {NavigationMenuSet::DirectWithItinerary, 6}, {NavigationMenuSet::Direct, 5}};
    // Traffic is on again, since the expected counts include the items that depend on it.
    menus.traffic = true;
    for (auto [set, count] : counts) {
        // The constructor takes the set directly, so the route state can stay as it is while the
        // other sets are counted.
        auto* other = show(new NavigationMenuDialog(context(), menus, menus, menus, {0, 0}, set));
        EXPECT_EQ(other->grid()->cellCount(), count);
        // The first pass also closes the menu shown at the start of the test, so that pointer must
        // not be used from here on.
        screen.closeToRoot();
    }
    menus.route.active = false;
    // This dialog is never shown, so no screen takes it over and the test has to delete it itself.
    std::unique_ptr<UIDialog> idle(NavigationMenuDialog::open(context(), menus, menus, menus));
    EXPECT_STREQ(idle->getClassName(), "MainMenuDialog") << "without a route the main menu opens";
}

TEST_F(MenusTest, HomeIsNoChoiceWhileTheRouteLeadsThere) {
    // The item is hidden by comparing names: the destination has to equal this text, which is why
    // both are "Home".
    loadTexts({{NavigateMenuDialog::kHomeName, "Home"}});
    menus.route.active = true;
    menus.route.destinationName = "Home";
    auto* menu = show(new NavigateMenuDialog(context(), menus, menus, menus));
    EXPECT_EQ(menu->cellByCommand(NavigateMenuDialog::kHome), nullptr);
    EXPECT_EQ(menu->cellByCommand(NavigateMenuDialog::kOnlineSearch), nullptr) << "offline";
    menus.route.destinationName = "Vaduz";
    screen.relayoutAll();
    EXPECT_NE(menu->cellByCommand(NavigateMenuDialog::kHome), nullptr);
}

// Home chosen on the location screen opened from the destination menu is
// set, and the route there starts once the menu is back on top; a later
// return to the menu (from any screen above it) routes nowhere.
TEST_F(MenusTest, HomeSetFromTheDestinationMenuIsRoutedToOnce) {
    auto* menu = show(new NavigateMenuDialog(context(), menus, menus, menus));
    // A plain probe takes the place of the location screen, so the test itself makes the call that
    // hands over the point.
    auto* location = new test::ProbeDialog("LocationScreen");
    screen.show(location);
    // The location screen hands its point to the screen below it.
    menu->onLocationChosen(UIPoint{120, 340});
    EXPECT_EQ(menus.homeRoutes, 0) << "not while the location screen shows";
    // Closing puts the menu back on top, and that return is what starts the route.
    screen.close(location, false);
    EXPECT_EQ(menus.home.x, 120);
    EXPECT_EQ(menus.homeRoutes, 1);
    // Two more returns, so that a request left pending after the first route would show up as a
    // higher count.
    for (int visit = 0; visit < 2; ++visit) {
        auto* above = new test::ProbeDialog("Above");
        screen.show(above);
        screen.close(above, false);
    }
    EXPECT_EQ(menus.homeRoutes, 1) << "a later return to the menu routed Home again";
}

TEST_F(MenusTest, TheDemoCardHoldsEveryTilesPictureAtEveryIconSize) {
    ZbiArchive images;
    ASSERT_TRUE(images.open(std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/images.zbi")) << images.lastError();
    // These menus are never shown; just their item tables are read, and the array deletes them at
    // the end.
    std::unique_ptr<GridMenuDialog> grids[] = {
        std::make_unique<MainMenuDialog>(context()), std::make_unique<MyKorvelMenuDialog>(context(), menus, menus),
        std::make_unique<NavigateMenuDialog>(context(), menus, menus, menus),
        std::make_unique<NavigationMenuDialog>(context(), menus, menus, menus, UIPoint{0, 0},
                                               NavigationMenuSet::RoadWithItinerary),
        std::make_unique<AlternativeRouteMenuDialog>(context(), menus)};
    for (const auto& menu : grids) {
        const GridMenuTable& table = *menu->items();
        std::vector<std::string> names;
        for (const GridMenuItem& item : table.items) {
            if (item.iconName != nullptr) names.emplace_back(item.iconName);
        }
        // The traffic tile swaps to this picture while a traffic job runs.
        if (dynamic_cast<NavigationMenuDialog*>(menu.get()) != nullptr) names.emplace_back("cancel_update_traffic");
        // Guards the loops below, which would pass without checking anything if a table had lost
        // its items or icon names.
        ASSERT_GE(names.size(), 4u) << menu->getClassName();
        for (const std::string& name : names) {
            for (const uint16_t size : table.header.iconSizes) {
                // The folder is the size with at least two digits: 8 gives "08/" and 48 gives
                // "48/" before the name.
                const std::string entry = (size < 10 ? "0" : "") + std::to_string(size) + "/" + name;
                BufferedFile picture;
                uint32_t bytes = 0;
                EXPECT_TRUE(images.openEntry(entry, picture, bytes)) << menu->getClassName() << ": " << entry;
            }
        }
    }
}

}  // namespace
}  // namespace korvel
