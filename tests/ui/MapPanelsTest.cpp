/*
 * Lays out single map-screen elements on small in-memory screens and checks where their parts land
 * and what they paint. A test sets an element up, calls layout or setBounds, then compares
 * rectangles, texts or flags, or paints and reads RGB565 pixels, where 0 means nothing was drawn.
 * Rectangles include their right and bottom edges, so 0..99 is 100 pixels. Right-to-left and
 * keyboard settings come from the fixture's host, and layout has to run again after each change
 * for them to show.
 */
#include "UiFixtures.h"
#include "ui/elements/ActionBarItem.h"
#include "ui/elements/AlertCard.h"
#include "ui/elements/EditBox.h"
#include "ui/elements/InfoTextPanel.h"
#include "ui/elements/OverlayPanel.h"
#include "ui/elements/PageButton.h"
#include "ui/elements/ProgressPanel.h"
#include "ui/theme/UIScheme.h"

namespace korvel::test {
namespace {

using MapPanelsTest = UiTest;

// Below 1000 m the distance stays in metres; from there it is rounded to whole kilometres, halves
// up: 1499 m gives 1 km and 1500 m gives 2 km.
TEST_F(MapPanelsTest, AlertCardShowsMetresOrRoundedKilometres) {
    for (const auto& [metres, text] :
         {std::pair{999, "999 m"}, std::pair{1000, "1 km"}, std::pair{1499, "1 km"}, std::pair{1500, "2 km"}}) {
        AlertCard card;
        AlertInfo alert{metres};
        card.setAlert(&alert);
        EXPECT_EQ(card.distanceText(), text);
        EXPECT_NE(card.text.text().find(std::string(text) + "</i></font>"), std::string::npos);
    }
}

TEST_F(MapPanelsTest, AlertCardDrawsNothingWithoutAnAlert) {
    TestScreen screen(120, 120);
    AlertCard card;
    card.setBounds(0, 0, 119, 119);
    EXPECT_EQ(card.text.bounds(), (Rect{9, 27, 110, 110}));
    card.paint(screen.canvas());
    EXPECT_TRUE(std::all_of(screen.pixels.begin(), screen.pixels.end(), [](uint16_t p) { return p == 0; }));
}

TEST_F(MapPanelsTest, OverlayPanelNeedsAGradientAndRoundsInsideItsInsets) {
    TestScreen screen(40, 40);
    OverlayPanel panel;
    panel.setBounds(0, 0, 39, 39);
    panel.paintBackground(screen.canvas());
    EXPECT_TRUE(std::all_of(screen.pixels.begin(), screen.pixels.end(), [](uint16_t p) { return p == 0; }));

    LinearGradient gradient;
    // Both colours are opaque white, so a painted pixel reads 0xFFFF wherever it lies and only the
    // shape is tested.
    gradient.set(0, 0, 0xFFFFFFFF, 0, 39, 0xFFFFFFFF, true);
    panel.gradient = &gradient;
    panel.radii[3] = 10;  // the canvas's third corner: bottom-right
    panel.insetLeft = panel.insetTop = panel.insetRight = panel.insetBottom = 2;
    panel.paintBackground(screen.canvas());
    // The insets leave 2..37 on both axes. (1, 1) is outside that area, (2, 2) and (37, 2) are its
    // square corners, and (37, 37) lies beyond the arc of radius 10.
    EXPECT_EQ(screen.pixel(1, 1), 0);
    EXPECT_EQ(screen.pixel(2, 2), 0xFFFF);
    EXPECT_EQ(screen.pixel(37, 2), 0xFFFF);
    EXPECT_EQ(screen.pixel(37, 37), 0);  // rounded away
}

TEST_F(MapPanelsTest, TooltipTextTakesSeventyPercentUnlessOverridden) {
    TestScreen screen(100, 100);
    MapTooltip tip;
    tip.layout({0, 0, 99, 29}, screen.canvas());
    // The strip is 30 px high: 30 x 70 / 100 = 21. The label gives up 5 px at each side but keeps
    // the full height.
    EXPECT_EQ(tip.textHeight(), 21);
    EXPECT_EQ(tip.labelRect(), (Rect{5, 0, 94, 29}));
    tip.textHeightOverride = 12;
    tip.layout({0, 0, 99, 29}, screen.canvas());
    EXPECT_EQ(tip.textHeight(), 12);
}

TEST_F(MapPanelsTest, PageButtonsSitAtTheirEdge) {
    TestScreen screen(100, 100);
    struct Case {
        int kind;
        PageButton::Size size;
        Rect button;
    };
    using Size = PageButton::Size;
    // On a 100 x 100 area Narrow is 60 px wide with 5 px free above and below, and Wide is 90 px
    // wide at full height. Kind 0 sits at the right edge, so its left is 100 - 90 = 10; kinds 1
    // and 3 start at 0.
    for (const Case& c : {Case{1, Size::Narrow, {0, 5, 59, 94}}, Case{0, Size::Wide, {10, 0, 99, 99}},
                          Case{3, Size::Wide, {0, 0, 89, 99}}}) {
        PageButton button(c.kind, 0);
        button.size = c.size;
        button.layout({0, 0, 99, 99}, screen.canvas());
        EXPECT_EQ(button.buttonRect(), c.button) << "kind " << c.kind;
    }
}

TEST_F(MapPanelsTest, ActionBarItemInsetsItsIconAndFramesOnlyWhilePressed) {
    TestScreen screen(100, 60);
    ActionBarItem item;
    item.layout({0, 0, 99, 59}, screen.canvas());
    EXPECT_EQ(item.inner.bounds(), (Rect{3, 3, 96, 56}));
    EXPECT_FALSE(item.inner.hasFlag(kFlagTouchable));
    item.paintBackground(screen.canvas());
    EXPECT_EQ(screen.pixel(50, 30), 0);
    item.setPressed(true);
    item.paintBackground(screen.canvas());
    EXPECT_EQ(screen.pixel(50, 30), rgb565(UIScheme::current().NavInfoTogglerPressedBackgroundToColor));
}

TEST_F(MapPanelsTest, ProgressPanelCentresARoundedBarBelowItsMiddle) {
    TestScreen screen(200, 40);
    ProgressPanel panel;
    panel.layout({0, 0, 199, 39}, screen.canvas());
    EXPECT_EQ(panel.bar.bounds(), (Rect{24, 9, 173, 36}));  // 150 x 28, centred on (99, 23)
    EXPECT_TRUE(panel.bar.rounded);
    EXPECT_EQ(panel.bar.cornerRadius, 2 * 3);  // 28 high: 2, times the largest factor within 7
}

TEST_F(MapPanelsTest, CheckBoxPanelPlacesItsBox) {
    TestScreen screen(200, 40);
    InfoTextPanel panel;
    panel.layout({0, 0, 199, 39}, screen.canvas());
    // The box is 20 px square with 10 px free above, below and before it; the label follows after
    // another 10 px, at 40.
    EXPECT_EQ(panel.checkBox.bounds(), (Rect{10, 10, 29, 29}));
    EXPECT_EQ(panel.labelRect().left, 40);
    panel.setChecked(true);
    panel.setEnabled(false);
    EXPECT_TRUE(panel.checkBox.hasFlag(CheckBoxElement::kFlagTicked));
    EXPECT_FALSE(panel.checkBox.hasFlag(kFlagEnabled));
    host.rtl = true;
    panel.layout({0, 0, 199, 39}, screen.canvas());
    // Mirrored, the 10 px gap is kept from the right edge: 199 - 10 = 189.
    EXPECT_EQ(panel.checkBox.bounds().right, 189);
}

// The strip has the panes' dark background: its label is drawn in the
// panes' text colour, never black on near-black.
TEST_F(MapPanelsTest, CheckBoxPanelLabelHasThePanesTextColour) {
    TestScreen screen(200, 40);
    InfoTextPanel panel;
    panel.label = "MMMMMMMMMM";
    panel.layout({0, 0, 199, 39}, screen.canvas());
    panel.paint(screen.canvas());
    // Only exact matches are counted, so pixels blended with the background do not help; the row
    // of wide letters gives enough solid ones to pass 10.
    const uint16_t text = rgb565(UIScheme::current().OptionPaneTextColor);
    const Rect& label = panel.labelRect();
    int textPixels = 0;
    for (int y = label.top; y <= label.bottom; ++y) {
        for (int x = label.left; x <= label.right; ++x) {
            textPixels += screen.pixel(x, y) == text ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 10);
}

TEST_F(MapPanelsTest, EditBoxLayoutByKindAndKeyboard) {
    TestScreen screen(200, 40);
    EditBox box;
    box.layout({0, 0, 199, 39}, screen.canvas());
    ASSERT_TRUE(box.deleteKey.isVisible());
    // The key keeps 2 px from the top, right and bottom edges, and the field stops at 163, which
    // leaves column 164 free between them.
    EXPECT_EQ(box.deleteKeyRect(), (Rect{165, 2, 197, 37}));
    EXPECT_EQ(box.field.bounds().right, 163);

    box.kind = EditBox::kCaption;
    box.layout({0, 0, 199, 39}, screen.canvas());
    EXPECT_FALSE(box.deleteKey.isVisible());
    EXPECT_FALSE(box.field.isVisible());

    box.kind = EditBox::kField;
    // With the keyboard disabled the delete key goes and the field takes over its room, up to 199
    // - 2 = 197.
    host.keyboardDisabled = true;
    box.layout({0, 0, 199, 39}, screen.canvas());
    EXPECT_FALSE(box.deleteKey.isVisible());
    EXPECT_EQ(box.field.bounds().right, 197);

    host.keyboardDisabled = false;
    host.rtl = true;
    box.kind = EditBox::kIconAndField;
    box.iconName = "stores";
    box.layout({0, 0, 199, 39}, screen.canvas());
    EXPECT_EQ(box.deleteKeyRect().left, 2);
    EXPECT_EQ(box.image.bounds().right, 197);
    EXPECT_TRUE(box.image.hasImage());
    EXPECT_EQ(box.image.image()->width, 32);
}

}  // namespace
}  // namespace korvel::test
