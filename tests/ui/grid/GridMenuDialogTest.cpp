// The header and grid menu dialogs: title and captions, the tool bar,
// choosing items over or in place of the menu, hidden items from the
// configuration, and what taps record for macros.
#include "GridFixture.h"

#include "ui/KeyCodes.h"
#include "ui/grid/GridMenuDialog.h"

namespace korvel::test {
namespace {

class GridMenuTest : public GridTest {
protected:
    // A menu over a root dialog on a screen of the given size.
    GridMenuDialog* showMenu(const GridMenuTable* table, const char* name = "MainMenuDialog", int width = 240,
                             int height = 320, const char* placeholder = nullptr) {
        screen.reset();  // one stack at a time: the old one's end clears the current stack
        screen = std::make_unique<TestScreen>(width, height);
        screen->gesturesEnabled = false;
        screen->canvas().computeIconSize();
        screen->show(new ProbeDialog("root"));
        auto* menu = new GridMenuDialog(table, name, 4);
        if (placeholder != nullptr) menu->hidePlaceholder(placeholder);
        screen->show(menu);
        screen->flush();
        return menu;
    }
    void TearDown() override {
        screen.reset();
        GridTest::TearDown();
    }
    static UIPoint centreOf(const UIElement& e) {
        return {(e.bounds().left + e.bounds().right) / 2, (e.bounds().top + e.bounds().bottom) / 2};
    }
    // Names of the dialogs from the root to the top.
    std::vector<std::string> stackNames() const {
        std::vector<std::string> names;
        for (UIDialog* d = screen->root(); d != nullptr; d = d->next) names.push_back(d->getClassName());
        return names;
    }

    std::unique_ptr<TestScreen> screen;
};

TEST_F(GridMenuTest, TitleCaptionsAndLayoutFollowTheTableAndTheScreen) {
    const GridMenuTable table = mainMenuTable();
    struct Case {
        int width;
        const char* left;
        const char* right;
    };
    for (const Case& c : {Case{240, "Bk", "Mp"}, Case{241, "Back", "Map"}}) {
        GridMenuDialog* menu = showMenu(&table, "MainMenuDialog", c.width, 320);
        EXPECT_EQ(menu->title(), "Main menu");
        EXPECT_EQ(menu->toolBar.leftButton.caption, c.left) << c.width;
        EXPECT_EQ(menu->toolBar.rightButton.caption, c.right) << c.width;
        // The bottom 15 % is the tool bar; the grid fills what lies between.
        EXPECT_EQ(menu->toolBar.bounds().top, 319 - 48);
        EXPECT_EQ(menu->gridRect().top, menu->headerBar.bounds().bottom + 1);
        EXPECT_EQ(menu->gridRect().bottom, 319 - 48 - 1);
        EXPECT_EQ(menu->grid()->cellCount(), 6);
    }
    // Without a table: the default captions and the application's name.
    menuHost.customisation[24] = "Korvel Pro";
    GridMenuDialog* bare = showMenu(nullptr);
    EXPECT_EQ(bare->title(), "Korvel Pro");
    EXPECT_EQ(bare->grid()->cellCount(), 0);
    EXPECT_EQ(bare->toolBar.leftButton.caption, "Bk");
}

TEST_F(GridMenuTest, TheHeaderTitleFormatsOnlyTheTwoNames) {
    loadTexts({{85, "%s %n %s"}});
    menuHost.customisation[3] = "Korvel";
    HeaderDialog* dialog = new HeaderDialog();
    screen = std::make_unique<TestScreen>(240, 320);
    screen->show(dialog);
    // The second name is missing; nothing but the names is substituted.
    EXPECT_EQ(dialog->title(), "Korvel %n ????");
}

TEST_F(GridMenuTest, PushedItemsOpenOverTheMenuAndOthersReplaceIt) {
    struct Case {
        uint8_t push;
        std::vector<std::string> stack;
    };
    for (const Case& c : {Case{1, {"root", "GridMenuDialog", "Opened"}}, Case{0, {"root", "Opened"}}}) {
        const GridMenuTable table = mainMenuTable(c.push);
        GridMenuDialog* menu = showMenu(&table);
        const UIPoint find = centreOf(*menu->cellByCommand(53));
        screen->onPointerDown(find, true);
        screen->onPointerRelease(find, true);
        EXPECT_EQ(openedDialogs, 1);
        EXPECT_EQ(stackNames(), c.stack) << int(c.push);
        // Back from the new dialog.
        screen->onKeyDown(kCommandCloseTop, true, -1);
        screen->onKeyUp(kCommandCloseTop, true, -1);
        openedDialogs = 0;
    }
    // An item without a dialog leaves the menu as it is.
    const GridMenuTable table = mainMenuTable(0);
    GridMenuDialog* menu = showMenu(&table);
    EXPECT_FALSE(menu->activateItem(56));
    EXPECT_FALSE(menu->activateItem(-1));
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "GridMenuDialog"}));
}

TEST_F(GridMenuTest, ConfiguredItemsAreHiddenWithoutCaseAndTheAccountPlaceholderStaysWithTwo) {
    GridMenuTable account = firstItems(3);
    account.items[1].iconName = "dummy_icon";
    struct Case {
        const char* menu;
        std::vector<std::pair<std::string, std::string>> hidden;
        const char* placeholder;
        std::vector<int> shown;
    };
    for (const Case& c : {
             Case{"MainMenuDialog", {{"mainmenudialog", "TELESCOPE"}}, nullptr, {52, 308}},
             Case{"MainMenuDialog", {{"OtherMenu", "telescope"}}, nullptr, {52, 308, 53}},
             // Three visible: the placeholder goes.
             Case{"AccountMenu", {}, "dummy_icon", {52, 53}},
             // Two visible after the configuration: the placeholder stays.
             Case{"AccountMenu", {{"AccountMenu", "wheel"}}, "dummy_icon", {308, 53}},
         }) {
        menuHost.hidden = c.hidden;
        GridMenuDialog* menu = showMenu(&account, c.menu, 240, 320, c.placeholder);
        std::vector<int> shown;
        for (int i = 0; i < menu->grid()->cellCount(); ++i) shown.push_back(menu->grid()->cell(i)->commandId);
        EXPECT_EQ(shown, c.shown) << c.menu;
    }
}

TEST_F(GridMenuTest, TapsRecordWhatTheButtonsSendAndMenuIndexesReplay) {
    menuHost.model = 38;  // the tool bar shows its middle button
    const GridMenuTable table = mainMenuTable();
    GridMenuDialog* menu = showMenu(&table);
    ASSERT_TRUE(menu->toolBar.middleButton.isVisible());
    EXPECT_EQ(menu->commandAt(centreOf(menu->toolBar.middleButton)), GridMenuDialog::kCommandMiddleButton);
    EXPECT_EQ(menu->commandAt(centreOf(menu->toolBar.leftButton)), ENKey_Soft1);
    EXPECT_EQ(menu->commandAt(centreOf(menu->toolBar.rightButton)), ENKey_Soft2);
    EXPECT_EQ(menu->commandAt(centreOf(*menu->cellByCommand(52))), 0);
    menu->toolBar.middleButton.setFlag(kFlagEnabled, false);
    EXPECT_EQ(menu->commandAt(centreOf(menu->toolBar.middleButton)), 0);

    // A tap on a cell records its index; replaying the index chooses it.
    const int index = menu->commandIndexAt(centreOf(*menu->cellByCommand(53)));
    EXPECT_EQ(index, 2);
    screen->onKeyDown(ENKey_Enter, false, index);
    screen->onKeyUp(ENKey_Enter, false, index);
    EXPECT_EQ(openedDialogs, 1);
}

TEST_F(GridMenuTest, ToolBarKeysPressTheirButtonsAndRunOnRelease) {
    const GridMenuTable table = mainMenuTable();
    GridMenuDialog* menu = showMenu(&table);
    screen->onKeyDown(ENKey_Soft1, true, -1);
    EXPECT_TRUE(menu->toolBar.leftButton.hasFlag(kFlagPressed));
    EXPECT_EQ(stackNames().size(), 2u);
    screen->onKeyUp(ENKey_Soft1, true, -1);
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"root"}));

    showMenu(&table);
    screen->onKeyDown(ENKey_Soft2, true, -1);
    screen->onKeyUp(ENKey_Soft2, true, -1);
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"root"}));
    EXPECT_EQ(test::testHosts().stack.refreshes, 1);
}

}  // namespace
}  // namespace korvel::test
