// The field row of the editor screens: one or two columns by the value,
// the height from the wrapped texts, the lock icon and the taps it takes.
#include "../UiFixtures.h"
#include "ui/PointerEvent.h"
#include "ui/rows/EditableRowItem.h"
#include "ui/rows/EditableRowRenderer.h"

#include <memory>
#include <optional>

namespace korvel::test {
namespace {

constexpr int kWidth = 240;
// The icon step of the canvas; it has to match the 32/ folder of the archive built in SetUp.
constexpr int kIcon = 32;

class EditableRowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Distinct sizes tell which icon a row took.
        std::vector<tools::ZbiEntrySpec> entries = {{"32/add", squarePng(32)}, {"32/forbidden", squarePng(20)}};
        std::vector<uint8_t> bytes;
        std::string error;
        // Both archive steps are asserted, so a failure shows up here with its message and not
        // later as a missing icon.
        ASSERT_TRUE(tools::buildZbi(entries, tools::ZbiInfoSpec{}, bytes, error)) << error;
        ASSERT_TRUE(icons.open(writeFile(dir.file("icons.zbi"), bytes))) << icons.lastError();
        // Has to happen before a test binds a row, because bind loads the row's images.
        cache.setImagesArchive(&icons);
        screen.canvas().iconStep = kIcon;
    }

    // bindItem returns the height the row needs, which can exceed the standard height passed in.
    // The bounds are set from that result, so the layout fits the texts. The item must outlive the
    // row.
    std::unique_ptr<EditableRowRenderer> bind(EditableRowItem& item, int standardHeight) {
        std::unique_ptr<EditableRowRenderer> row(static_cast<EditableRowRenderer*>(item.createRow()));
        const int h = row->bindItem(screen.canvas(), kWidth, standardHeight);
        row->loadImages();
        row->setBounds(0, 0, kWidth - 1, h - 1);
        return row;
    }
    // Keeps an absent value apart from an empty one, so that a test can check both.
    static std::unique_ptr<EditableRowItem> field(const char* label, std::optional<std::string> value,
                                                  uint8_t locked = 0) {
        auto item = std::make_unique<EditableRowItem>();
        item->label = label;
        item->value = std::move(value);
        item->locked = locked;
        return item;
    }
    // Sends the release alone, without a press before it; the result is 1 when the row takes the
    // tap and 0 when it does not.
    static int tap(UIRow& row, int x, int y) {
        PointerEvent event;
        event.x = x;
        event.y = y;
        return row.hitTest(kPointerRelease, event);
    }

    ZbiArchive icons;
    TestScreen screen{kWidth, 320};
};

TEST_F(EditableRowTest, RecordLeavesTheUniformHeightShortcut) {
    EditableRowItem item;
    EXPECT_EQ(item.standardHeight, 0);
    EXPECT_EQ(item.fieldId, -1);
    std::unique_ptr<UIRow> row(item.createRow());
    EXPECT_STREQ(row->getClassName(), "EditableRowRenderer");
}

TEST_F(EditableRowTest, EmptyOrAbsentValueShowsTheLabelAcrossTheFrame) {
    const std::optional<std::string> values[] = {std::nullopt, std::string(), std::string("Main street 4")};
    for (const auto& value : values) {
        auto item = field("Address", value);
        auto row = bind(*item, 40);
        // The second column needs a value with text in it; an absent and an empty one both leave
        // the label alone in the frame.
        const bool two = value.has_value() && !value->empty();
        EXPECT_EQ(row->twoColumns(), two);
        const Rect& f = row->frame();
        const Rect& label = row->labelPane().bounds();
        EXPECT_EQ(label.left, f.left + 5);
        if (two) {
            // The label takes 30 % of the frame, the value the rest.
            EXPECT_EQ(label.right, f.left + 5 + (f.right - f.left + 1) * 30 / 100);
            // The panes stand 5 pixels apart, and the value ends 5 pixels inside the frame.
            EXPECT_EQ(row->valuePane().bounds().left, label.right + 5);
            EXPECT_EQ(row->valuePane().bounds().right, f.right - 5);
        } else {
            // A label on its own ends one pixel further right than the value pane does in two
            // columns.
            EXPECT_EQ(label.right, f.right - 5 + 1);
        }
    }
}

TEST_F(EditableRowTest, StandardHeightWinsOverShortTextsAndFrameTakesEightyPercent) {
    auto item = field("Name", std::string("Home"));
    auto row = bind(*item, 90);
    EXPECT_EQ(row->rowHeight, 90);
    // 80 % of 90 is 72, which leaves 9 above and 9 below, so the frame runs from 9 to 80.
    const int frameHeight = 90 * 80 / 100;
    const int inset = (90 - frameHeight) / 2;
    EXPECT_EQ(row->frame().top, inset);
    EXPECT_EQ(row->frame().bottom, 89 - inset);
    // Text width = row width - icon size, frame = 90 % of it, centred in it.
    const int textWidth = kWidth - kIcon;
    // The text width is 240 - 32 = 208, and 90 % of it is 187. Half of the remaining 21 is 10
    // after rounding down, so the frame runs from 5 + 10 + 32 = 47 to 240 - 5 - 10 = 225.
    const int frameInset = (textWidth - textWidth * 90 / 100) / 2;
    EXPECT_EQ(row->frame().left, 5 + frameInset + kIcon);
    EXPECT_EQ(row->frame().right, kWidth - 5 - frameInset);
    // Short texts are centred vertically; the next test shows that wrapping turns this off.
    EXPECT_TRUE(row->valuePane().align & kAlignMiddle);
}

TEST_F(EditableRowTest, WrappedValueTopAlignsBothPanesAndSetsTheHeight) {
    auto item = field("Note", std::string("a rather long note that has to wrap over several lines of the row"));
    // A standard height of 10 is too low for the text, so the height has to come from the content.
    auto row = bind(*item, 10);
    // Guards the premise: unless the value really wraps, the checks below prove nothing.
    ASSERT_GE(row->valuePane().lines().size(), 2u);
    EXPECT_FALSE(row->valuePane().align & kAlignMiddle);
    EXPECT_FALSE(row->labelPane().align & kAlignMiddle);
    const int content = std::max(row->labelPane().contentHeight(), row->valuePane().contentHeight());
    // The taller of the two panes decides, here for a row well above the standard height.
    EXPECT_EQ(row->rowHeight, 2 * content + 4);
}

TEST_F(EditableRowTest, LockedFieldShowsForbiddenAndTakesNoTap) {
    struct Case {
        uint8_t locked;
        bool selected;
        int x, y;
        int expected;
        int iconWidth;
    };
    // The expected width tells the icons apart: 32 is the add icon and 20 the forbidden one. The
    // lock alone decides the icon, while a tap needs an unlocked, selected row and a point inside
    // it. The corner (0, 0) lies outside the frame but still counts, so the whole row is tested.
    const Case cases[] = {
        {0, true, 100, 20, 1, 32},   // editable, selected, inside
        {0, true, 0, 0, 1, 32},      // the row's corner counts as inside
        {0, false, 100, 20, 0, 32},  // not selected
        {0, true, 100, 400, 0, 32},  // below the row
        {1, true, 100, 20, 0, 20},   // locked
        {1, false, 100, 20, 0, 20},
    };
    for (const Case& c : cases) {
        auto item = field("Category", std::string("Food"), c.locked);
        auto row = bind(*item, 40);
        // Set after binding, because selection matters to the tap and not to the layout or the
        // icon.
        row->setFlag(kFlagSelected, c.selected);
        EXPECT_EQ(tap(*row, c.x, c.y), c.expected) << int(c.locked) << c.selected << c.y;
        EXPECT_EQ(row->leadIcon().width(), c.iconWidth);
    }
}

TEST_F(EditableRowTest, RightToLeftPutsIconAndLabelAtTheRight) {
    // Must come before bind, which lays out the row and so fixes the sides.
    host.rtl = true;
    auto item = field("Name", std::string("Home"));
    auto row = bind(*item, 40);
    const Rect& f = row->frame();
    // 240 - 5 - 32 = 203: the same 5-pixel edge as on the left, mirrored.
    EXPECT_EQ(row->leadIconRect().left, kWidth - 5 - kIcon);
    EXPECT_LT(f.right, row->leadIconRect().left);
    // Label and value swap sides but keep the 5-pixel inset and the 5-pixel gap between them.
    EXPECT_EQ(row->labelPane().bounds().right, f.right - 5);
    EXPECT_EQ(row->valuePane().bounds().left, f.left + 5);
    EXPECT_EQ(row->valuePane().bounds().right, row->labelPane().bounds().left - 5);
}

}  // namespace
}  // namespace korvel::test
