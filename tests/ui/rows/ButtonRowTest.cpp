// The button row: its geometry, the press look and the icon it asks the
// image cache for.
#include "../UiFixtures.h"
#include "ui/PointerEvent.h"
#include "ui/rows/ButtonRowItem.h"
#include "ui/rows/RowButtonRenderer.h"

#include <memory>

namespace korvel {
namespace {

PointerEvent at(int x, int y) {
    PointerEvent event;
    event.x = x;
    event.y = y;
    return event;
}

struct ButtonRowTest : test::UiTest {
    // Goes through a row's life in order: create, bind, load the images, lay out. The caller owns
    // the row, which goes on reading the item, so the item has to outlive it. The icon step is set
    // first because binding can take the row's height from it.
    std::unique_ptr<RowButtonRenderer> bind(ButtonRowItem& item, int height, int iconStep = 24) {
        screen.canvas().iconStep = uint16_t(iconStep);
        std::unique_ptr<RowButtonRenderer> row(static_cast<RowButtonRenderer*>(item.createRow()));
        row->bindItem(screen.canvas(), 240, height);
        row->loadImages();
        // Bounds are inclusive, hence 239 for a width of 240.
        row->setBounds(0, 0, 239, height - 1);
        return row;
    }
    test::TestScreen screen{240, 320};
};

TEST_F(ButtonRowTest, MarginIsFivePercentButAtLeastFive) {
    ButtonRowItem item;
    // 5 % of 60 is 3, which is raised to 5; 5 % of 200 is 10.
    for (auto [height, margin] : {std::pair{60, 5}, std::pair{200, 10}}) {
        auto row = bind(item, height);
        EXPECT_EQ(row->rowHeight, height);
        EXPECT_EQ(row->margin(), margin) << height;
    }
    // With no height given, the row takes it from the icon step: 32 + 7 + 6 = 45.
    EXPECT_EQ(bind(item, 0, 32)->rowHeight, 32 + 7 + 6);
}

TEST_F(ButtonRowTest, AnEmptySubtitleGivesASingleLineButton) {
    ButtonRowItem item;
    item.title = "Add stop";
    item.subtitle = "";
    auto row = bind(item, 60);
    EXPECT_FALSE(row->subtitleLabel().isVisible());
    EXPECT_EQ(row->titleLabel().bounds().bottom, row->buttonRect().bottom - 2);
    item.subtitle = "Before the destination";
    // Laying the row out again is enough to pick up the new subtitle; it needs no second bind.
    row->setBounds(0, 0, 239, 59);
    EXPECT_TRUE(row->subtitleLabel().isVisible());
    EXPECT_EQ(*row->subtitleLabel().text(), "Before the destination");
}

TEST_F(ButtonRowTest, AReleaseOutsideClearsThePressAndAnswersNothing) {
    ButtonRowItem item;
    auto row = bind(item, 60);
    const Rect& b = row->buttonRect();
    EXPECT_EQ(row->hitTest(kPointerPress, at(b.left + 10, b.top + 5)), 1);
    EXPECT_TRUE(row->hasFlag(kFlagPressed));
    // Three pixels below the button: the press ends there without counting as a tap.
    EXPECT_EQ(row->hitTest(kPointerRelease, at(b.left + 10, b.bottom + 3)), 0);
    EXPECT_FALSE(row->hasFlag(kFlagPressed));

    // The row looks at the item on every press, so this works on a row already bound.
    item.enabled = 0;
    row->hitTest(kPointerPress, at(b.left + 10, b.top + 5));
    EXPECT_FALSE(row->hasFlag(kFlagPressed));
}

TEST_F(ButtonRowTest, IconsComeFromTheirFolderAndSizeOrFromTheRecordsOwnPicture) {
    struct Case {
        const char* folder;
        const char* name;
        int size;
        int width;
    };
    for (const Case& c : {Case{"shop", "cart", 24, 24}, Case{"", "stores", 48, 48}, Case{"", "missing", 24, 0}}) {
        ButtonRowItem item;
        item.iconFolder = c.folder;
        item.iconName = c.name;
        auto row = bind(item, 60, c.size);
        // An icon that is not found tests as false, and the case expects a width of 0.
        EXPECT_EQ(row->icon() ? row->icon().width() : 0, c.width) << c.name;
        if (c.width > 0) {
            // One margin before the icon and one after it: at height 60 the margin is 5, so a
            // 24-pixel icon puts the title 34 pixels into the button.
            EXPECT_EQ(row->titleLabel().bounds().left, row->buttonRect().left + 2 * row->margin() + c.width);
        }
    }

    ButtonRowItem own;
    own.iconName = "stores";
    // The tag makes the row load imagePath in place of the named icon, even though iconName is set
    // as well.
    own.setTag(RowButtonRenderer::kOwnImageTag);
    own.imagePath = "24/photo";
    auto row = bind(own, 60, 32);
    ASSERT_TRUE(row->icon());
    EXPECT_EQ(row->icon().width(), 24);  // the 24-pixel picture, not the 32-pixel icon
}

}  // namespace
}  // namespace korvel
