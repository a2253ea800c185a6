// The map screen's info bubble: where it sits beside its anchor, its text
// over its dark pane, and its timed hiding.
#include "core/threading/WindowTimer.h"
#include "screens/map/MapInfoText.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"
#include "ui/UiFixtures.h"

#include <algorithm>
#include <map>

namespace korvel::test {
namespace {

using MapInfoTextTest = UiTest;

// The map area a bubble lives in.
class MapArea : public ProbeDialog {
public:
    MapArea() : ProbeDialog("map") { addChild(&bubble); }
    ~MapArea() override { removeAllChildren(); }
    MapInfoText bubble;
};

TEST_F(MapInfoTextTest, BubblePointsAtItsAnchorFromTheRightSide) {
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
TEST_F(MapInfoTextTest, BubbleTextIsLightOnItsDarkPane) {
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

TEST_F(MapInfoTextTest, BubbleWithoutAnchorEndsOffTheScreen) {
    MapInfoText bubble;
    bubble.body = "x";
    bubble.setBounds(0, 0, 99, 39);
    bubble.show();
    EXPECT_EQ(bubble.bounds().right, -2);
    EXPECT_EQ(bubble.bounds().bottom, -1);
}

TEST_F(MapInfoTextTest, BubbleTextEscapesDataAndColoursTheTitle) {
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

TEST_F(MapInfoTextTest, BubbleHidesFiveSecondsAfterTheLastShow) {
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

}  // namespace
}  // namespace korvel::test
