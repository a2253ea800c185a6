// The row container and the list pane: rows built only where visible,
// odd and even colours by item index, drag, fling, keys, the scroll bar.
#include "ListFixture.h"
#include "core/threading/WindowTimer.h"
#include "fakes/FakeToolkitEnvironment.h"
#include "graphics/canvas/RasterCanvas.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/lists/UIRow.h"
#include "ui/theme/UIScheme.h"

#include <cmath>

namespace korvel {
namespace {

using test::ListTest;
using test::rgb565;

TEST_F(ListTest, AnEmptyOrMissingListShowsOnlyTheEmptyText) {
    std::vector<ListItem*> none;
    for (std::vector<ListItem*>* source : {&none, static_cast<std::vector<ListItem*>*>(nullptr)}) {
        showList(source);
        EXPECT_EQ(container().childCount(), 0);
        EXPECT_TRUE(container().emptyTextVisible());
        EXPECT_EQ(container().spaceBelow(), 320);
        EXPECT_FALSE(list->pane.scrollBar().isVisible());
    }
}

TEST_F(ListTest, RowsAlternateByItemIndexWhateverTheScrollPosition) {
    showList(rows(40));
    const UIScheme& scheme = UIScheme::current();
    auto colourAt = [&](int y) { return screen.pixel(2, y); };
    const uint16_t odd = rgb565(scheme.ListRowBackgroundOddColor);
    const uint16_t even = rgb565(scheme.ListRowBackgroundEvenColor);
    const uint16_t selected = rgb565(scheme.ListRowSelectedColor);
    EXPECT_EQ(colourAt(rowHeight / 2), selected);  // item 0 is selected after a relayout
    EXPECT_EQ(colourAt(rowHeight + rowHeight / 2), even);
    EXPECT_EQ(colourAt(2 * rowHeight + rowHeight / 2), odd);

    // Scrolled by one row: item 1 is on top and keeps its even colour.
    container().scrollToPercent(float(rowHeight) * 100.0f / float(container().maxScroll()));
    screen.flush();
    EXPECT_EQ(container().firstIndex(), 1);
    EXPECT_EQ(colourAt(rowHeight / 2), even);
    EXPECT_EQ(colourAt(rowHeight + rowHeight / 2), odd);
}

TEST_F(ListTest, AThousandItemsScrollWithOnlyTheVisibleRowsBuilt) {
    showList(rows(1000));
    const int visible = 320 / rowHeight + 1;
    EXPECT_EQ(container().childCount(), visible);
    EXPECT_EQ(container().contentHeight(), 1000 * rowHeight);
    container().resetRowsBuilt();
    container().scrollToPercent(50);
    EXPECT_EQ(container().rowsBuilt(), uint64_t(visible));  // no measuring on a scroll step
    EXPECT_EQ(container().childCount(), visible);
    EXPECT_EQ(container().firstIndex(), container().scrollOffset() / rowHeight);
    container().scrollToPercent(100);
    EXPECT_EQ(container().lastIndex(), 999);
}

TEST_F(ListTest, ScrollPositionsOffTheContentAreClamped) {
    showList(rows(50));
    for (float p : {-20.0f, 250.0f, NAN}) {
        container().scrollToPercent(p);
        EXPECT_GE(container().scrollOffset(), 0);
        EXPECT_LE(container().scrollOffset(), container().maxScroll());
        EXPECT_GE(container().scrollPercent(), 0.0f);
        EXPECT_LE(container().scrollPercent(), 100.0f);
    }
}

TEST_F(ListTest, ContentThatFitsDoesNotScroll) {
    showList(rows(3));
    EXPECT_FALSE(container().scrollToPercent(60));
    press(100, 40);
    move(100, 10);
    move(100, -60);
    release(100, -60);
    EXPECT_EQ(container().scrollOffset(), 0);
    EXPECT_EQ(container().firstRowTop(), 0);
}

TEST_F(ListTest, FifteenPixelsPressSixteenScrollWithoutActivating) {
    showList(rows(40));
    // 15 px: the row stays pressed and activates on release.
    press(100, 3 * rowHeight + 5);
    move(100, 3 * rowHeight + 20);
    EXPECT_EQ(container().scrollOffset(), 0);
    release(100, 3 * rowHeight + 20);
    EXPECT_EQ(list->commands, (std::vector<int>{1}));
    EXPECT_EQ(container().selectedItem(), 3);

    // 16 px: the list scrolls and the release does nothing.
    list->commands.clear();
    press(100, 5 * rowHeight + 30);
    move(100, 5 * rowHeight + 14);
    EXPECT_EQ(container().scrollOffset(), 16);
    release(100, 5 * rowHeight + 14);
    EXPECT_TRUE(list->commands.empty());
}

// The selection moved by keys (as a screen scrolling to its current item
// moves it): the first tap on the row the pen pressed before selects and
// activates it at once.
TEST_F(ListTest, ATapActsAfterTheSelectionMovedWithoutThePen) {
    showList(rows(5));
    press(100, rowHeight / 2);
    release(100, rowHeight / 2);
    for (int i = 0; i < 2; ++i) screen.onKeyDown(ENKey_Down, true, -1);
    ASSERT_EQ(container().selectedItem(), 2);
    list->commands.clear();
    press(100, rowHeight / 2);
    release(100, rowHeight / 2);
    EXPECT_EQ(container().selectedItem(), 0);
    EXPECT_EQ(list->commands, (std::vector<int>{1})) << "the tap on the first row was ignored";
}

struct FlingTest : ListTest {
    FlingTest() {
        setAppTimer(&timer);
        timer.start();
    }
    ~FlingTest() override {
        screen.destroyAll();
        setAppTimer(nullptr);
    }
    void after(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 5) {
            clock.advance(5);
            timer.tick();
        }
    }
    test::FakeClock clock;
    test::TestMessageLoop loop;
    WindowTimer timer{&loop};
};

TEST_F(FlingTest, AFlingDecaysAndAPressStopsIt) {
    showList(rows(200));
    // 8000 px/s: 200 px per 25 ms tick, upward stroke scrolls down.
    list->pane.fling(3, 8000, {100, 300}, {100, 100});
    EXPECT_TRUE(container().flinging());
    EXPECT_EQ(container().selectedItem(), -1);
    after(100);
    const int moving = container().scrollOffset();
    EXPECT_GT(moving, 200);

    ASSERT_TRUE(container().flinging());
    press(100, 100);  // stops it, and is not a tap on the row
    EXPECT_FALSE(container().flinging());
    after(200);
    EXPECT_EQ(container().scrollOffset(), moving);
    release(100, 100);
    EXPECT_TRUE(list->commands.empty());

    // Slower than 8 px per tick never starts; every fling ends by 1500 ms.
    list->pane.fling(3, 300, {100, 300}, {100, 100});
    EXPECT_FALSE(container().flinging());
    list->pane.fling(3, 2000, {100, 300}, {100, 100});
    after(2000);  // 60 steps of 25 ms at the most
    EXPECT_FALSE(container().flinging());
    // A stroke that ends outside the pane does nothing.
    const int offset = container().scrollOffset();
    list->pane.fling(3, 8000, {100, 300}, {100, -50});
    EXPECT_EQ(container().scrollOffset(), offset);
}

TEST_F(FlingTest, RowsScrolledAwayLeaveNoLabelOnTheTickList) {
    showList(rows(200));
    // The title and the second line of each row on screen, nothing more.
    EXPECT_EQ(list->tickReceivers().size(), size_t(2 * container().childCount()));
    for (float p : {10.0f, 50.0f, 90.0f}) {
        container().scrollToPercent(p);
        EXPECT_EQ(list->tickReceivers().size(), size_t(2 * container().childCount()));
        after(100);  // ticks reach only live labels
    }
}

TEST_F(ListTest, KeysScrollByTheHiddenPartAndTallItemsByATenth) {
    // Five rows and a half fit; the last item is the partly hidden sixth.
    list = nullptr;
    rows(6);
    auto* dialog = showList(&items);
    dialog->listRect = {0, 0, 239, rowHeight * 5 + rowHeight / 2 - 1};
    screen.relayoutAll();
    for (int i = 0; i < 4; ++i) screen.onKeyDown(ENKey_Down, true, -1);
    EXPECT_EQ(container().selectedItem(), 4);
    EXPECT_EQ(container().scrollOffset(), 0);
    screen.onKeyDown(ENKey_Down, true, -1);
    EXPECT_EQ(container().scrollOffset(), rowHeight - rowHeight / 2);
    EXPECT_EQ(container().selectedItem(), 5);

    test::TallItem tall(1000);
    std::vector<ListItem*> one{&tall};
    container().setItems(&one, 0);
    list->pane.updateScrollBar();
    screen.onKeyDown(ENKey_Down, true, -1);
    EXPECT_EQ(container().scrollOffset(), 100);
    screen.onKeyDown(ENKey_Down, true, -1);
    EXPECT_EQ(container().scrollOffset(), 200);
    screen.onKeyDown(ENKey_Up, true, -1);
    EXPECT_EQ(container().scrollOffset(), 100);
}

TEST_F(ListTest, TheBarIsTwoMillimetresOverTheRowsOnTheReadingEnd) {
    const int bar = int(std::floor(2.0 * screen.canvas().pixelsPerMm + 0.5));
    showList(rows(3));
    EXPECT_FALSE(list->pane.scrollBar().isVisible());  // fits: no bar, no inset
    EXPECT_EQ(container().rightInset, 0);

    rows(20);
    container().setItems(&items, 0);
    list->pane.layout(list->bounds(), screen.canvas());
    EXPECT_TRUE(list->pane.scrollBar().isVisible());
    EXPECT_EQ(list->pane.scrollBar().bounds(), (Rect{239 - bar, 0, 239, 319}));
    EXPECT_EQ(container().rightInset, bar);
    EXPECT_EQ(container().rowAt(0)->rightInset, bar);
    EXPECT_EQ(container().bounds(), list->bounds());  // the rows span the pane

    test::FakeToolkitEnvironment host;
    host.rtl = true;
    setToolkitEnvironment(&host);
    list->pane.setBounds(list->bounds());
    list->pane.layout(list->bounds(), screen.canvas());
    setToolkitEnvironment(&test::testHosts().environment);
    EXPECT_EQ(list->pane.scrollBar().bounds(), (Rect{0, 0, bar, 319}));
    EXPECT_EQ(container().leftInset, bar);
    EXPECT_EQ(container().rightInset, 0);

    // Switched off: rows inset, the bar hidden after every layout.
    list->pane.scrollBarSwitch = 0;
    list->pane.layout(list->bounds(), screen.canvas());
    EXPECT_FALSE(list->pane.scrollBar().isVisible());
    EXPECT_EQ(container().rightInset, bar);
}

TEST_F(ListTest, SetItemsAndUpdateKeepTheirPromises) {
    ListPane fresh;
    rows(30);
    fresh.container().setItems(&items, 0);
    fresh.updateScrollBar();  // before the first layout: nothing
    EXPECT_EQ(fresh.container().childCount(), 0);

    showList(&items);
    container().setItems(&items, 7);
    const std::string text = container().emptyText();
    container().setItems(&items, 0);  // id 0 keeps the earlier text
    EXPECT_EQ(container().emptyTextId(), 7);
    EXPECT_EQ(container().emptyText(), text);

    container().scrollToPercent(60);
    list->pane.updateScrollBar();
    EXPECT_EQ(container().scrollOffset(), 0);  // back at the top
    EXPECT_EQ(container().firstIndex(), 0);

    // An empty list during a drag ends the drag and hides the bar.
    press(100, 200);
    move(100, 150);
    EXPECT_TRUE(container().dragging());
    std::vector<ListItem*> none;
    container().setItems(&none, 0);
    EXPECT_FALSE(container().dragging());
    EXPECT_FALSE(list->pane.scrollBar().isVisible());
}

TEST_F(ListTest, APressOnTheBarStripGoesToTheRows) {
    showList(rows(30));
    const Rect bar = list->pane.scrollBar().bounds();
    press(bar.left + 1, 2 * rowHeight + 3);
    release(bar.left + 1, 2 * rowHeight + 3);
    EXPECT_EQ(container().selectedItem(), 2);
    EXPECT_EQ(list->commands, (std::vector<int>{1}));
}

}  // namespace
}  // namespace korvel
