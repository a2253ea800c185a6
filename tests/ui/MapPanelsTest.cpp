#include "UiFixtures.h"
#include "core/threading/WindowTimer.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"
#include "ui/elements/ActionBarItem.h"
#include "ui/elements/AlertCard.h"
#include "ui/elements/EditBox.h"
#include "ui/elements/InfoTextPanel.h"
#include "ui/elements/MapInfoText.h"
#include "ui/elements/OverlayPanel.h"
#include "ui/elements/PageButton.h"
#include "ui/elements/ProgressPanel.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <map>

namespace korvel::test {
namespace {

using MapPanelsTest = UiTest;

// The map area a bubble lives in.
class MapArea : public ProbeDialog {
public:
    MapArea() : ProbeDialog("map") { addChild(&bubble); }
    ~MapArea() override { removeAllChildren(); }
    MapInfoText bubble;
};

TEST_F(MapPanelsTest, BubblePointsAtItsAnchorFromTheRightSide) {
    struct Case {
        UIPoint anchor;
        Rect box;
    };
    // Map 320 x 240, bubble 100 x 40 after the vertical fit; T 20, D 14.
    for (const Case& c : {
             Case{{160, 200}, {110, 140, 209, 179}},  // lower middle: above, centred
             Case{{160, 40}, {110, 60, 209, 99}},     // upper middle: below
             Case{{300, 10}, {187, 24, 286, 63}},     // top right: below and to the left
             Case{{10, 230}, {24, 177, 123, 216}},    // bottom left: above and to the right
             Case{{318, 120}, {205, 134, 304, 173}},  // right edge, upper half
             Case{{5, 120}, {19, 134, 118, 173}},
         }) {
        TestScreen screen(320, 240);
        auto* map = new MapArea;
        screen.show(map);
        MapInfoText& bubble = map->bubble;
        bubble.body = "Vaduz";
        bubble.setBounds(0, 0, 99, 39 + 4 * 2);  // the fit takes the extra height off
        bubble.moveTo(c.anchor);
        bubble.show();
        const Rect b = bubble.bounds();
        EXPECT_EQ(b.right - b.left, c.box.right - c.box.left) << c.anchor.x << "," << c.anchor.y;
        EXPECT_EQ(b.left, c.box.left) << c.anchor.x << "," << c.anchor.y;
        EXPECT_TRUE(b.left >= 2 && b.right <= 317) << c.anchor.x << "," << c.anchor.y;
    }
}

// The bubble's texts stand out from its dark pane: in the body's box, over
// the map's light ground, many pixels are far brighter than the pane.
TEST_F(MapPanelsTest, BubbleTextIsLightOnItsDarkPane) {
    TestScreen screen(320, 240);
    auto* map = new MapArea;
    map->backgroundColour = 0xFFF2EFE9;
    screen.show(map);
    MapInfoText& bubble = map->bubble;
    for (const char* title : {"", "MMMMMMMM"}) {
        bubble.title = title;
        bubble.body = "MMMMMMMMMMMM";
        bubble.setBounds(0, 0, 199, 59);
        bubble.moveTo({160, 200});
        bubble.show();
        screen.flush();
        const auto brightness = [](uint16_t p) {
            return ((p >> 11) << 3) + (((p >> 5) & 0x3F) << 2) + ((p & 0x1F) << 3);
        };
        // The text's box; the pane is its commonest colour.
        const Rect text = bubble.textPane.bounds();
        std::map<uint16_t, int> counts;
        for (int y = text.top; y <= text.bottom; ++y) {
            for (int x = text.left; x <= text.right; ++x) ++counts[screen.pixel(x, y)];
        }
        const auto pane = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& c) {
                              return a.second < c.second;
                          })->first;
        int bright = 0;
        for (const auto& [pixel, count] : counts) bright += brightness(pixel) > brightness(pane) + 300 ? count : 0;
        EXPECT_GT(bright, 40) << "title \"" << title << "\"";
    }
}

TEST_F(MapPanelsTest, BubbleWithoutAnchorEndsOffTheScreen) {
    MapInfoText bubble;
    bubble.body = "x";
    bubble.setBounds(0, 0, 99, 39);
    bubble.show();
    EXPECT_EQ(bubble.bounds().right, -2);
    EXPECT_EQ(bubble.bounds().bottom, -1);
}

TEST_F(MapPanelsTest, BubbleTextEscapesDataAndColoursTheTitle) {
    MapInfoText bubble;
    bubble.body = "Fish & <Chips>";
    EXPECT_EQ(bubble.composeText(), "Fish &amp; &lt;Chips&gt;");
    bubble.title = "A<b>";
    const std::string text = bubble.composeText();
    EXPECT_EQ(text.rfind("<font color=\"#", 0), 0u);
    EXPECT_NE(text.find("A&lt;b&gt;</font><br>Fish"), std::string::npos);
    bubble.body = std::string(300, 'x');
    bubble.title.clear();
    EXPECT_EQ(bubble.composeText().size(), MapInfoText::kMaxTextCharacters);
}

TEST_F(MapPanelsTest, BubbleHidesFiveSecondsAfterTheLastShow) {
    FakeClock clock;
    TestMessageLoop loop;
    WindowTimer timer{&loop};
    setAppTimer(&timer);
    timer.start();
    {
        MapInfoText bubble;
        bubble.kind = MapInfoText::kWarning;
        bubble.setBounds(0, 0, 99, 39);
        bubble.show();
        EXPECT_EQ(bubble.iconName(), "0/warning");
        clock.advance(3000);
        timer.tick();
        bubble.show();
        clock.advance(3000);
        timer.tick();
        EXPECT_TRUE(bubble.isVisible());
        clock.advance(2100);
        timer.tick();
        EXPECT_FALSE(bubble.isVisible());
        EXPECT_FALSE(bubble.hidePending());
    }
    setAppTimer(nullptr);
}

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
    gradient.set(0, 0, 0xFFFFFFFF, 0, 39, 0xFFFFFFFF, true);
    panel.gradient = &gradient;
    panel.radii[3] = 10;  // the canvas's third corner: bottom-right
    panel.insetLeft = panel.insetTop = panel.insetRight = panel.insetBottom = 2;
    panel.paintBackground(screen.canvas());
    EXPECT_EQ(screen.pixel(1, 1), 0);
    EXPECT_EQ(screen.pixel(2, 2), 0xFFFF);
    EXPECT_EQ(screen.pixel(37, 2), 0xFFFF);
    EXPECT_EQ(screen.pixel(37, 37), 0);  // rounded away
}

TEST_F(MapPanelsTest, TooltipTextTakesSeventyPercentUnlessOverridden) {
    TestScreen screen(100, 100);
    MapTooltip tip;
    tip.layout({0, 0, 99, 29}, screen.canvas());
    EXPECT_EQ(tip.textHeight(), 21);
    EXPECT_EQ(tip.labelRect(), (Rect{5, 0, 94, 29}));
    tip.textHeightOverride = 12;
    tip.layout({0, 0, 99, 29}, screen.canvas());
    EXPECT_EQ(tip.textHeight(), 12);
}

TEST_F(MapPanelsTest, PageButtonsSitAtTheirEdge) {
    TestScreen screen(100, 100);
    struct Case {
        int kind, sizeMode;
        Rect button;
    };
    for (const Case& c : {Case{1, 1, {0, 5, 59, 94}}, Case{0, 0, {10, 0, 99, 99}}, Case{3, 0, {0, 0, 89, 99}}}) {
        PageButton button(c.kind, 0);
        button.sizeMode = c.sizeMode;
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
    EXPECT_EQ(panel.checkBox.bounds(), (Rect{10, 10, 29, 29}));
    EXPECT_EQ(panel.labelRect().left, 40);
    panel.setChecked(true);
    panel.setEnabled(false);
    EXPECT_TRUE(panel.checkBox.hasFlag(CheckBoxElement::kFlagTicked));
    EXPECT_FALSE(panel.checkBox.hasFlag(kFlagEnabled));
    host.rtl = true;
    panel.layout({0, 0, 199, 39}, screen.canvas());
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
    EXPECT_EQ(box.deleteKeyRect(), (Rect{165, 2, 197, 37}));
    EXPECT_EQ(box.field.bounds().right, 163);

    box.kind = EditBox::kCaption;
    box.layout({0, 0, 199, 39}, screen.canvas());
    EXPECT_FALSE(box.deleteKey.isVisible());
    EXPECT_FALSE(box.field.isVisible());

    box.kind = EditBox::kField;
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
