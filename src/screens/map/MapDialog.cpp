/*
 * Builds the map screen from its setup, arranges its panes for each screen mode and routes the pen
 * among them. An event leads to a new mode, the mode sets the map pane's own mode, and a layout
 * then decides which overlays show and where. The layout methods share the canvas, the pixels per
 * millimetre and the traffic strip's rectangle, so layout must have run before any of them is
 * called alone. Panels hold pointers to two shared gradients, which the layouts update. Offers
 * about missing maps and alert imports are made when the screen becomes active.
 */
#include "screens/map/MapDialog.h"
#include "screens/menus/MenuHost.h"
#include "screens/menus/PlacesMenuHost.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/ScreenId.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogId.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace korvel {

namespace {

// Adds a half and truncates, which rounds properly for the sizes used here because they are not
// negative: 26.46 gives 26 and 26.5 gives 27.
int nearest(float x) {
    return int(x + 0.5f);
}
// Rounds down to an even number: 27 becomes 26.
int even(int x) {
    return x & ~1;
}

}  // namespace

// The only way to get a usable screen. Failure returns null with the reason in error, and a dialog
// whose build failed is destroyed here half built, so the destructor has to cope with a missing
// view or pane.
std::unique_ptr<MapDialog> MapDialog::create(const MapDialogSetup& setup, std::string& error) {
    std::unique_ptr<MapDialog> dialog(new (std::nothrow) MapDialog(setup));
    if (dialog == nullptr) {
        error = "no memory for the map screen";
        return nullptr;
    }
    if (!dialog->build(setup, error)) {
        return nullptr;
    }
    return dialog;
}

// Only copies the setup. Null hosts are accepted here because a constructor has no error to
// return; build refuses them.
MapDialog::MapDialog(const MapDialogSetup& setup)
    : RouteListener(kRouteEventMask),
      autoZoomRules(setup.autoZoomRules),
      playOnOffWarning(setup.playOnOffWarning),
      drawBuildingsWithFix(setup.drawBuildingsWithFix),
      dataFolder(setup.dataFolder),
      routeOrigin_(setup.routeOrigin),
      fixSample_(setup.fixSample),
      menuHost_(setup.menuHost),
      places_(setup.places),
      screenHost_(setup.screenHost),
      stack_(setup.stack) {}

// The required hosts are checked before anything is created. Later steps use them without asking
// again, and so does the destructor once the view exists.
bool MapDialog::build(const MapDialogSetup& setup, std::string& error) {
    if (setup.host == nullptr) {
        error = "the map screen has no map view host";
        return false;
    }
    if (setup.menuHost == nullptr) {
        error = "the map screen has no menu host";
        return false;
    }
    if (setup.places == nullptr) {
        error = "the map screen has no places host";
        return false;
    }
    if (setup.screenHost == nullptr) {
        error = "the map screen has no screen host";
        return false;
    }
    if (setup.stack == nullptr) {
        error = "the map screen has no dialog stack";
        return false;
    }
    // The view refers to the painter and the pane to the view, so they are made in this order and
    // destroyed in the reverse one.
    painter_ = std::make_unique<OverlayPainter>(setup.fontFolder);
    view_ = std::make_unique<MapView>(*painter_, *setup.host, setup.timer);
    view_->setMaps(setup.maps);
    if (setup.poiTables != nullptr) view_->usePoiTables(*setup.poiTables);
    view_->collectPoiCategories();
    if (!view_->loadTemplate(setup.templatePath)) {
        error = "the map template \"" + setup.templatePath + "\" could not be loaded";
        return false;
    }
    pane_ = std::make_unique<MapPane>(view_.get(), MapPaneMode::FreeMap, this);
    pane_->setStretchMap(setup.stretchMap);
    painter_->iconSizeMm = setup.minIconSizeMm;
    pane_->elevation = setup.elevation;
    if (setup.cursorMode) pane_->toggleCursorMode();
    pane_->startCentre = setup.startCentre;
    pane_->storedView = screenHost_->storedView();
    laneAssistant_.simplifiedChosen = screenHost_->simplifiedLanes();
    noMapsLoaded = setup.noMapsLoaded;
    damagedMaps_ = setup.damagedMaps;
    unreadableMaps_ = setup.unreadableMaps;
    MapHostDialog::mapPane = pane_.get();

    const UIScheme& scheme = UIScheme::current();
    // Each group points to one gradient object instead of owning a copy, so a layout that changes
    // the gradient recolours all its panels at once.
    for (OverlayPanel* panel : std::initializer_list<OverlayPanel*>{&togglers_, &actionBar_}) {
        panel->gradient = &barGradient_;
    }
    for (OverlayPanel* panel : std::initializer_list<OverlayPanel*>{&nextStreet_, &maneuverSign_, &statusButton_}) {
        panel->gradient = &paneGradient_;
    }
    barGradient_.startColour = scheme.NavigationBarBackgroundFromGradColor;
    nextStreetLabel_.colour = scheme.NavigationBarTextColor;
    nextStreet_.addChild(&nextStreetLabel_);
    // Their gradients cover them whole.
    for (UIElement* e : std::initializer_list<UIElement*>{&actionBar_, &nextStreet_, &maneuverSign_}) {
        e->setFlag(kFlagOpaque, true);
    }
    setVisible(togglers_, false);
    setVisible(nextStreet_, false);
    setVisible(maneuverSign_, false);
    setVisible(lanePane_, false);
    setVisible(laneAssistant_, false);
    laneAssistant_.setBackgroundGradient(scheme.NextStreetPaneBackgroundFromColor,
                                         scheme.NextStreetPaneBackgroundToColor);
    // The paint order: the map first, the overlays over it, the bar last.
    setVisible(traffic_, false);
    addChild(pane_.get());
    addChild(&nextStreet_);
    addChild(&lanePane_);
    addChild(&laneAssistant_);
    addChild(&traffic_);
    addChild(&togglers_);
    if (setup.volumeHost != nullptr) actionBar_.setVolumeHost(*setup.volumeHost);
    addChild(&actionBar_);
    addChild(&maneuverSign_);
    addChild(&statusButton_);
    addChild(&volume_);
    registerEvent(this);
    // The choice is saved first, then the guidance values are filled in again so that a newly
    // shown field doesn't keep its dashes. A copy of the guidance is handed over.
    togglers_.onFieldsChanged = [this] {
        saveFieldSet();
        updateGuidanceInfo(actionBar_.guidanceCopy(), false, true);
    };
    setupHudFields();
    return true;
}

// Navigation, session and events are detached first, so that nothing reports to a screen being
// taken apart. Drawing is then stopped and waited for before the centre and scale are read and
// stored. The children leave the tree before the objects behind them go. When the template failed
// to load there is a view but no pane, and no view position is stored.
MapDialog::~MapDialog() {
    setNavigation(nullptr, nullptr);
    followSession(nullptr);
    unregisterEvent(this);
    if (view_ != nullptr) {
        view_->abortAndWait();
        if (pane_ != nullptr) {
            // Kept whole: the scale is stored as a whole number.
            screenHost_->storeView({view_->requestedCentre(), float(int(view_->requestedScale() + 0.5f))});
        }
        screenHost_->storeRouteOrigin(routeOrigin_ ? routeOrigin_() : MapPoint{});
    }
    removeAllChildren();
    togglers_.removeAll();
    pane_.reset();
    view_.reset();
    painter_.reset();
}

// Heads-up fields ------------------------------------------------------------

void MapDialog::setupHudFields() {
    const std::string speedUnit = speedUnitLabel();
    // The field pane keeps pointers into this vector, so it must not grow after the loop below.
    // The order of the entries matters too: applyFieldSet finds them by the Field value as index.
    fields_.reserve(kFieldCount);
    fields_.emplace_back("Speed", "---", speedUnit, std::array<int, 4>{70, 100, 30, 50});
    fields_.emplace_back("Hour", "--:--", "  ", std::array<int, 4>{100, 100, 0, 0});
    fields_.emplace_back("Altitude", "---", "--", std::array<int, 4>{70, 100, 30, 50});
    fields_.emplace_back("TravelledDistance", "----", "--", std::array<int, 4>{70, 100, 30, 50});
    fields_.emplace_back("DistanceDestination", "----", "--", std::array<int, 4>{70, 100, 30, 50});
    fields_.emplace_back("TimeDestination", "--:--", "-", std::array<int, 4>{85, 100, 15, 50});
    fields_.emplace_back("ETA", "--:--", "--", std::array<int, 4>{70, 100, 30, 50});
    fields_.emplace_back("SpeedMax", "---", speedUnit, std::array<int, 4>{70, 100, 30, 50});
    togglers_.wantedSlots = 2;
    for (HudField& f : fields_) {
        togglers_.addField(f.name(), &f);
    }
    formatClock();
}

// Which fields may be chosen follows the mode; the chosen pair is the one
// stored for it.
void MapDialog::applyFieldSet(bool navigation) {
    // Speed and hour are only touched in the free map branch; navigation leaves them as they were.
    auto available = [this](Field f, bool on) { fields_[size_t(f)].available = on; };
    if (navigation) {
        for (Field f : {kDistanceDestination, kTimeDestination, kEta, kSpeedMax}) {
            available(f, true);
        }
        available(kAltitude, adventureNavigation);
        available(kTravelledDistance, adventureNavigation);
    } else {
        available(kSpeed, true);
        available(kHour, true);
        available(kAltitude, routeOverviewActive);
        available(kTravelledDistance, routeOverviewActive);
        for (Field f : {kDistanceDestination, kTimeDestination, kEta, kSpeedMax}) {
            available(f, false);
        }
    }
    // Everything is hidden first so that fields of the previous mode don't take up slots, then the
    // stored ones are shown, and the pane is rebuilt from the result.
    togglers_.hideAllFields();
    showStoredFields(fieldSet(navigation ? MapScreenMode::Navigation : MapScreenMode::FreeMap, adventureNavigation));
    togglers_.rebuild();
    formatClock();
    setVisible(togglers_, true);
    setVisible(actionBar_, true);
    // The sign and the status button occupy the same place, so during navigation exactly one of
    // them is switched on, depending on adventureNavigation.
    setVisible(maneuverSign_, navigation && !adventureNavigation);
    setVisible(statusButton_, navigation && adventureNavigation);
    if (!navigation) {
        setVisible(nextStreet_, false);
        setVisible(maneuverSign_, false);
    }
}

// A mode without a stored set leaves the fields as they are, which after applyFieldSet's clearing
// means hidden. Names beyond the wanted slots are ignored: with two slots a third name has no
// effect.
void MapDialog::showStoredFields(std::optional<HudFieldSet> set) {
    if (!set || togglers_.wantedSlots == 0) {
        return;
    }
    const std::vector<std::string> names = screenHost_->shownFields(*set);
    for (size_t i = 0; i < names.size() && i < size_t(togglers_.wantedSlots); ++i) {
        togglers_.showField(names[i]);
    }
}

// The counterpart of showStoredFields. Names are stored in the order of the fields in the pane,
// not in the order they were chosen, and no more of them than there are slots.
void MapDialog::saveFieldSet() {
    const std::optional<HudFieldSet> set = fieldSet(screenMode_, adventureNavigation);
    if (!set || togglers_.wantedSlots == 0) {
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < togglers_.fieldCount() && names.size() < size_t(togglers_.wantedSlots); ++i) {
        const HudField* f = togglers_.fieldAt(i);
        if (f->shown) {
            names.push_back(f->name());
        }
    }
    screenHost_->storeShownFields(*set, names);
}

// Modes ----------------------------------------------------------------------

void MapDialog::applyEvent(MapScreenEvent event) {
    const MapScreenMode next = nextScreenMode(screenMode_, event, {navigationActive, routeOverviewActive});
    if (next != screenMode_) {
        setScreenMode(next);
    }
}

// Unlike applyEvent this sets the mode even when it is already current, so the screen is laid out
// again.
void MapDialog::restoreMode() {
    setScreenMode(restoredScreenMode({navigationActive, routeOverviewActive}));
}

void MapDialog::setScreenMode(MapScreenMode mode) {
    modeIdleTicks = 0;
    // The pane's mode depends on the mode being left, so it is worked out before screenMode_
    // changes. It must also be set before the layout, which asks the pane whether the bar was
    // expanded from navigation.
    pane_->setMode(paneModeFor(mode, screenMode_, pane_->mode()));
    screenMode_ = mode;
    actionBar_.mode = mode;
    // Before the first layout there is no canvas; the mode is just remembered and that layout
    // applies it.
    if (canvas_ != nullptr) {
        layout(bounds_, *canvas_);
    }
    invalidate();
}

// Layout ---------------------------------------------------------------------

void MapDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Kept for the layouts started between two calls, by a mode change or new lanes, so the canvas
    // must stay alive as long as the screen uses it.
    canvas_ = &canvas;
    // Pixels per millimetre: 254 dpi gives 10, so 7 mm are 70 pixels.
    unit_ = float(canvas.dpi) / 25.4f;
    setBounds(rect);
    resetRegions();
    // The map's labels and icons keep the screen's physical size. A
    // stretched map is drawn at half resolution and doubled: three quarters
    // of the density make them half as large again there, so that they stay
    // readable on the coarser frame.
    view_->setDensity(pane_->stretchMap() ? canvas.dpi * 3 / 4 : canvas.dpi);
    trafficIconEnabled = trafficShown && trafficShown() && screenMode_ != MapScreenMode::RouteConfirmation;
    if (adventureMode) {
        adventureNavigation = adventureMode();
    }
    switch (screenMode_) {
        case MapScreenMode::FreeMap:
            applyFieldSet(false);
            layoutBase();
            break;
        case MapScreenMode::Navigation:
        case MapScreenMode::RouteOverview:
            applyFieldSet(true);
            layoutNavigation();
            break;
        case MapScreenMode::ExpandedActionBar:
            setVisible(togglers_, false);
            setVisible(actionBar_, true);
            // The layout underneath runs first to place the overlays. layoutBarOnly must follow
            // it, because it replaces the bar, the map area and the bar gradient set there.
            if (pane_->mode() == MapPaneMode::ExpandedFromNavigation) {
                layoutNavigation();
            } else {
                layoutBase();
            }
            setVisible(togglers_, false);
            layoutBarOnly();
            break;
        default:
            for (UIElement* e : std::initializer_list<UIElement*>{&maneuverSign_, &statusButton_, &nextStreet_,
                                                                  &lanePane_, &laneAssistant_, &togglers_, &traffic_}) {
                setVisible(*e, false);
            }
            layoutBarOnly();
            break;
    }
    layoutVolumeIndicator();
    invalidate();
}

// A little wider than a map button, centred at the top of the map, under
// the next-street pane when that shows.
void MapDialog::layoutVolumeIndicator() {
    const Rect& p = pane_->bounds();
    // At 254 dpi s is 90: the box is 180 pixels wide and 90 high and starts 22 pixels below the
    // edge.
    const int s = nearest(9.0f * unit_);
    const int top = (nextStreet_.isVisible() ? std::max(p.top, nextStreet_.bounds().bottom + 1) : p.top) + s / 4;
    const int centre = (p.left + p.right) / 2;
    volume_.setBounds(centre - s, top, centre + s - 1, top + s - 1);
}

// 7 mm in landscape and 5 mm in portrait, but at least a tenth of the height. On 800 by 480 pixels
// at 160 dpi, 7 mm are 44 pixels, so the tenth wins with 48.
int MapDialog::barHeight() const {
    const int w = bounds_.right - bounds_.left + 1, h = bounds_.bottom - bounds_.top + 1;
    return std::max(nearest((w > h ? 7.0f : 5.0f) * unit_), h * 10 / 100);
}

// Sets the left limit of the other panes, which start at trafficRect_.right + 1, so it has to run
// before they are placed. In landscape a width of 800 gives a strip of 80 pixels, in portrait a
// width of 480 gives 72.
void MapDialog::layoutTraffic() {
    const int w = bounds_.right - bounds_.left + 1;
    const int h = bounds_.bottom - bounds_.top + 1;
    if (trafficIconEnabled && screenMode_ == MapScreenMode::Navigation) {
        const int width = even(w > h ? w * 10 / 100 : w * 15 / 100);
        trafficRect_ = {bounds_.left, bounds_.top, bounds_.left + width - 1, bounds_.bottom};
        traffic_.layout(trafficRect_, *canvas_);
        setVisible(traffic_, true);
    } else {
        // The right edge is put one pixel outside the screen, so that right + 1 is the screen's
        // own left edge and callers need no special case for a hidden strip.
        trafficRect_ = {bounds_.left - 1, bounds_.top, bounds_.left - 1, bounds_.bottom};
        setVisible(traffic_, false);
    }
}

void MapDialog::layoutBase() {
    layoutTraffic();
    const Rect& b = bounds_;
    const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    const int bar = barHeight();
    const int left = trafficRect_.right + 1;
    Rect toggler, actionBar;
    // With 800 by 480 pixels, a bar of 48 and no traffic strip, the field pane covers 0 to 159
    // across and 384 to 479 down, twice the bar's height, with the bar beside it from 432. In
    // portrait the bar takes the whole width and the field pane stands on top of it.
    if (w > h) {
        toggler = {left, b.bottom - 2 * bar + 1, left + w * 20 / 100 - 1, b.bottom};
        actionBar = {toggler.right + 1, b.bottom - even(bar) + 1, b.right, b.bottom};
    } else {
        actionBar = {left, b.bottom - even(bar) + 1, b.right, b.bottom};
        toggler = {left, actionBar.top - 2 * bar, left + w * 30 / 100 - 1, actionBar.top - 1};
    }
    togglers_.layout(toggler, *canvas_);
    actionBar_.layout(actionBar, *canvas_);
    // The field pane stands over the map's lower left: the ruler starts
    // right of it.
    pane_->setTogglerCorner({toggler.right + 1, toggler.top});
    pane_->layout({left, b.top, b.right, actionBar.top - 1}, *canvas_);
    const int centre = (actionBar.left + actionBar.right) / 2;
    const UIScheme& scheme = UIScheme::current();
    // The gradient runs from the top of the field pane to the bottom of the bar, so the two panels
    // show parts of one continuous shading.
    barGradient_.set(centre, toggler.top, scheme.NavigationBarBackgroundFromGradColor, centre, actionBar.bottom,
                     scheme.NavigationBarBackgroundToGradColor, true);
}

void MapDialog::layoutNavigation() {
    // Comes first because it places the traffic strip, whose right edge is read below. The map
    // area it sets is not reduced: the navigation panes lie over the map.
    layoutBase();
    const Rect& b = bounds_;
    const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    const int left = trafficRect_.right + 1;
    const UIScheme& scheme = UIScheme::current();
    if (w > h) {
        const Rect sign{left, b.top, left + w * 20 / 100 - 1, b.top + h * 35 / 100 - 1};
        maneuverSign_.layout(sign, *canvas_);
        layoutStatusButton(sign.left, sign.top, w * 20 / 100);
        nextStreet_.layout({sign.right + 1, b.top, b.right, b.top + std::max(nearest(5 * unit_), h * 10 / 100) - 1},
                           *canvas_);
        paneGradient_.set(sign.left, sign.top, scheme.NextStreetPaneBackgroundFromColor, sign.left, sign.bottom,
                          scheme.NextStreetPaneBackgroundToColor, true);
        // The lane pane centred between the sign and its mirror on the right.
        const int strip = std::max(nearest(7 * unit_), h * 15 / 100);
        const int paneTop = b.top + strip + h * 5 / 100;
        // With edges 0 and 799 and a sign ending at 159, the last rectangle runs from 160 to 638.
        // Its middle is 399, and it stays there when a traffic strip moves the sign to the right.
        layoutLanes(
            {sign.right + 1, b.top, b.right, b.top + strip - 1},
            {sign.right + 5, b.top, b.right, std::max(b.top + h * 35 / 100 - 1, b.top + nearest(15 * unit_))},
            {sign.right + 1, paneTop, even(b.left + b.right) - sign.right - 1, paneTop + even(h * 15 / 100) - 1});
    } else {
        nextStreet_.layout({left, b.top, b.right, b.top + std::max(nearest(5 * unit_), h * 8 / 100) - 1}, *canvas_);
        const int strip = std::max(nearest(7 * unit_), h * 10 / 100);
        const int paneTop = b.top + strip + h * 3 / 100;
        layoutLanes({left, b.top, b.right, b.top + strip - 1},
                    {left, b.top, b.right, std::max(b.top + nearest(15 * unit_), b.top + h * 10 / 100 - 1)},
                    {left + w * 30 / 100 + 2, paneTop, b.right - 1, paneTop + even(h * 10 / 100) - 1});
        // Must follow layoutLanes and the next-street layout, since the sign is hung below
        // whichever of those panes is visible.
        layoutSigns();
    }
    nextStreetLabel_.fontSize = 0;
    const Rect& street = nextStreet_.bounds();
    nextStreetLabel_.setBounds(street.left + 3, street.top, street.right - 3, street.bottom);
}

// Portrait: the maneuver sign at the left, under the next-street pane when
// that shows.
void MapDialog::layoutSigns() {
    const Rect& b = bounds_;
    const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    // In landscape the sign's place doesn't depend on the lanes and layoutNavigation has already
    // set it. The check is needed because updateLaneInfo calls this in both orientations.
    if (w > h) {
        return;
    }
    const int left = trafficRect_.right + 1;
    const bool lanes = laneAssistant_.isVisible();
    const bool detailed = lanes && laneAssistant_.mode() == LaneAssistantPanel::kDetailed;
    int top = b.top;
    // The lane assistant takes precedence over the next-street pane when both could decide the
    // sign's top.
    if (lanes) {
        top = laneAssistant_.bounds().bottom + (detailed ? 5 : 1);
    } else if (nextStreet_.isVisible()) {
        top = nextStreet_.bounds().bottom + 1;
    }
    const Rect sign{left, top, left + w * 30 / 100 - 1, top + h * 30 / 100 - 1};
    maneuverSign_.layout(sign, *canvas_);
    layoutStatusButton(sign.left, sign.top, w * 30 / 100);
    const UIScheme& scheme = UIScheme::current();
    // Starts at the top of the screen, not of the sign, so that the next-street pane and the sign
    // below it share one shading.
    paneGradient_.set(sign.left, b.top, scheme.NextStreetPaneBackgroundFromColor, sign.left, sign.bottom,
                      scheme.NextStreetPaneBackgroundToColor, true);
}

// The lane assistant's two forms (the simplified one over the top strip,
// the detailed one deeper) and the map's own lane pane below the strip.
void MapDialog::layoutLanes(const Rect& strip, const Rect& detailed, const Rect& pane) {
    // The boxes have to be known before the update. Visibility is read after it and can only be
    // taken away on the next line: a hidden assistant is switched on by updateLaneInfo.
    laneAssistant_.setLayoutBoxes(detailed, strip);
    laneAssistant_.update(false);
    setVisible(laneAssistant_, laneAssistant_.isVisible() && !laneAssistant_.columns().empty());
    lanePane_.setBounds(pane);
}

void MapDialog::updateLaneInfo(const LaneInfo* lanes) {
    // setLaneInfo stands first so that the lanes are handed over in every mode, even when the mode
    // then keeps the assistant hidden.
    const bool shown = laneAssistant_.setLaneInfo(lanes) && screenMode_ == MapScreenMode::Navigation;
    // With visibility unchanged only the assistant is repainted. A change also moves the maneuver
    // sign in portrait, so the signs are placed again and the whole screen is repainted.
    if (shown == laneAssistant_.isVisible()) {
        laneAssistant_.invalidate();
        return;
    }
    if (shown && nextStreet_.isVisible()) {
        setVisible(nextStreet_, false);
    }
    setVisible(laneAssistant_, shown);
    layoutSigns();
    invalidate();
}

// Hides the pane at once when there is nothing to show, but never reveals it. A true result only
// means that pictures exist; updateLanePaneVisibility decides whether they appear.
bool MapDialog::buildLaneImages(LaneGuidance* lanes) {
    const bool shown = lanePane_.buildLaneImages(lanes);
    if (!shown && lanePane_.isVisible()) {
        setVisible(lanePane_, false);
        invalidate();
    } else if (shown && lanePane_.isVisible()) {
        lanePane_.invalidate();
    }
    return shown;
}

void MapDialog::updateLanePaneVisibility() {
    // Only the detailed form reaches down over the lane pane. The simplified one stays in the
    // strip above it, so both may show together.
    const bool covered = laneAssistant_.isVisible() && laneAssistant_.mode() == LaneAssistantPanel::kDetailed;
    const bool shown = !covered && screenMode_ == MapScreenMode::Navigation && !lanePane_.images().empty();
    if (shown != lanePane_.isVisible()) {
        setVisible(lanePane_, shown);
        invalidate();
    }
}

// The status button: a square in the maneuver sign's corner, a tenth of
// its side kept free below the picture.
void MapDialog::layoutStatusButton(int left, int top, int side) {
    statusButton_.insetBottom = int16_t(side * 10 / 100);
    statusButton_.layout({left, top, left + side - 1, top + side - 1}, *canvas_);
}

void MapDialog::layoutBarOnly() {
    const Rect& b = bounds_;
    const Rect bar{b.left, b.bottom - even(barHeight()) + 1, b.right, b.bottom};
    actionBar_.layout(bar, *canvas_);
    setVisible(actionBar_, true);
    // The field pane doesn't show in this arrangement, so no corner is reserved for it. The bar
    // and the map also span the full width, regardless of the traffic strip.
    pane_->setTogglerCorner({0, 0});
    pane_->layout({b.left, b.top, b.right, bar.top - 1}, *canvas_);
    const UIScheme& scheme = UIScheme::current();
    barGradient_.set(bar.left, bar.top, scheme.NavigationBarBackgroundFromGradColor, bar.left, bar.bottom,
                     scheme.NavigationBarBackgroundToGradColor, true);
}

// Painting and input ---------------------------------------------------------

void MapDialog::paint(RasterCanvas& canvas) {
    // The map frame covers whatever stands over the pane: those paint again.
    if (pane_->isDirty() || navigationActive) {
        // During navigation the map is marked for repainting on each pass, even when nothing in it
        // asked for it.
        pane_->setFlag(kFlagDirty, true);
        for (UIElement* e :
             std::initializer_list<UIElement*>{&nextStreet_, &lanePane_, &laneAssistant_, &togglers_, &actionBar_,
                                               &maneuverSign_, &statusButton_, &traffic_, &volume_}) {
            if (e->isVisible()) {
                e->invalidate();
            }
        }
    }
    MapHostDialog::paint(canvas);
}

// The pen reaches the bar first (a child held there takes the release
// wherever it comes), then the field pane, then the map.
void MapDialog::handlePointer(int kind, PointerEvent& event) {
    const UIPoint point{event.x, event.y};
    actionBar_.handlePointer(kind, event);
    // A drag begun on the map keeps going to the map when it passes over the bar or another pane.
    // When the bar does take the pen, the map's pending drag is cancelled so that it can't resume
    // later.
    if (actionBar_.isVisible() && actionBar_.bounds().contains(point) && !pane_->dragging) {
        pane_->cancelDrag();
        return;
    }
    if (togglers_.isVisible() && togglers_.bounds().contains(point) && !pane_->dragging) {
        pane_->cancelDrag();
        togglers_.handlePointer(kind, event);
        return;
    }
    // The lanes are asked only when the traffic strip has not taken the event.
    if (trafficPointer(kind, point) || lanePointer(kind, point)) {
        pane_->cancelDrag();
        return;
    }
    // A tap on the maneuver sign says the instruction again.
    if (maneuverSign_.isVisible() && maneuverSign_.bounds().contains(point) && !pane_->dragging) {
        pane_->cancelDrag();
        maneuverSign_.handlePointer(kind, event);
        return;
    }
    const int command = pane_->handlePointerKind(kind, point);
    // Zero means that the map has no command to pass on. Otherwise a release is reported as kind 1
    // and other pen events as kind 2.
    if (command != 0) {
        handleEvent(kind == kPointerRelease ? 1 : 2, command);
    }
}

void MapDialog::setActive(bool active) {
    if (active && pane_ != nullptr) {
        const Rect& p = pane_->bounds();
        const int w = p.right - p.left + 1, h = p.bottom - p.top + 1;
        // A pane that has not been laid out yet has no usable size and leaves the view alone. A
        // stretched map is drawn at half size: 800 by 431 pixels become 400 by 215.
        if (w > 0 && h > 0) {
            view_->resize(pane_->stretchMap() ? w / 2 : w, pane_->stretchMap() ? h / 2 : h);
        }
    }
    MapHostDialog::setActive(active);
    if (active && pane_ != nullptr) {
        // Drawing is resumed before the redraw is asked for, and both come after the base class
        // has become active.
        view_->setSuspended(false);
        pane_->requestRedraw();
    }
    if (active && homeChanged) {
        // Cleared before the call, so that becoming active again because of it doesn't start the
        // route home twice.
        homeChanged = false;
        places_->navigateHome();
    }
    if (active) {
        offerAlertImport();
        showWorldWithoutMaps();
    }
}

void MapDialog::showWorldWithoutMaps() {
    constexpr float kWorldScale = 450000.0f;
    // The device whose own shell offers the store gets no offer here.
    constexpr int kModelWithoutStoreOffer = 38;
    // The flag survives while the program is not running yet, so the next activation tries again.
    // Once past this check it is cleared and the world view and offer come only once.
    if (!noMapsLoaded || pane_ == nullptr || !programRunning || !programRunning()) {
        return;
    }
    noMapsLoaded = false;
    pane_->setView(0, 0, kWorldScale, 0, true);
    invalidate();
    if (menuHost_->deviceClass() == kModelWithoutStoreOffer) {
        return;
    }
    // Captures copies of the two pointers instead of the dialog, so the answer doesn't depend on
    // this screen still existing.
    auto openStore = [menus = menuHost_, stack = stack_](UIDialog*, int result) {
        if (result != ENKey_Ok) {
            return;
        }
        if (UIDialog* store = menus->createScreen(kStoreListDialog, 0)) {
            askInternetAccess(*stack, store);
        }
    };
    if (damagedMaps_.empty() && unreadableMaps_.empty()) {
        stack_->show(new OptionPane(*stack_, 1, kNoMapText, openStore));
    } else {
        // The finished text goes in as an argument, not as the format, so a percent sign in a
        // map's name is not taken for a placeholder.
        stack_->show(new OptionPane(*stack_, 1, "%s", openStore, {refusedMapsText()}));
    }
}

// A card whose maps are all refused has maps: the offer says which could
// not be read and which are damaged rather than that none is installed.
std::string MapDialog::refusedMapsText() const {
    struct Refused {
        const std::vector<std::string>& names;
        int one;
        int several;
    };
    std::string text;
    // Unreadable maps come before damaged ones and an empty list adds nothing. One unreadable and
    // two damaged maps give a singular sentence, then a plural one with both names joined by a
    // comma, then the closing text about getting maps.
    for (const Refused& refused : {Refused{unreadableMaps_, kMapUnreadableText, kMapsUnreadableText},
                                   Refused{damagedMaps_, kMapDamagedText, kMapsDamagedText}}) {
        std::string names;
        for (const std::string& name : refused.names) {
            names += (names.empty() ? "" : ", ") + name;
        }
        if (!names.empty()) {
            text += safeFormat(getString(refused.names.size() == 1 ? refused.one : refused.several, 6), {names}) +
                    "<br><br>";
        }
    }
    return text + getString(kGetMapText, 6);
}

void MapDialog::offerAlertImport() {
    if (!alertImportOfferPending || !alertImportWaiting || !alertImportWaiting()) {
        return;
    }
    // Cleared before the look at the top dialog: if an OptionPane is already open, the offer is
    // dropped and not repeated at the next activation.
    alertImportOfferPending = false;
    UIDialog* top = stack_->top();
    if (top != nullptr && std::strcmp(top->getBaseClassName(), "OptionPane") == 0) {
        return;
    }
    stack_->show(new OptionPane(*stack_, 2, kAlertImportQuestion,
                                [this](UIDialog*, int result) { onAlertImportAnswer(result); }, {"<br>"}));
}

// The same callback receives the answer and later results of the dialog. Yes and no are passed on
// as true and false, kImportEnded redraws the map, and other results, such as closing without an
// answer, change nothing.
void MapDialog::onAlertImportAnswer(int result) {
    if (result == ENKey_Yes || result == ENKey_No) {
        if (alertImportAnswer) {
            alertImportAnswer(result == ENKey_Yes);
        }
    } else if (result == kImportEnded && view_ != nullptr) {
        view_->requestRedraw(true);
    }
}

}  // namespace korvel
