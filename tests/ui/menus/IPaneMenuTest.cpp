// The band menu: its pages for a given number of rows (never a division by
// zero on a tiny screen), the page button, and the pick with its hold time
// reaching the dialog beneath.
#include "../grid/GridFixture.h"
#include "support/FakeClock.h"
#include "ui/KeyCodes.h"
#include "ui/menus/IPaneMenu.h"

#include <array>

namespace korvel::test {
namespace {

class Owner : public ProbeDialog {
public:
    Owner() : ProbeDialog("Owner") {}
    void onMenuItem(int index, uint32_t held) override { picks.emplace_back(index, held); }
    std::vector<std::pair<int, uint32_t>> picks;
};

TEST(PaneMenuPagesTest, PagesOfTheItemsForTheRowsThatFit) {
    struct Case {
        int items, rows, pages, perPage;
    };
    const Case cases[] = {
        {4, 6, 1, 5},   // the close button and four items fit one page
        {5, 6, 2, 4},   // five already need the page button
        {10, 6, 3, 4},  // 4, 4, 2
        {3, 2, 3, 1},   // two rows: one item a page, no division by zero
        {3, 1, 3, 1},   // one row
        {3, 0, 1, 1},   // nothing fits: one page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, " << c.rows << " rows");
        const int pages = PaneMenuPages::pageCount(c.items, c.rows);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(PaneMenuPages::itemsPerPage(c.rows, pages > 1 ? 2 : 1), c.perPage);
    }
    EXPECT_EQ(PaneMenuPages::rowsPerPage(480), 6);
}

class IPaneMenuTest : public GridTest {
protected:
    IPaneMenu* open(TestScreen& screen, int count) {
        screen.show(new ProbeDialog("root"));
        owner = new Owner;
        screen.show(owner);
        std::vector<SoftKeyBar*> list;
        for (int i = 0; i < count; ++i) list.push_back(&buttons[size_t(i)]);
        auto* menu = new IPaneMenu(list);
        screen.show(menu);
        screen.flush();
        return menu;
    }
    static UIPoint centreOf(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    std::array<SoftKeyBar, 10> buttons;
    Owner* owner = nullptr;
};

TEST_F(IPaneMenuTest, TenItemsTurnThroughThreePagesAndBackToTheFirst) {
    TestScreen screen(800, 480);
    IPaneMenu* menu = open(screen, 10);
    ASSERT_EQ(menu->rowsPerPage(), 6);
    EXPECT_EQ(menu->pageCount(), 3);
    const std::vector<SoftKeyBar*>& shown = menu->shown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown.front(), &menu->closeButton());
    EXPECT_EQ(shown.back(), &menu->pageButton());
    // The close button stands at the bottom, the page button at the top.
    EXPECT_GT(shown.front()->bounds().top, shown.back()->bounds().top);
    const std::vector<size_t> expected{4, 2, 4};
    for (size_t turn = 0; turn < expected.size(); ++turn) {
        const UIPoint page = centreOf(menu->pageButton().bounds());
        screen.onPointerDown(page, true);
        screen.onPointerRelease(page, true);
        EXPECT_EQ(menu->shown().size(), expected[turn] + 2) << "turn " << turn;
        EXPECT_EQ(menu->selectedIndex(), int(menu->shown().size()) - 1);
    }
    EXPECT_EQ(menu->currentPage(), 1);
}

TEST_F(IPaneMenuTest, APickReachesTheOwnerWithItsHoldTimeAndASlideOffPicksNothing) {
    FakeClock clock;
    TestScreen screen(800, 480);
    IPaneMenu* menu = open(screen, 4);
    EXPECT_EQ(menu->pageCount(), 1);
    const UIPoint second = centreOf(buttons[1].bounds());
    screen.onPointerDown(second, true);
    screen.onPointerMove({second.x, 5}, true);
    screen.onPointerRelease({second.x, 5}, true);
    EXPECT_TRUE(owner->picks.empty());
    EXPECT_EQ(screen.top(), menu);

    screen.onPointerDown(second, true);
    clock.advance(800);
    screen.onPointerRelease(second, true);
    ASSERT_EQ(owner->picks.size(), 1u);
    EXPECT_EQ(owner->picks[0].first, 1);
    EXPECT_NEAR(double(owner->picks[0].second), 800.0, 20.0);
    EXPECT_EQ(screen.top(), owner);
}

}  // namespace
}  // namespace korvel::test
