// The map screen's overlays and bar by their numbers and by pixel probes:
// the GPS arrow's shape and colours, the scale bar's round distances, and
// the action bar's places and commands.
#include "graphics/canvas/PixelRules.h"
#include "screens/map/ActionBarPane.h"
#include "screens/map/CircleMarker.h"
#include "screens/map/GpsArrow.h"
#include "screens/map/RoundSign.h"
#include "screens/map/ScaleBar.h"
#include "ui/UiFixtures.h"
#include "ui/elements/BuiltinShapes.h"

namespace korvel::test {
namespace {

using MapOverlaysTest = UiTest;

TEST_F(MapOverlaysTest, GpsArrowShortensAndWidensWithSpeed) {
    GpsArrow arrow;
    arrow.setPosition(100, 100);
    // Heading 0 points up the screen.
    EXPECT_EQ(arrow.outline[0].x, 100);
    EXPECT_EQ(arrow.outline[0].y, 82);
    EXPECT_EQ(arrow.outline[1].x, 88);
    EXPECT_EQ(arrow.outline[3].x, 112);
    EXPECT_EQ(arrow.outline[1].y, 118);
    arrow.setSpeed(40);
    EXPECT_EQ(arrow.outline[0].y, 91);
    EXPECT_EQ(arrow.outline[1].x, 82);
    EXPECT_EQ(arrow.outline[3].x, 118);
    // East: the tip goes right.
    arrow.setSpeed(0);
    arrow.setHeading(90);
    EXPECT_EQ(arrow.outline[0].x, 118);
    EXPECT_EQ(arrow.outline[0].y, 100);

    // Painted in the flat map's colours; kinds below 2 draw nothing.
    TestScreen screen(200, 200);
    RasterCanvas& canvas = screen.canvas();
    arrow.setHeading(0);
    arrow.setKind(1);
    arrow.paint(canvas);
    EXPECT_EQ(screen.pixel(96, 105), 0);
    arrow.setKind(2);
    arrow.paint(canvas);
    EXPECT_EQ(screen.pixel(96, 105), argbTo565(UIScheme::current().Loc2DLeftColor));
    EXPECT_EQ(screen.pixel(104, 105), argbTo565(UIScheme::current().Loc2DRightColor));
}

TEST_F(MapOverlaysTest, ScaleBarPicksTheRoundDistance) {
    struct Case {
        float scale;
        const char* units;
        float metres;
        const char* half;
        const char* full;
    };
    const Case cases[] = {
        {10.0f, "kph", 200.0f, "100m", "200m"},
        {10.0f, "mph", 182.88f, "100yd", "200yd"},
        // Below the smallest row the ruler still shows 20 m.
        {0.5f, "kph", 20.0f, "10m", "20m"},
        {54.0f, "mph", 914.4f, "500yd", "1000yd"},
        {400.0f, "kph", 10000.0f, "5km", "10km"},
        {2000.0f, "mph", 32186.88f, "10mi", "20mi"},
        // Above the largest row (a damaged stored scale) the largest.
        {2147483647.0f, "kph", 100000000.0f, "50000km", "100000km"},
        {2147483647.0f, "mph", 80467200.0f, "25000mi", "50000mi"},
    };
    ScaleBar bar;
    for (const Case& c : cases) {
        host.settings["DistanceUnits"] = c.units;
        bar.scale = c.scale;
        bar.setBounds(0, 100, 199, 130);
        EXPECT_EQ(bar.barMax, 150);
        EXPECT_NEAR(bar.roundDistance, c.metres, 0.01) << c.scale << " " << c.units;
        EXPECT_EQ(bar.halfLabel, c.half);
        EXPECT_EQ(bar.fullLabel, c.full);
        EXPECT_EQ(bar.roundDistanceFor(c.scale), int32_t(c.metres));
    }
    // The ruler's frame is drawn along the bottom.
    TestScreen screen(240, 200);
    host.settings["DistanceUnits"] = "kph";
    bar.scale = 10.0f;
    bar.setBounds(0, 100, 199, 130);
    bar.paint(screen.canvas());
    EXPECT_EQ(screen.pixel(0, 130), argbTo565(UIScheme::current().MapRulerBorderColor));
    EXPECT_NE(screen.pixel(5, 128), 0);
}

TEST_F(MapOverlaysTest, RoundSignShowsANumberInARedRingOrItsIcon) {
    TestScreen screen(200, 200);
    RoundSign sign;
    sign.fontSize = 24;
    sign.setBounds(50, 50, 150, 150);
    EXPECT_EQ(sign.centerX, 100);
    EXPECT_EQ(sign.radius, 50);
    // No number and no icon: nothing at all.
    sign.setText(-1);
    sign.paint(screen.canvas());
    EXPECT_EQ(screen.pixel(100, 52), 0);
    EXPECT_EQ(screen.pixel(100, 70), 0);
    sign.setText(120);
    EXPECT_EQ(sign.text(), "120");
    sign.paint(screen.canvas());
    EXPECT_EQ(screen.pixel(100, 52), argbTo565(0xFFFF0000)) << "the ring";
    EXPECT_EQ(screen.pixel(100, 70), argbTo565(0xFFFFFFFF)) << "the face";
    bool ink = false;
    for (int x = 80; x < 120; ++x) ink = ink || screen.pixel(x, 100) == 0;
    EXPECT_TRUE(ink) << "the number";
    // Back to the icon, drawn inside the ring's place.
    TestScreen plain(200, 200);
    sign.shape = &builtinShape(BuiltinShape::NoticeWorld);
    sign.setText(-1);
    sign.paint(plain.canvas());
    int drawn = 0;
    for (int y = 60; y < 140; y += 4) {
        for (int x = 60; x < 140; x += 4) drawn += plain.pixel(x, y) != 0;
    }
    EXPECT_GT(drawn, 10);
    EXPECT_EQ(plain.pixel(100, 52), 0);
}

TEST_F(MapOverlaysTest, CircleMarkerPulsesInFourSteps) {
    TestScreen screen(100, 100);
    CircleMarker marker;
    marker.centreOn({50, 50}, 40);
    EXPECT_EQ(marker.ringWidth, 4);
    // A hidden marker does not pulse.
    marker.onTick();
    EXPECT_EQ(marker.pulse, 0);
    marker.setFlag(kFlagVisible, true);
    std::vector<int> pulses;
    for (int i = 0; i < 6; ++i) {
        marker.onTick();
        pulses.push_back(marker.pulse);
    }
    EXPECT_EQ(pulses, (std::vector<int>{25, 50, 75, 100, 0, 25}));
    // After its pulses it rests with the widest ring, without repainting;
    // placed again, it pulses again.
    for (int i = 0; i < 5 * CircleMarker::kPulses; ++i) marker.onTick();
    EXPECT_TRUE(marker.resting());
    EXPECT_EQ(marker.pulse, 100);
    marker.setFlag(kFlagDirty, false);
    marker.onTick();
    EXPECT_FALSE(marker.isDirty());
    EXPECT_EQ(marker.pulse, 100);
    marker.centreOn({40, 40}, 40);
    marker.onTick();
    EXPECT_EQ(marker.pulse, 0);
    EXPECT_TRUE(marker.isDirty());
    // The dot in the marker's colour at the centre, the ring's outline
    // darkening the background further out.
    marker.pulse = 100;
    marker.paint(screen.canvas());
    EXPECT_EQ(screen.pixel(marker.centre().x, marker.centre().y), argbTo565(CircleMarker::kTargetColour));
    EXPECT_EQ(screen.pixel(marker.centre().x + 12, marker.centre().y), 0);
}

// A root that records the commands the bar hands it.
class BarScreen : public ProbeDialog {
public:
    BarScreen() : ProbeDialog("bar") { addChild(&bar); }
    ~BarScreen() override { removeAllChildren(); }
    ActionBarPane bar{MapScreenMode::FreeMap};
};

TEST_F(MapOverlaysTest, ActionBarPlacesItsButtons) {
    TestScreen screen(800, 480);
    auto* root = new BarScreen;
    screen.makeRoot(root, false);
    ActionBarPane& bar = root->bar;
    bar.layout({0, 0, 479, 59}, screen.canvas());
    EXPECT_EQ(bar.button(ActionBarPane::kMenu).bounds().left, 351);
    EXPECT_EQ(bar.button(ActionBarPane::kMenu).bounds().right, 479);
    EXPECT_TRUE(bar.caption().isVisible());

    bar.mode = MapScreenMode::Cursor;
    bar.layout({0, 0, 479, 59}, screen.canvas());
    EXPECT_FALSE(bar.caption().isVisible());
    EXPECT_EQ(bar.button(ActionBarPane::kFavourite).bounds(), (Rect{75, 0, 133, 59}));
    EXPECT_EQ(bar.button(ActionBarPane::kItinerary).bounds(), (Rect{209, 0, 267, 59}));
    EXPECT_FALSE(bar.isNavigateButtonShown());
    // The menu glyph's bars reach across the middle of the button in the
    // shape colour, not a sliver squeezed to the button's proportions.
    bar.paint(screen.canvas());
    const Rect& glyphBox = bar.button(ActionBarPane::kMenu).bounds();
    const int cx = (glyphBox.left + glyphBox.right) / 2, cy = (glyphBox.top + glyphBox.bottom) / 2;
    const uint16_t shapeColour = argbTo565(UIScheme::current().NavigationBarMenuButtonShapeColor);
    for (int dx : {-15, 0, 15}) EXPECT_EQ(screen.pixel(cx + dx, cy), shapeColour) << dx;
    bar.fixStatus = 2;
    bar.canSendSms = true;
    bar.layout({0, 0, 479, 59}, screen.canvas());
    EXPECT_TRUE(bar.isNavigateButtonShown());
    EXPECT_EQ(bar.button(ActionBarPane::kFavourite).bounds().left, 21);
    EXPECT_EQ(bar.button(ActionBarPane::kItinerary).bounds().left, 21 + 59 + 21);

    // A bar too narrow for four buttons drops the SMS button, then the
    // itinerary button, and never overlaps them.
    bar.layout({0, 0, 319, 89}, screen.canvas());
    std::vector<Rect> shown;
    for (auto b :
         {ActionBarPane::kSms, ActionBarPane::kFavourite, ActionBarPane::kNavigate, ActionBarPane::kItinerary}) {
        if (bar.button(b).isVisible()) shown.push_back(bar.button(b).bounds());
    }
    EXPECT_FALSE(bar.button(ActionBarPane::kSms).isVisible());
    ASSERT_GE(shown.size(), 2u);
    const Rect& menu = bar.button(ActionBarPane::kMenu).bounds();
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(shown[i].left, 0);
        EXPECT_LT(shown[i].right, menu.left);
        for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_LT(shown[i].right, shown[j].left);
    }
}

TEST_F(MapOverlaysTest, ActionBarCreditsTheReleaseToTheHeldChild) {
    TestScreen screen(800, 480);
    auto* root = new BarScreen;
    screen.makeRoot(root, false);
    ActionBarPane& bar = root->bar;
    bar.layout({0, 420, 799, 479}, screen.canvas());
    auto event = [&](UIElement* element) {
        PointerEvent e;
        e.target = &bar;
        e.element = element;
        return e;
    };
    UIElement* menu = const_cast<IconTextElement*>(&bar.button(ActionBarPane::kMenu));
    UIElement* caption = const_cast<TextLabel*>(&bar.caption());
    PointerEvent press = event(menu), elsewhere = event(nullptr);
    bar.handlePointer(kPointerPress, press);
    EXPECT_TRUE(menu->hasFlag(kFlagPressed));
    bar.handlePointer(kPointerRelease, elsewhere);
    EXPECT_EQ(root->events.back(), (ProbeDialog::Event{1, ActionBarPane::kMenuCommand}));
    // A move onto the caption lets go of the button without a command.
    const size_t count = root->events.size();
    bar.handlePointer(kPointerPress, press);
    PointerEvent onCaption = event(caption);
    bar.handlePointer(kPointerMove, onCaption);
    bar.handlePointer(kPointerRelease, onCaption);
    EXPECT_EQ(root->events.size(), count);
    // The caption and the bar itself are -35, also in the expanded bar.
    bar.handlePointer(kPointerPress, onCaption);
    bar.handlePointer(kPointerRelease, onCaption);
    EXPECT_EQ(root->events.back(), (ProbeDialog::Event{1, ActionBarPane::kBarCommand}));
    bar.mode = MapScreenMode::ExpandedActionBar;
    bar.layout({0, 420, 799, 479}, screen.canvas());
    PointerEvent onBar = event(&bar);
    bar.handlePointer(kPointerPress, onBar);
    bar.handlePointer(kPointerRelease, onBar);
    EXPECT_EQ(root->events.back(), (ProbeDialog::Event{1, ActionBarPane::kBarCommand}));
}

TEST_F(MapOverlaysTest, ActionBarCaptionFollowsTheStatusAndRoadName) {
    loadTexts({{15, "Unnamed"}, {112, "No GPS"}, {113, "No fix"}, {207, "Menu"}});
    TestScreen screen(240, 320);
    auto* root = new BarScreen;
    screen.makeRoot(root, false);
    ActionBarPane& bar = root->bar;
    bar.layout({0, 0, 479, 59}, screen.canvas());
    // A portrait screen gives the menu button a fifth of the bar.
    EXPECT_EQ(bar.button(ActionBarPane::kMenu).bounds().left, 480 - 96);
    EXPECT_EQ(bar.button(ActionBarPane::kMenu).caption, "Menu");
    bar.setGpsQuality(-1);
    EXPECT_EQ(bar.caption().text(), "No GPS");
    bar.setGpsQuality(1);
    EXPECT_EQ(bar.caption().text(), "No fix");
    bar.setGpsQuality(2);
    EXPECT_EQ(bar.caption().text(), "No fix");
    GuidanceInfo info;
    info.currentRoadName = "Landstrasse";
    info.speedKmh = 50;
    bar.setGuidanceInfo(info, false);
    EXPECT_EQ(bar.caption().text(), "No fix");
    EXPECT_EQ(bar.guidanceCopy().speedKmh, 50);
    bar.setGuidanceInfo(info, true);
    EXPECT_EQ(bar.caption().text(), "Landstrasse");
    info.currentRoadName.clear();
    bar.setGuidanceInfo(info, true);
    EXPECT_EQ(bar.caption().text(), "Unnamed");
    // Losing the fix resets the copy, except while navigating.
    bar.mode = MapScreenMode::Navigation;
    bar.setGpsQuality(0);
    EXPECT_EQ(bar.guidanceCopy().speedKmh, 50);
    bar.mode = MapScreenMode::FreeMap;
    bar.setGpsQuality(2);
    bar.setGpsQuality(0);
    EXPECT_EQ(bar.guidanceCopy().speedKmh, 0);
    EXPECT_EQ(bar.guidanceCopy().timeToDestination, -1);
}

}  // namespace
}  // namespace korvel::test
