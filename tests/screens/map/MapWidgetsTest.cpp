// The map screen's widgets: the maneuver panel's texts and tap, the GPS
// bars, the compass cap and the connection notice panel.
#include "navigation/routing/TurnCode.h"
#include "screens/map/AppEventPanel.h"
#include "screens/map/CompassButton.h"
#include "screens/map/GpsSignalElement.h"
#include "screens/map/ImageTextButton.h"
#include "screens/map/ManeuverWidget.h"
#include "ui/UiFixtures.h"
#include "ui/elements/BuiltinShapes.h"

namespace korvel::test {
namespace {

using MapWidgetsTest = UiTest;

// Metric distances stay in metres up to 999, show tenths of a kilometre from 1000 and whole
// kilometres from 5000. Tenths are rounded to the nearest, so 4949 gives 4.9 and 4950 gives 5.0.
// In the other system 100 metres are about 109 yards or 328 feet, shown to the nearest ten as 110
// and 330. The language picks yards or feet, and an empty unit setting also gives miles.
TEST(ManeuverDistance, TextsInEachUnitSystem) {
    struct Case {
        uint32_t metres;
        const char* units;
        int32_t language;
        // Each expected text is three characters wide, short numbers being padded with blanks on
        // the left.
        const char* value;
        int unit;
    };
    for (const Case& c : {
             Case{999, "kph", 0, "999", ManeuverWidget::kMetres},
             Case{1000, "kph", 0, "1.0", ManeuverWidget::kKilometres},
             Case{4949, "kph", 0, "4.9", ManeuverWidget::kKilometres},
             Case{4950, "kph", 0, "5.0", ManeuverWidget::kKilometres},
             Case{5000, "kph", 0, "  5", ManeuverWidget::kKilometres},
             Case{45, "kph", 0, " 45", ManeuverWidget::kMetres},
             Case{100, "mph", 0, "110", ManeuverWidget::kYards},
             Case{2000, "mph", 0, "1.3", ManeuverWidget::kMiles},
             Case{8000, "", 0, "  5", ManeuverWidget::kMiles},
             Case{100, "mph", 47, "330", ManeuverWidget::kFeet},
             Case{1000, "mph", 47, "0.6", ManeuverWidget::kMiles},
         }) {
        const ManeuverWidget::DistanceText text = ManeuverWidget::distanceText(c.metres, c.units, c.language);
        EXPECT_EQ(text.value, c.value) << c.metres << " " << c.units << " " << c.language;
        EXPECT_EQ(text.unit, c.unit) << c.metres << " " << c.units << " " << c.language;
    }
}

// The map screen holding the maneuver panel.
class PanelScreen : public ProbeDialog {
public:
    PanelScreen() : ProbeDialog("map") { addChild(&panel); }
    // The panel is a member and is destroyed before the base class, so it has to leave the child
    // list here, or the dialog's destructor would find a dead child in it.
    ~PanelScreen() override { removeAllChildren(); }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        // The panel's place is fixed and does not depend on the dialog's rectangle.
        panel.layout(Rect{10, 10, 109, 129}, canvas);
    }
    ManeuverWidget panel;
};

TEST_F(MapWidgetsTest, ManeuverPanelShowsDistanceExitNumberAndReportsTaps) {
    // The unit line takes its words from the loaded texts, so km must be there before the panel is
    // filled.
    loadTexts({{414, "km"}, {415, "m"}});
    host.settings["DistanceUnits"] = "kph";
    TestScreen screen(240, 320);
    auto* map = new PanelScreen;
    screen.show(map);
    ManeuverWidget& panel = map->panel;
    // The last number of the code is 3 here and 1 for the left turn below. Only the roundabout
    // shows it as an exit number; the left turn leaves the exit text empty.
    const uint32_t roundabout = TurnCode{ManeuverKind::PassThrough, ManeuverDirection::Roundabout, 0, 3}.pack();
    const uint32_t left = TurnCode{ManeuverKind::Turn, ManeuverDirection::Left, 0, 1}.pack();
    panel.setManeuver(ManeuverRecord{roundabout}, false, 4949);
    EXPECT_EQ(panel.icon().exitText, "3");
    EXPECT_EQ(panel.icon().picture, &builtinShape(BuiltinShape::ManeuverRoundabout));
    EXPECT_EQ(panel.captionWidget().firstLine.text(), "4.9");
    EXPECT_EQ(panel.captionWidget().secondLine.text(), "km");
    // A distance of 0 is shown as dashes, not as a number.
    panel.setManeuver(ManeuverRecord{left}, false, 0);
    EXPECT_EQ(panel.icon().exitText, "");
    EXPECT_TRUE(panel.pictureChanged());
    EXPECT_EQ(panel.captionWidget().firstLine.text(), "---");
    screen.flush();

    // The picture stands above the separator, the caption below it.
    EXPECT_LT(panel.icon().bounds().bottom, panel.separator().top);
    EXPECT_EQ(panel.separator().bottom + 1, panel.captionWidget().bounds().top);
    PointerEvent release;
    // A release alone is enough for a tap: no press comes before it. The command travels up to the
    // dialog, which records it.
    panel.handlePointer(kPointerRelease, release);
    ASSERT_FALSE(map->events.empty());
    EXPECT_EQ(map->events.back().id, ManeuverWidget::kTapCommand);
}

// A quality outside 1 to 3, here -1 and 7, gives unfilled bars in the colour for no GPS. The
// dilution holds back a strong signal: with quality 3 and level 250, a dilution of 0 lights five
// bars, 12 lights three, and 35 lights one and changes the colour too.
TEST_F(MapWidgetsTest, GpsBarsLightByQualityLevelAndAccuracy) {
    const UIScheme& scheme = UIScheme::current();
    struct Case {
        int quality, level, satellites, dilution;
        int lit;
        bool filled;
        uint32_t colour;
    };
    for (const Case& c : {
             Case{-1, 250, 8, 0, 0, false, scheme.GpsBarNoGpsColor},
             Case{7, 250, 8, 0, 0, false, scheme.GpsBarNoGpsColor},
             Case{1, 100, 0, 0, 2, true, scheme.GpsBarNoFixColor},
             Case{2, 0, 2, 0, 3, true, scheme.GpsBar2DFixColor},
             Case{3, 250, 9, 0, 5, true, scheme.GpsBar3DFixColor},
             Case{3, 250, 9, 12, 3, true, scheme.GpsBar3DFixColor},
             Case{3, 250, 9, 35, 1, true, scheme.GpsLowAccuracyColor},
             Case{2, 0, 9, 90, 1, true, scheme.GpsLowAccuracyColor},
         }) {
        GpsSignalElement gps;
        gps.fixQuality = c.quality;
        gps.signalLevel = c.level;
        gps.satellites = c.satellites;
        gps.dilution = c.dilution;
        const GpsSignalElement::Bars bars = gps.bars();
        // The lit count may exceed the five bars, so it is capped first. Multiplying by filled
        // makes both sides 0 for an unfilled row, whose count therefore does not matter.
        EXPECT_EQ(std::min(bars.lit, 5) * bars.filled, c.lit * c.filled) << c.quality << " " << c.dilution;
        EXPECT_EQ(bars.filled, c.filled) << c.quality;
        EXPECT_EQ(bars.outline, c.colour) << c.quality << " " << c.dilution;
    }
}

TEST_F(MapWidgetsTest, CompassCapAlignsWithinFiveDegreesOfNorth) {
    // The range runs across the 360 to 0 wrap, and both ends, 355 and 5, belong to it.
    for (int angle : {355, 359, 0, 5}) EXPECT_TRUE(CompassButton::alignedAt(angle)) << angle;
    for (int angle : {6, 180, 354}) EXPECT_FALSE(CompassButton::alignedAt(angle)) << angle;

    TestScreen screen(240, 320);
    auto* dialog = new ProbeDialog;
    CompassButton compass;
    dialog->addChild(&compass);
    screen.show(dialog);
    compass.setBounds(10, 10, 69, 69);
    // The shape is set in by 4 pixels on each side: 10 + 4 = 14 and 69 - 4 = 65.
    EXPECT_EQ(compass.shapeRect(), (Rect{14, 14, 65, 65}));
    EXPECT_EQ(compass.drawingSize(), 28);
    compass.mapHeading = 90;
    compass.positionValid = true;
    compass.positionHeading = 93;  // 270 + 93 = 3 degrees off north
    compass.invalidate();
    screen.flush();
    EXPECT_EQ(compass.needleAngle(), 3);
    EXPECT_EQ(compass.cap(), &builtinShape(BuiltinShape::CompassCapAligned));
    // 270 + 96 = 366, which is 6 degrees off north and one past the limit, so the plain cap
    // returns.
    compass.positionHeading = 96;
    compass.invalidate();
    screen.flush();
    EXPECT_EQ(compass.cap(), &builtinShape(BuiltinShape::CompassCap));
    // The compass is a local declared after the screen and is destroyed first, so the dialog must
    // give it up before the test returns.
    dialog->removeAllChildren();
}

TEST_F(MapWidgetsTest, ActionBarButtonTakesItsRecordAndPlacesThePictureLeft) {
    int asked = 0;
    ImageTextRecord record;  // outlives the button that joined it
    ImageTextButton button;
    // Set before the record is joined, because setOwner asks for the picture at once. The counter
    // shows that joining the same record again makes no second request.
    button.pictureOf = [&asked](int) {
        ++asked;
        return &builtinShape(BuiltinShape::ManeuverDestination);
    };
    record.caption.first.setText("Home");
    record.pictureIndex = 4;
    record.highlight = 1;
    button.setOwner(&record);
    EXPECT_TRUE(button.pictureChanged);
    EXPECT_EQ(button.highlight, 1);
    EXPECT_EQ(button.picture.shape, &builtinShape(BuiltinShape::ManeuverDestination));
    EXPECT_EQ(button.captions.firstLine.text(), "Home");
    // Cleared by hand, so that a true value after the second setOwner could come only from that
    // call.
    button.pictureChanged = false;
    button.setOwner(&record);
    EXPECT_FALSE(button.pictureChanged) << "the same picture again";
    EXPECT_EQ(asked, 1);

    TestScreen screen(240, 320);
    struct Case {
        Rect rect;
        int side;
        int captionLeft;
    };
    // Side: the smaller of the height and 30 % of the width; margin 5 % of
    // the width, at least 2.
    for (const Case& c : {Case{{0, 0, 199, 39}, 40, 49}, Case{{0, 0, 19, 39}, 6, 7}}) {
        button.layout(c.rect, screen.canvas());
        EXPECT_EQ(button.pictureSide, c.side);
        EXPECT_EQ(button.picture.bounds().left, 0);
        // The margin is counted from the picture's last column. A width of 200 gives 39 + 10 = 49;
        // a width of 20 gives a side of 6 and the least margin, 5 + 2 = 7.
        EXPECT_EQ(button.captions.bounds().left, c.captionLeft);
        EXPECT_FALSE(button.picture.hasFlag(kFlagTouchable));
    }
    // The lines were joined to the record's captions, so they are parted from it before either
    // object is destroyed.
    button.captions.firstLine.setOwner(nullptr);
    button.captions.secondLine.setOwner(nullptr);
}

TEST_F(MapWidgetsTest, NoticePanelPicksPicturesByHeightAndShapesAfterAFailedStart) {
    EXPECT_EQ(AppEventPanel::pictureSizeFor(100), 32);
    EXPECT_EQ(AppEventPanel::pictureSizeFor(300), 128);
    EXPECT_EQ(AppEventPanel::pictureSizeFor(20), 16);

    for (bool failed : {false, true}) {
        // Each round starts with an empty cache, so pictures loaded in the first cannot affect the
        // second.
        cache.purge();
        TestScreen screen(240, 320);
        auto* dialog = new ProbeDialog;
        AppEventPanel panel;
        panel.startupFailed = failed;
        dialog->addChild(&panel);
        screen.show(dialog);
        panel.layout(Rect{0, 0, 239, 99}, screen.canvas());
        EXPECT_EQ(panel.pictureSize(), 32);
        EXPECT_EQ(panel.shapesMode(), failed);
        EXPECT_EQ(cache.contains("32/phone"), false) << "the test archive has no such picture";
        EXPECT_FALSE(panel.failurePicture.isVisible());
        // The picture is centred on row 49, the middle of rows 0 to 99, with half its size of 32
        // above and below.
        EXPECT_EQ(panel.devicePicture.bounds(), (Rect{12, 49 - 16, 12 + 32, 49 + 16}));
        // The track fills the gap between the inner edges of the two pictures, so it moves with
        // them.
        EXPECT_EQ(panel.track().left, panel.devicePicture.bounds().right);
        EXPECT_EQ(panel.track().right, panel.worldPicture.bounds().left);
        EXPECT_TRUE(panel.changed());
        screen.flush();
        dialog->removeAllChildren();
    }
}

}  // namespace
}  // namespace korvel::test
