// The icon grid: cells from the table, pages, icon sizes, focus keys, taps,
// page buttons, and the drags that slide, turn a page or spring back.
#include "GridFixture.h"

#include "graphics/image/Image.h"
#include "ui/KeyCodes.h"

#include <set>

namespace korvel::test {
namespace {

// A screen holding one grid in a rectangle; pen and keys go to the grid.
class GridHolder : public ProbeDialog {
public:
    // An empty area gives the grid the whole dialog. The callback writes to chosen, which is
    // declared after grid and so constructed later: it may run only once the holder is complete.
    GridHolder(const GridMenuTable* table, int perPage, int popup, Rect area)
        : ProbeDialog("GridHolder"),
          grid(
              table, perPage,
              [this](UIDialog*, int command, uint32_t held) {
                  chosen.push_back({command, int(held)});
              },
              popup),
          area_(area) {
        addChild(&grid);
    }
    // The grid is a member, not a heap object, and is destroyed before the base class destructor
    // runs. Taking it off the child list first keeps the base from meeting a dead child.
    ~GridHolder() override { removeAllChildren(); }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        grid.layout(area_.isEmpty() ? r : area_, canvas);
    }
    void handlePointer(int kind, PointerEvent& event) override { grid.handlePointer(kind, event); }
    void handleEvent(int kind, intptr_t id) override { grid.handleEvent(kind, id); }

    IconGrid grid;
    std::vector<Event> chosen;  // command and hold milliseconds

private:
    Rect area_;
};

class IconGridTest : public GridTest {
protected:
    // Replaces the screen and returns its new holder. References taken from an earlier call, such
    // as g4 in the first test, must not be used after the next one.
    GridHolder& show(const GridMenuTable& table, int perPage = 4, int width = 240, int height = 320, Rect area = Rect{},
                     int popup = 0) {
        screen.reset();  // one stack at a time: the old one's end clears the current stack
        screen = std::make_unique<TestScreen>(width, height);
        screen->gesturesEnabled = false;
        holder = new GridHolder(&table, perPage, popup, area);
        screen->show(holder);
        screen->flush();
        return *holder;
    }
    void TearDown() override {
        // The screen goes down before the base fixture, so its dialogs end while what GridTest set
        // up still stands.
        screen.reset();
        GridTest::TearDown();
    }
    // The columns and rows the shown cells stand in.
    static std::pair<int, int> shape(const IconGrid& g) {
        std::set<int> lefts, tops;
        for (int i = 0; i < g.cellCount(); ++i) {
            if (!g.cell(i)->isVisible()) continue;
            lefts.insert(g.cell(i)->bounds().left);
            tops.insert(g.cell(i)->bounds().top);
        }
        return {int(lefts.size()), int(tops.size())};
    }
    UIPoint centre(int cell) const {
        const Rect& b = holder->grid.cell(cell)->bounds();
        return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }
    void key(int code) {
        screen->onKeyDown(code, true, -1);
        screen->onKeyUp(code, true, -1);
    }
    // A drag from one point to another in steps of 5 pixels.
    void drag(UIPoint from, int dx) {
        screen->onPointerDown(from, true);
        const int step = dx < 0 ? -5 : 5;
        for (int moved = step; std::abs(moved) <= std::abs(dx); moved += step) {
            screen->onPointerMove({from.x + moved, from.y}, true);
        }
        screen->onPointerRelease({from.x + dx, from.y}, true);
    }

    std::unique_ptr<TestScreen> screen;
    // Points into the current screen's stack and is good only until that screen is reset.
    GridHolder* holder = nullptr;
};

TEST_F(IconGridTest, PagesFollowTheShownItems) {
    const GridMenuTable four = firstItems(4);
    IconGrid& g4 = show(four).grid;
    EXPECT_FALSE(g4.nextArrow.isVisible());

    const GridMenuTable five = firstItems(5);
    IconGrid& g = show(five).grid;
    // There is a cell for each item from the start, not just for the page shown; the fifth exists
    // but is hidden.
    EXPECT_EQ(g.cellCount(), 5);
    EXPECT_EQ(shape(g), std::make_pair(2, 2));
    EXPECT_EQ(g.firstVisible(), 0);
    EXPECT_EQ(g.lastVisible(), 3);
    EXPECT_TRUE(g.nextArrow.isVisible());
    EXPECT_FALSE(g.prevArrow.isVisible());
    EXPECT_FALSE(g.cell(4)->isVisible());
    EXPECT_TRUE(g.cell(0)->hasFlag(kFlagActive));
    EXPECT_EQ(g.cell(1)->caption.text(), "My Korvel");
    EXPECT_EQ(g.cell(2)->commandId, 53);
}

TEST_F(IconGridTest, LandscapeUsesTheOwnersOrderInTwoRows) {
    const GridMenuTable five = firstItems(5);
    screen.reset();
    screen = std::make_unique<TestScreen>(400, 240);
    holder = new GridHolder(&five, 4, 0, Rect{});
    // The order has to be in place before the dialog is shown, which is why this test does not use
    // show(). It maps cells to table items: cell 0 takes item 4, whose command is 55, and
    // itemIndex keeps the place in the table.
    holder->grid.landscapeOrder = {4, 3, 2, 1, 0};
    screen->show(holder);
    const IconGrid& g = holder->grid;
    EXPECT_TRUE(g.landscape());
    EXPECT_EQ(shape(g), std::make_pair(2, 2));  // three columns, capped at 4 / 2
    EXPECT_EQ(g.cell(0)->commandId, 55);
    EXPECT_EQ(g.cell(0)->itemIndex, 4);
}

TEST_F(IconGridTest, IconSizeFitsTheCellHeight) {
    const GridMenuTable four = firstItems(4);
    struct Case {
        int popup, cellHeight, size;
    };
    for (const Case& c : {Case{0, 100, 64}, Case{0, 200, 96}, Case{0, 260, 128}, Case{1, 150, 64}}) {
        // Two rows: the height holds two cells and, in the menu style, three gaps.
        const int gaps = c.popup ? 0 : 3 * IconGrid::kMenuGap;
        const int height = 2 * c.cellHeight + gaps;
        // The rectangle's bottom is inclusive, hence height - 1: two pop-up cells of 150 need 300
        // rows, 0 to 299.
        IconGrid& g = show(four, 4, 240, 600, Rect{0, 0, 239, height - 1}, c.popup).grid;
        // A cell's rectangle takes in the row below its height.
        ASSERT_EQ(g.cell(0)->bounds().bottom - g.cell(0)->bounds().top, c.cellHeight);
        EXPECT_EQ(g.iconSize(), c.size) << c.cellHeight;
        EXPECT_EQ(g.cell(0)->iconName, std::to_string(c.size) + "/wheel");
        ASSERT_NE(g.cell(0)->icon(), nullptr);
        EXPECT_EQ(g.cell(0)->icon()->width, c.size);
    }
}

TEST_F(IconGridTest, HiddenItemsLeaveNoGapAndBadPageSizesAreRaised) {
    const GridMenuTable table = mainMenuTable();
    screen = std::make_unique<TestScreen>(240, 320);
    holder = new GridHolder(&table, 0, 0, Rect{});
    // Hidden before the grid is shown, so the cells are made without it. Item 1 is command 308;
    // with it gone, 53 moves up from cell 2 to cell 1.
    holder->grid.hide(308);
    screen->show(holder);
    const IconGrid& g = holder->grid;
    // A page size of 0 is raised to 2.
    EXPECT_EQ(g.perPage(), 2);
    EXPECT_EQ(g.cellCount(), 5);
    EXPECT_EQ(g.cell(1)->commandId, 53);
    EXPECT_TRUE(g.cell(1)->isVisible()) << "beside the first, where the hidden one would stand";
    EXPECT_EQ(g.lastVisible(), 1);
}

TEST_F(IconGridTest, MoreItemsThanAFixedTableHeldGetACellEach) {
    GridMenuTable big = mainMenuTable();
    const GridMenuItem sample = big.items[0];
    big.items.clear();
    for (int i = 0; i < 40; ++i) {
        GridMenuItem item = sample;
        item.commandId = 1000 + i;
        big.items.push_back(item);
    }
    // An empty item closes the table and gets no cell: the count below is 40, not 41.
    big.items.push_back(GridMenuItem{});
    IconGrid& g = show(big, 6).grid;
    EXPECT_EQ(g.cellCount(), 40);
    // Seven pages: the last one shows the 40th item.
    for (int page = 1; page < 7; ++page) {
        EXPECT_TRUE(g.nextArrow.isVisible()) << page;
        g.pageForward();
        after(1000);
    }
    EXPECT_FALSE(g.nextArrow.isVisible());
    EXPECT_EQ(g.lastVisible(), 39);
}

TEST_F(IconGridTest, UpAndDownWrapWithinTheColumn) {
    const GridMenuTable five = firstItems(5);
    IconGrid& g = show(five).grid;
    key(ENKey_Up);
    // Cells are numbered down the columns: 0 and 1 share the first, 2 and 3 the second. That is
    // why Right adds two, a whole column, to the index.
    EXPECT_EQ(g.focus(), 1);  // from the top to the bottom of the column
    key(ENKey_Down);
    EXPECT_EQ(g.focus(), 0);  // from the bottom back to the top
    key(ENKey_Right);
    EXPECT_EQ(g.focus(), 2);
    EXPECT_TRUE(g.cell(2)->hasFlag(kFlagActive));
    EXPECT_FALSE(g.cell(0)->hasFlag(kFlagActive));
    key(ENKey_Enter);
    EXPECT_EQ(holder->chosen, (std::vector<ProbeDialog::Event>{{53, 0}}));
}

TEST_F(IconGridTest, ATapChoosesOnlyWhenPressAndReleaseMeetTheSameCell) {
    const GridMenuTable four = firstItems(4);
    IconGrid& g = show(four).grid;
    screen->onPointerDown(centre(1), true);
    EXPECT_TRUE(g.cell(1)->hasFlag(kFlagPressed));
    // The time between press and release is handed on with the command as the hold time, here 120
    // ms.
    clock.advance(120);
    screen->onPointerRelease(centre(1), true);
    EXPECT_EQ(holder->chosen, (std::vector<ProbeDialog::Event>{{308, 120}}));
    EXPECT_FALSE(g.cell(1)->hasFlag(kFlagPressed));

    // Both ends lie on cells, but on different ones, so the list of choices stays at the one from
    // the first tap.
    screen->onPointerDown(centre(2), true);
    screen->onPointerRelease(centre(3), true);
    EXPECT_EQ(holder->chosen.size(), 1u);
}

TEST_F(IconGridTest, APageButtonTurnsOnlyWhenPressedAndReleasedOnIt) {
    const GridMenuTable five = firstItems(5);
    IconGrid& g = show(five).grid;
    const Rect& arrow = g.nextArrow.bounds();
    const UIPoint onArrow{(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2};
    screen->onPointerDown(centre(0), true);
    screen->onPointerRelease(onArrow, true);
    after(1000);
    EXPECT_EQ(g.firstVisible(), 0);

    screen->onPointerDown(onArrow, true);
    EXPECT_TRUE(g.nextArrow.hasFlag(kFlagPressed));
    screen->onPointerRelease(onArrow, true);
    EXPECT_TRUE(g.slideRunning());
    after(1000);
    EXPECT_FALSE(g.slideRunning());
    // Five items in two rows make three columns. A full page further would begin at the third
    // column, but the grid stops where the last page is still full, so columns two and three show,
    // cells 2 to 4.
    EXPECT_EQ(g.firstVisible(), 2);
    EXPECT_TRUE(g.cell(4)->isVisible());
    EXPECT_TRUE(g.prevArrow.isVisible());
    EXPECT_FALSE(g.nextArrow.isVisible());
    // The focus moves on by a page, onto a cell of the new page.
    EXPECT_EQ(g.focus(), 4);
    EXPECT_TRUE(g.cell(4)->hasFlag(kFlagActive));
}

TEST_F(IconGridTest, AQuarterWidthDragTurnsAPageAndAShorterOneSlidesBack) {
    const GridMenuTable five = firstItems(5);
    IconGrid& g = show(five).grid;
    // The quarter is rounded up: 243 / 4 = 60 pixels. The first drag covers 50 and falls short,
    // the second exactly 60, so the limit itself already turns the page.
    const int quarter = (240 + 3) / 4;
    drag(centre(2), -(quarter - 10));
    // Checked before any time passes: the release leaves the content where the pen dragged it, and
    // the slide back needs the clock.
    EXPECT_LT(g.content().left, 0);
    after(1000);
    EXPECT_EQ(g.content().left, 0);
    EXPECT_EQ(g.firstVisible(), 0);

    drag(centre(2), -quarter);
    after(1000);
    EXPECT_EQ(g.firstVisible(), 2);
    const Rect& cell = g.cell(0)->bounds();
    // The page moved by one column only, the width of a cell plus one gap. The + 1 is there
    // because right is inclusive: a cell from 5 to 114 is 110 wide.
    EXPECT_EQ(g.content().left, -(cell.right - cell.left + 1 + g.gap()));

    drag(centre(3), quarter);
    after(1000);
    EXPECT_EQ(g.firstVisible(), 0);
    EXPECT_EQ(g.content().left, 0);
}

TEST_F(IconGridTest, DraggingPastTheFirstColumnMovesAtHalfSpeedAndSpringsBack) {
    const GridMenuTable five = firstItems(5);
    IconGrid& g = show(five).grid;
    const UIPoint from = centre(0);
    screen->onPointerDown(from, true);
    for (int x = 5; x <= 60; x += 5) screen->onPointerMove({from.x + x, from.y}, true);
    // A copy, not a reference, so the later check compares the sprung-back position with the one
    // at the end of the pull.
    const int pulled = g.content().left;
    EXPECT_GT(pulled, 0);
    EXPECT_NEAR(pulled, 30, 4);  // half of the pen's way
    screen->onPointerRelease({from.x + 60, from.y}, true);
    EXPECT_TRUE(g.springRunning());
    // Partway through the spring the content is already nearer its place; the longer wait below
    // lets it come to rest at exactly 0.
    after(200);
    EXPECT_LT(g.content().left, pulled);
    after(3000);
    EXPECT_FALSE(g.springRunning());
    EXPECT_EQ(g.content().left, 0);
    EXPECT_EQ(g.firstVisible(), 0);
}

}  // namespace
}  // namespace korvel::test
