// The standard rows with controls: the check-box row, the selection row
// and the option toggler row, over their item records.
#include "../TestScreen.h"
#include "fakes/FakeToolkitEnvironment.h"
#include "support/hosts/TestHosts.h"
#include "ui/PointerEvent.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/rows/CheckBoxRowItem.h"
#include "ui/rows/CheckBoxRowItemRenderer.h"
#include "ui/rows/GenericSelectionRowRenderer.h"
#include "ui/rows/PoiRowItem.h"
#include "ui/rows/RowRoundTogglerRenderer.h"
#include "ui/rows/TogglerRowItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvel {
namespace {

PointerEvent at(int x, int y) {
    PointerEvent event;
    event.x = x;
    event.y = y;
    return event;
}

// The division truncates. For the check box that spans x 4 to 32 the result is 18, well inside the
// box.
UIPoint centre(const Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The toolkit environment is a global pointer, and the fixture aims it at its own host so that a
// test can flip the layout direction. Rows read it when they are laid out.
struct RowsTest : ::testing::Test {
    RowsTest() {
        setToolkitEnvironment(&host);
        // The icon step feeds the sizes the tests expect: the selection box is 80 % of it, and the
        // toggler row is 32 + 7 + 4 pixels high.
        screen.canvas().iconStep = 32;
    }
    // The shared environment goes back before host is destroyed, or the global pointer would
    // dangle for the next test.
    ~RowsTest() override { setToolkitEnvironment(&test::testHosts().environment); }

    // Binds row for a 240-pixel list with the standard height and lays it
    // out at the top.
    template <typename Row>
    std::unique_ptr<Row> bind(UIRow* created, int standardHeight) {
        // The cast is unchecked, so Row must be the type that the item's createRow really makes.
        // The pointer returned here owns the row. The tests declare the item first, so the row is
        // destroyed before the item it changes.
        std::unique_ptr<Row> row(static_cast<Row*>(created));
        // Binding comes first because it answers the height that the bounds need. Bounds are
        // inclusive, so 240 pixels run from 0 to 239 and the bottom is h - 1.
        const int h = row->bindItem(screen.canvas(), 240, standardHeight);
        row->setBounds(0, 0, 239, h - 1);
        return row;
    }
    // Sends a press and a release at the same point and answers only the release's code, since the
    // release is what changes the item. Tests that care about the press call hitTest themselves.
    int tap(UIRow& row, UIPoint p) {
        row.hitTest(kPointerPress, at(p.x, p.y));
        return row.hitTest(kPointerRelease, at(p.x, p.y));
    }

    test::FakeToolkitEnvironment host;
    test::TestScreen screen{240, 320};
};

TEST_F(RowsTest, CheckBoxRecordKeepsOnlyTheLastTitle) {
    CheckBoxRowItem item;
    item.setTitle("Night");
    item.setTitle("Automatic");
    EXPECT_EQ(item.title, "Automatic");
    // Null removes the title altogether; it does not leave an empty string.
    item.setTitle(nullptr);
    EXPECT_FALSE(item.title.has_value());
    item.setSecondText("Switch at dusk");
    EXPECT_EQ(item.secondText, "Switch at dusk");
}

// A standard height of 40 gives 44, so the bounds end at 43. The box runs from 4 to 32 and the
// title starts at 36. The title's bottom is 43 * 65 / 100 = 27, less 2, which is 25.
TEST_F(RowsTest, CheckBoxRowIsFourTallerThanTheListAndMirrorsItsBox) {
    CheckBoxRowItem item;
    item.setTitle("Automatic");
    auto row = bind<CheckBoxRowItemRenderer>(item.createRow(), 40);
    EXPECT_EQ(row->rowHeight, 44);
    const Rect& box = row->checkBox().bounds();
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.right - box.left, 28);
    EXPECT_EQ(box.top, 6);
    EXPECT_EQ(row->titleLabel().bounds().left, box.right + 4);
    // Without a second text only the upper 65 % shows a line.
    EXPECT_EQ(row->titleLabel().bounds().bottom, 43 * 65 / 100 - 2);
    EXPECT_EQ(*row->secondLabel().text(), "");

    // Changing the direction moves nothing by itself; setting the bounds again lays the row out
    // anew. The box's right edge is then 239 - 4 = 235, the mirror of its left edge at 4.
    host.rtl = true;
    row->setBounds(0, 0, 239, 43);
    EXPECT_EQ(row->checkBox().bounds().right, 235);
    EXPECT_EQ(row->titleLabel().bounds().right, row->checkBox().bounds().left - 4);
}

TEST_F(RowsTest, CheckBoxRowTogglesOnAReleaseOnTheBoxOnly) {
    CheckBoxRowItem item;
    auto row = bind<CheckBoxRowItemRenderer>(item.createRow(), 40);
    const UIPoint box = centre(row->checkBox().bounds());
    // x 200 is far outside the box, so the row answers its general code 1 and the item stays as it
    // was.
    EXPECT_EQ(row->hitTest(kPointerRelease, at(200, 20)), 1);
    EXPECT_EQ(item.checked, 0);
    EXPECT_EQ(row->hitTest(kPointerPress, at(box.x, box.y)), CheckBoxRowItemRenderer::kCheckBoxCode);
    EXPECT_EQ(item.checked, 0);  // a press only answers
    EXPECT_EQ(tap(*row, box), CheckBoxRowItemRenderer::kCheckBoxCode);
    EXPECT_EQ(item.checked, 1);
    EXPECT_TRUE(row->checkBox().hasFlag(kFlagSelected));
    tap(*row, box);
    EXPECT_EQ(item.checked, 0);

    // The box is unchecked at this point, so a tap that still worked would show up as 1.
    row->setFlag(kFlagEnabled, false);
    tap(*row, box);
    EXPECT_EQ(item.checked, 0);
}

TEST_F(RowsTest, SelectionRowTogglesOnlyWhenSelectedAndRecordsTheFirstChange) {
    PoiRowItem item;
    item.text = "Fuel";
    item.selection.checked = 1;
    item.selection.partial = 1;
    auto row = bind<GenericSelectionRowRenderer>(item.createRow(), 40);
    const Rect& boxRect = row->checkBox().bounds();
    // 32 * 80 / 100 is 25.6 and is cut to 25.
    EXPECT_EQ(boxRect.right - boxRect.left, 25);  // 80 % of 32
    EXPECT_EQ(boxRect.top, 6);
    const UIPoint box = centre(boxRect);

    EXPECT_EQ(tap(*row, box), 0);  // not selected
    EXPECT_EQ(item.selection.checked, 1);

    row->setFlag(kFlagSelected, true);
    // This tap is beside the box and must not toggle. If it did, the next tap would turn the item
    // back to checked and the expectation of 0 below would fail.
    EXPECT_EQ(tap(*row, {60, 20}), 1);
    EXPECT_EQ(tap(*row, box), GenericSelectionRowRenderer::kCheckBoxCode);
    EXPECT_EQ(item.selection.checked, 0);
    EXPECT_EQ(item.selection.partial, 0);
    EXPECT_FALSE(row->checkBox().alternativeTick);
    // The first change records the state the toggle led to, here unchecked. The second tap checks
    // the box again but leaves the record alone.
    EXPECT_EQ(item.selection.firstChange, SelectionState::kUnchecked);
    tap(*row, box);
    EXPECT_EQ(item.selection.checked, 1);
    EXPECT_EQ(item.selection.partial, 0);                               // fully checked now
    EXPECT_EQ(item.selection.firstChange, SelectionState::kUnchecked);  // recorded once

    // Mirrored, the icon sits at the right, at 239 - 32 - 4 = 203. The box moves to the left edge,
    // where the inset counts: 7 + 2 = 9.
    host.rtl = true;
    row->leftInset = 7;
    row->setBounds(0, 0, 239, 39);
    EXPECT_EQ(row->iconPosition().x, 239 - 32 - 4);
    EXPECT_EQ(row->checkBox().bounds().left, 7 + 2);
}

TEST_F(RowsTest, FirstChangeNamesTheKindOfTheFirstToggle) {
    struct Case {
        bool checked, partial;
        int expected;
    };
    // The first set decides the record and ends the tracking, so the opposite set after it changes
    // nothing. The partial flag matters only for a checked state: unchecked with partial still
    // records kUnchecked.
    for (const Case& c :
         {Case{true, false, SelectionState::kCheckedFully}, Case{true, true, SelectionState::kCheckedPartly},
          Case{false, true, SelectionState::kUnchecked}}) {
        SelectionState state;
        state.set(c.checked, c.partial);
        state.set(!c.checked, false);
        EXPECT_EQ(state.firstChange, c.expected);
        EXPECT_EQ(state.tracking, 0);
    }
}

// Three options with the indexes 0 day, 1 night and 2 auto. The items work on the raw pointers in
// options, while owned keeps the objects alive and at fixed addresses as the vectors grow.
struct TogglerTest : RowsTest {
    TogglerTest() {
        for (const char* name : {"day", "night", "auto"}) {
            owned.push_back(std::make_unique<TogglerOption>(TogglerOption{std::string("Mode ") + name, name}));
            options.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<TogglerOption>> owned;
    std::vector<TogglerOption*> options;
};

TEST_F(TogglerTest, MinusAndPlusWrapAndTheTitleAdvances) {
    TogglerRowItem item(&options);
    item.title = "Colours";
    // With a standard height of 0 the row's own minimum decides its height.
    auto row = bind<RowRoundTogglerRenderer>(item.createRow(), 0);
    EXPECT_EQ(row->rowHeight, 43);  // 32 + 7 + 4
    const UIPoint minus = centre(row->minusPart());
    const UIPoint plus = centre(row->plusPart());
    const UIPoint title = centre(row->titlePart());
    struct Step {
        UIPoint where;
        int zone;
        int index;
    };
    // The index starts at 0. Minus wraps to 2, plus wraps back to 0 and goes on to 1, the title
    // steps to 2 and wraps to 0, and minus gives 2 again.
    for (const Step& s : {Step{minus, 4, 2}, Step{plus, 5, 0}, Step{plus, 5, 1}, Step{title, 1, 2}, Step{title, 1, 0},
                          Step{minus, 4, 2}}) {
        EXPECT_EQ(tap(*row, s.where), s.zone);
        EXPECT_EQ(item.currentIndex, s.index);
        EXPECT_FALSE(row->hasFlag(kFlagPressed));
    }
    EXPECT_EQ(item.committedIndex, 2);  // the first selection only
    EXPECT_EQ(*row->valueLabel().text(), "Mode day");
}

TEST_F(TogglerTest, SelectionByNameAndOutOfRangeIndexes) {
    TogglerRowItem item(&options);
    // A name that matches nothing changes no index and does not use up the first selection, which
    // is still pending afterwards.
    item.selectByName("Night");  // names compare exactly
    EXPECT_EQ(item.currentIndex, 0);
    EXPECT_EQ(item.firstSelectionPending, 1);
    item.selectByName("night");
    EXPECT_EQ(item.currentIndex, 1);
    EXPECT_EQ(item.committedIndex, 1);
    // An index past the end falls back to 0. The committed index stays at 1 because only the first
    // selection sets it.
    item.selectIndex(7);
    EXPECT_EQ(item.currentIndex, 0);
    EXPECT_EQ(item.committedIndex, 1);

    // With one option both directions wrap onto the same index, and with no options at all
    // stepping does nothing and the text is empty.
    std::vector<TogglerOption*> single{options[0]};
    TogglerRowItem one(&single);
    one.selectPrevious();
    EXPECT_EQ(one.currentIndex, 0);
    one.selectNext();
    EXPECT_EQ(one.currentIndex, 0);
    TogglerRowItem none;
    none.selectNext();
    EXPECT_EQ(none.currentText(), "");
}

TEST_F(TogglerTest, RightToLeftPutsPlusOutermostAndEachButtonKeepsItsGlyph) {
    host.rtl = true;
    TogglerRowItem item(&options);
    auto row = bind<RowRoundTogglerRenderer>(item.createRow(), 0);
    EXPECT_EQ(row->plusPart().left, row->buttonArea().left);
    EXPECT_LT(row->minusPart().left, row->titlePart().left);
    const UIPoint minus = centre(row->minusPart());
    // Minus answers 5 here, the code plus gives in the left-to-right layout. The code therefore
    // does not tell which glyph was hit in both directions; pressed() does.
    EXPECT_EQ(row->hitTest(kPointerPress, at(minus.x, minus.y)), 5);
    EXPECT_TRUE(row->pressed(RowRoundTogglerRenderer::kZoneMinus));
    row->hitTest(kPointerRelease, at(minus.x, minus.y));
    EXPECT_EQ(item.currentIndex, 2);  // minus still steps back
}

TEST_F(TogglerTest, ADisabledItemIgnoresPresses) {
    TogglerRowItem item(&options);
    // Set before the row is created and bound. A plus that still worked would move the index to 1.
    item.enabled = 0;
    auto row = bind<RowRoundTogglerRenderer>(item.createRow(), 0);
    const UIPoint plus = centre(row->plusPart());
    tap(*row, plus);
    EXPECT_FALSE(row->pressed(RowRoundTogglerRenderer::kZonePlus));
    EXPECT_EQ(item.currentIndex, 0);
}

}  // namespace
}  // namespace korvel
