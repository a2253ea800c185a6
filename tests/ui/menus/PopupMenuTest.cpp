// The pop-up menu: which entries it offers, the choice reaching the
// opener, the ways of closing it without a choice, and the close icon.
#include "../grid/GridFixture.h"
#include "ui/DialogId.h"
#include "ui/KeyCodes.h"
#include "ui/menus/PopupMenu.h"

namespace korvel::test {
namespace {

// The screen that opens the menu; it records the entries chosen.
class Opener : public ProbeDialog {
public:
    Opener() : ProbeDialog("Opener") {}
    // The menu reports the command id of the entry, not its position in the grid.
    void itemChosen(int commandId) override { chosen.push_back(commandId); }
    std::vector<int> chosen;
};

// Entry i gets command id 100 + i, so an id tells which source entry it came from. The disabled
// list holds indexes, not ids.
std::vector<PopupMenuEntry> entries(int count, const std::vector<int>& disabled = {}) {
    std::vector<PopupMenuEntry> list;
    for (int i = 0; i < count; ++i) {
        const bool off = std::find(disabled.begin(), disabled.end(), i) != disabled.end();
        list.push_back({100 + i, 0, "wheel", !off});
    }
    return list;
}

// Whole-number division rounds the centre to a pixel, which is close enough for a tap.
UIPoint centreOf(const Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class PopupMenuTest : public GridTest {
protected:
    // Stacks root, opener and menu in that order, so that the opener lies directly beneath the
    // menu and is the one to hear of the choice. Sets the opener member anew on each call; a test
    // that opens several menus sees only the latest opener.
    PopupMenu* open(TestScreen& screen, const std::vector<PopupMenuEntry>& source) {
        screen.show(new ProbeDialog("root"));
        opener = new Opener;
        screen.show(opener);
        auto* menu = new PopupMenu(screen, source);
        screen.show(menu);
        screen.flush();
        return menu;
    }
    static void tap(TestScreen& screen, UIPoint p) {
        screen.onPointerDown(p, true);
        screen.onPointerRelease(p, true);
    }

    Opener* opener = nullptr;
};

TEST_F(PopupMenuTest, OffersTheEnabledOnesAmongTheFirstTwenty) {
    struct Case {
        int count;
        std::vector<int> disabled;
        std::vector<int> shown;
    };
    std::vector<int> first20;
    for (int i = 0; i < 20; ++i) first20.push_back(100 + i);
    std::vector<int> first20But3;
    // The limit of twenty counts source entries before the disabled ones are removed. With 3, 19
    // and 22 disabled, 18 entries are left, ending at 118; 120 does not move up, and 22 lies past
    // the limit anyway.
    for (int i = 0; i < 20; ++i) {
        if (i != 3 && i != 19) first20But3.push_back(100 + i);
    }
    const Case cases[] = {
        {25, {}, first20},
        {25, {3, 19, 22}, first20But3},  // a disabled entry leaves no room for the 21st
        {3, {0, 1, 2}, {}},
        {2, {1}, {100}},
    };
    TestScreen screen(240, 320);
    for (const Case& c : cases) {
        // The menu is built but not shown, as the choice of entries is already made in the
        // constructor.
        PopupMenu menu(screen, entries(c.count, c.disabled));
        std::vector<int> commands;
        for (size_t i = 0; i < size_t(menu.items().itemCount()); ++i) {
            commands.push_back(menu.items().items[i].commandId);
        }
        EXPECT_EQ(commands, c.shown) << c.count;
    }
}

TEST_F(PopupMenuTest, ChoosingAnEntryClosesTheMenuAndTellsTheOpener) {
    TestScreen screen(240, 320);
    PopupMenu* menu = open(screen, entries(3, {1}));
    // The disabled entry has no cell, so cell 1 holds the third source entry, with id 102. The
    // test stops here on a wrong count, before it touches that cell.
    ASSERT_EQ(menu->grid()->cellCount(), 2);
    EXPECT_EQ(menu->grid()->cell(1)->commandId, 102);
    tap(screen, centreOf(menu->grid()->cell(1)->bounds()));
    EXPECT_EQ(opener->chosen, std::vector<int>{102});
    EXPECT_EQ(screen.top(), opener);
}

TEST_F(PopupMenuTest, ClosingWithoutAChoiceTellsTheOpenerNothing) {
    // 0 is not a key here: it selects the tap on the close icon. The casts give the list a single
    // type.
    for (const int key : {int(ENKey_Soft1), int(ENKey_Soft2), int(kCommandCloseTop), 0}) {
        // Each way of closing starts from a fresh screen, opener and menu, so an earlier round
        // cannot affect the next.
        TestScreen screen(240, 320);
        PopupMenu* menu = open(screen, entries(4));
        if (key == 0) {
            tap(screen, centreOf(menu->closeIcon().bounds()));
        } else {
            screen.onKeyDown(key, true, -1);
            screen.onKeyUp(key, true, -1);
        }
        EXPECT_EQ(screen.top(), opener) << key;
        EXPECT_TRUE(opener->chosen.empty()) << key;
    }
}

TEST_F(PopupMenuTest, ChoiceAfterTheOpenerLeftGoesNowhere) {
    TestScreen screen(240, 320);
    PopupMenu* menu = open(screen, entries(2));
    // The opener is taken off beneath the menu (kept, so it can be checked).
    screen.close(opener, true);
    // Calls the menu directly, since only the missing opener matters here and not the path of a
    // tap.
    menu->itemChosen(100);
    EXPECT_TRUE(opener->chosen.empty());
    // The close above kept the dialog, so the screen no longer deletes it and the test has to.
    delete opener;
}

TEST_F(PopupMenuTest, CloseIconSitsOnThePanelCornerAndShrinksNearTheScreenEdge) {
    for (const auto& [width, height] : {std::pair{240, 320}, std::pair{100, 600}}) {
        TestScreen screen(width, height);
        PopupMenu* menu = open(screen, entries(4));
        const Rect& panel = menu->frame().bounds();
        const int r = menu->frame().cornerRadius;
        // The free pixels between the panel's right edge and the last column of the screen.
        const int space = width - 1 - panel.right;
        // Half the icon's width: twice the corner radius where that fits, otherwise 90 % of the
        // free space. With a radius of 12 and 20 free pixels, 20 is below 24, so s is 18.
        const int s = space < 2 * r ? space * 90 / 100 : 2 * r;
        const Rect& icon = menu->closeIcon().bounds();
        EXPECT_EQ(icon.left, panel.right - s) << width;
        EXPECT_EQ(icon.right, panel.right + s) << width;
        EXPECT_EQ(icon.top, panel.top - s) << width;
        // The bottom edge is drawn in by 10, so the icon's area is 2s + 1 wide but only 2s - 9
        // high.
        EXPECT_EQ(icon.bottom, panel.top + s - 10) << width;
        EXPECT_LE(icon.right, width - 1) << width;
        EXPECT_EQ(menu->grid()->bounds().top, panel.top + s / 2 + r) << width;
        // The picture is the largest step no wider than the icon area, with 16 as the floor. For s
        // = 18 the area is 37 wide and the step is 32.
        int size = 16;
        for (int step : {16, 24, 32, 48, 64, 96, 128}) {
            if (step <= icon.right - icon.left + 1) size = step;
        }
        EXPECT_EQ(menu->closeIconSize(), size) << width;
    }
    // The narrow screen is the one that shrinks the icon.
    TestScreen narrow(100, 600);
    // Makes sure the narrow size really takes the 90 % branch; otherwise the loop above could pass
    // without testing it.
    PopupMenu* menu = open(narrow, entries(4));
    EXPECT_LT(narrow.screenWidth() - 1 - menu->frame().bounds().right, 2 * menu->frame().cornerRadius);
}

}  // namespace
}  // namespace korvel::test
