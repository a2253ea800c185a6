/*
 * Shows the start-up dialogs and a board of map screen widgets, with fake hosts answering in place
 * of the application. Both hosts are function-local statics, so the references and pointers handed
 * out stay valid after the show function has returned. WidgetSample sets fixed values in its
 * constructor and works out all positions from the dialog's rectangle in layout.
 */
#include "MapScreenGallery.h"
#include "fakes/FakeStartHost.h"
#include "fakes/FakeToolkitEnvironment.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/LinearGradient.h"
#include "graphics/canvas/RasterCanvas.h"
#include "navigation/routing/TurnCode.h"
#include "screens/map/AppEventPanel.h"
#include "screens/map/CompassButton.h"
#include "screens/map/GpsSignalElement.h"
#include "screens/map/ImageTextButton.h"
#include "screens/map/ManeuverWidget.h"
#include "screens/map/TrafficLightIcon.h"
#include "screens/start/PrivacyStatementDialog.h"
#include "screens/start/SplashDialog.h"
#include "ui/DialogStack.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/theme/UIScheme.h"

namespace korvel {
namespace {

// What the map widgets ask of the application: metric units.
test::FakeToolkitEnvironment& galleryHost() {
    static test::FakeToolkitEnvironment host;
    // Written again on each call, so the unit is back to metric even if something changed it in
    // between.
    host.settings["DistanceUnits"] = "kph";
    return host;
}

// What the start pages ask: the data folder, the statement kept coming and
// a web address.
class GalleryStartHost : public test::FakeStartHost {
public:
    std::string dataPath() override { return folder; }
    bool privacyStatementShown() override { return true; }
    std::string privacyAddress() override { return "korvel.example.org/privacy"; }
    // Filled by showMapScreenPage before a dialog is made; dataPath() returns whatever it holds at
    // the time of the call.
    std::string folder;
};

GalleryStartHost& galleryStartHost() {
    static GalleryStartHost host;
    return host;
}

// The map screen's widgets side by side over a plain map-coloured ground.
class WidgetSample : public UIDialog {
public:
    WidgetSample() {
        setFlag(kFlagOpaque, true);
        backgroundColour = 0xFFE8E4D8;
        for (UIElement* e : std::initializer_list<UIElement*>{&bar_, &gaugeBar_, &maneuver_, &roundabout_, &compass_,
                                                              &gps_, &button_, &notice_})
            addChild(e);
        // The turn is packed into the single integer that a ManeuverRecord is built from.
        const uint32_t left = TurnCode{ManeuverKind::Turn, ManeuverDirection::Left, 0, 1}.pack();
        const uint32_t exit = TurnCode{ManeuverKind::Exit, ManeuverDirection::Roundabout, 0, 2}.pack();
        // The map screen's sign ground.
        for (ManeuverWidget* sign : {&maneuver_, &roundabout_}) sign->gradient = &signGradient_;
        maneuver_.setManeuver(ManeuverRecord{left}, false, 4949);
        roundabout_.setManeuver(ManeuverRecord{exit}, false, 350);
        gaugeBar_.setProgress(60);
        compass_.mapHeading = 30;
        compass_.positionValid = true;
        compass_.positionHeading = 32;
        gps_.fixQuality = 3;
        gps_.signalLevel = 200;
        gps_.pictureIndex = 4;
        record_.caption.first.setText("Home");
        record_.caption.second.setText("12 min");
        // The picture index is ignored here: any record gets the destination shape.
        button_.pictureOf = [](int) { return &builtinShape(BuiltinShape::ManeuverDestination); };
        record_.pictureIndex = 1;
        button_.setOwner(&record_);
        notice_.message.setText("Waiting for a <b>data connection</b>...");
        notice_.failurePicture.setFlag(kFlagVisible, true);
    }
    // The widgets are members and are destroyed before the UIDialog destructor runs, so they are
    // taken off the child list first.
    ~WidgetSample() override { removeAllChildren(); }
    const char* getClassName() const override { return "WidgetSample"; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        // Fifteen per cent of the width, with the lowest bit cleared to make it even: 330 gives 49
        // and then 48.
        const int barWidth = (w * 15 / 100) & ~1;
        bar_.layout(Rect{r.left, r.top, r.left + barWidth - 1, r.top + h / 2 - 1}, canvas);
        gaugeBar_.layout(Rect{r.left, r.top + h / 2, r.left + barWidth - 1, r.bottom}, canvas);
        const int x = r.left + barWidth + 6;
        // The smaller third decides, so the signs fit both ways: 320 by 240 gives a panel 80 wide
        // and, at six fifths, 96 high.
        const int panel = std::min(w / 3, h / 3);
        const UIScheme& scheme = UIScheme::current();
        // Both end points share the same x, so the colours run straight down, from the top edge of
        // the signs to their bottom edge. Both signs point to this one gradient, which therefore
        // needs its values before they are drawn.
        signGradient_.set(x, r.top + 4, scheme.NextStreetPaneBackgroundFromColor, x, r.top + 4 + panel * 6 / 5,
                          scheme.NextStreetPaneBackgroundToColor, true);
        maneuver_.layout(Rect{x, r.top + 4, x + panel - 1, r.top + 4 + panel * 6 / 5}, canvas);
        roundabout_.layout(Rect{x + panel + 6, r.top + 4, x + 2 * panel + 5, r.top + 4 + panel * 6 / 5}, canvas);
        const int row = r.top + 8 + panel * 6 / 5;
        // The lower row is measured in half panels. With a panel of 80 the compass spans x to x +
        // 40, the GPS element x + 48 to x + 120, and the button starts at x + 128 and takes the
        // rest of the width.
        compass_.setBounds(x, row, x + panel / 2, row + panel / 2);
        gps_.setBounds(x + panel / 2 + 8, row, x + panel + panel / 2, row + panel / 2);
        button_.layout(Rect{x + panel + panel / 2 + 8, row, r.right - 4, row + panel / 2}, canvas);
        // The program shows the notice on the dark ground of a question pane.
        notice_.setFlag(kFlagOpaque, true);
        // The scheme colour may come with any alpha; the OR sets it to full, in keeping with the
        // opaque flag.
        notice_.backgroundColour = scheme.OptionPaneBackgroundColor | 0xFF000000;
        notice_.layout(Rect{x, row + panel / 2 + 8, r.right - 4, r.bottom - 4}, canvas);
    }

private:
    TrafficLightIcon bar_, gaugeBar_;
    LinearGradient signGradient_;
    ManeuverWidget maneuver_, roundabout_;
    CompassButton compass_;
    GpsSignalElement gps_;
    // Declared ahead of button_, which is given its address, so the record outlives the button.
    ImageTextRecord record_;
    ImageTextButton button_;
    AppEventPanel notice_;
};

}  // namespace

bool showMapScreenPage(DialogStack& stack, const std::string& page, const std::string& dataFolder) {
    // Set before the page name is looked at, so the host knows the folder by the time a start
    // dialog is constructed.
    galleryStartHost().folder = dataFolder;
    if (page == "splash") {
        auto* splash = new SplashDialog(galleryStartHost());
        splash->setProgressText("Loading maps...");
        stack.show(splash);
    } else if (page == "privacy") {
        stack.show(new PrivacyStatementDialog({galleryStartHost(), stack}));
    } else if (page == "mapwidgets") {
        // The environment is installed before the widgets are made, so that they find the metric
        // setting from the start. It stays installed after the page has been shown.
        setToolkitEnvironment(&galleryHost());
        stack.show(new WidgetSample);
    } else {
        return false;
    }
    return true;
}

}  // namespace korvel
