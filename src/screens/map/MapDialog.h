// The map and guidance screen: the root of the dialog stack. It owns the map
// drawing chain (overlay painter, map view, map pane), the heads-up field
// pane with its eight fields, the next-street pane, the maneuver sign and
// the action bar, and lays them out for its mode and the screen's
// orientation. Its teardown stores the view and the route's origin.
#pragma once

#include "core/text/DistanceText.h"
#include "core/threading/Stopwatch.h"
#include "graphics/canvas/LinearGradient.h"
#include "mapview/MapView.h"
#include "mapview/OverlayPainter.h"
#include "navigation/guidance/GuidanceHost.h"
#include "navigation/positioning/PositionSample.h"
#include "navigation/routing/RouteListener.h"
#include "navigation/session/GuidanceSnapshot.h"
#include "screens/map/ActionBarPane.h"
#include "screens/map/HudField.h"
#include "screens/map/LaneAssistantPanel.h"
#include "screens/map/LanePane.h"
#include "screens/map/ManeuverWidget.h"
#include "screens/map/MapAlertDisplay.h"
#include "screens/map/MapAlertSound.h"
#include "screens/map/MapBacklight.h"
#include "screens/map/MapHostDialog.h"
#include "screens/map/MapNavigation.h"
#include "screens/map/MapPane.h"
#include "screens/map/MapScreenHost.h"
#include "screens/map/MapScreenMode.h"
#include "screens/map/MapSoundOutput.h"
#include "screens/map/MapStatusButton.h"
#include "screens/map/TogglerSetPane.h"
#include "screens/map/TrafficLightIcon.h"
#include "screens/map/VolumeIndicator.h"
#include "screens/maps/MapTemplatesHost.h"
#include "ui/NamedFields.h"
#include "ui/TickReceiver.h"
#include "ui/elements/OverlayPanel.h"
#include "ui/text/TextLabel.h"

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

class DialogStack;
class MapFile;
class MenuHost;
class PlacesMenuHost;
class NavigationSession;
struct ConfigValue;
class RoutingConfirmationDialog;

// One rule of the automatic zoom: the scale factor for speeds from minSpeed
// to maxSpeed (km/h).
struct AutoZoomRule {
    uint32_t minSpeed = 0;
    uint32_t maxSpeed = 0xFFFFFFFF;
    float scaleFactor = 5.0f;
};

// What the screen is built from.
struct MapDialogSetup {
    MapViewHost* host = nullptr;
    // What the screen asks of the menus' side of the program: the device
    // class, the map templates, the screens it opens. Required.
    MenuHost* menuHost = nullptr;
    // Home and a new favourite at a place. Required.
    PlacesMenuHost* places = nullptr;
    // What the screen keeps in the settings and tells the program.
    // Required.
    MapScreenHost* screenHost = nullptr;
    // The stack the screen is the root of, where it shows its questions and
    // the screens it opens. Required.
    DialogStack* stack = nullptr;
    std::vector<const MapFile*> maps;
    // None of the maps is open: the first activation shows the world and
    // offers the store.
    bool noMapsLoaded = false;
    // The maps the start refused as damaged, and those it could not read
    // at all, which the store offer names.
    std::vector<std::string> damagedMaps;
    std::vector<std::string> unreadableMaps;
    // The map template to load (a file of the data folder's "templates").
    std::string templatePath;
    std::string fontFolder;
    // The device profile's "StretchMap": the view draws a quarter of the pixels.
    bool stretchMap = false;
    // Where the view starts when no stored view can be shown (a first
    // start): the middle of the first map.
    MapPoint startCentre{MapView::kUnset, MapView::kUnset};
    // The published GPS fix, read on the user-interface thread for the
    // screen's own work (day and night, the fix sounds, the GPS quality).
    std::function<PositionSample()> fixSample;
    // Where the route starts, for the teardown; kUnset without a route.
    std::function<MapPoint()> routeOrigin;
    // The configuration's "autoZoomScaleFactors", in the file's order.
    std::vector<AutoZoomRule> autoZoomRules;
    // What the action bar's volume widget asks (none: the expanded bar is
    // empty).
    VolumeControlHost* volumeHost = nullptr;
    // "PlayOnOffWarning": the fix gained and lost are heard.
    bool playOnOffWarning = true;
    // "DrawBuildingsWithGPSFix": buildings stay drawn while a fix is held
    // (without a fix they always are).
    bool drawBuildingsWithFix = true;
    // The configuration's "MinIconSizeInMm": the map's icons are at least
    // this many millimetres wide.
    float minIconSizeMm = OverlayPainter::kDefaultIconSizeMm;
    // The configuration's "Elevation" (0 to 45, the tilt the map starts
    // with) and "CursorMode" (the keyboard's cursor shows from the start).
    int elevation = 0;
    bool cursorMode = false;
    // The data folder, whose "templates" hold the day and night templates.
    std::string dataFolder;
    // The program's POI tables (the view's own without).
    PoiVisibility* poiTables = nullptr;
    // The program's timer: half a second after the last redraw request it
    // starts the view's quality frame (smoothed lines, shadows, and the
    // favourites and traffic events on the map). Without one the view
    // draws quick frames only.
    TimerThread* timer = nullptr;
};

class MapDialog : public MapHostDialog,
                  public MapPaneOwner,
                  public TickReceiver,
                  public NamedFields,
                  public RouteListener,
                  public GuidanceListener {
public:
    static constexpr int kDialogId = 43;
    // Route events the screen follows: computation started, computed,
    // guidance instruction, route cleared, re-route failed.
    static constexpr uint32_t kRouteEventMask = 0x20F;
    static constexpr int kIdleReturnMs = 5000;
    static constexpr int kVolumeShownMs = 1500;
    static constexpr int kClockMs = 30000;
    static constexpr int kAlertMs = 1000;
    static constexpr int kAutoZoomMs = 1000;
    static constexpr float kMinAutoZoom = 4.0f;
    static constexpr float kDefaultAutoZoom = 5.0f;
    // Zoomed in closer than this scale, the car's arrow is drawn larger.
    static constexpr float kLargeArrowScale = 5.0f;
    static constexpr int kFieldCount = 8;
    enum Field {
        kSpeed,
        kHour,
        kAltitude,
        kTravelledDistance,
        kDistanceDestination,
        kTimeDestination,
        kEta,
        kSpeedMax
    };

    // The screen, or null with the reason in error: it cannot work without
    // its map view and a loaded template.
    static std::unique_ptr<MapDialog> create(const MapDialogSetup& setup, std::string& error);
    ~MapDialog() override;

    const char* getClassName() const override { return "MapDialog"; }
    const char* getBaseClassName() const override { return "MapDialog"; }
    int getDialogId() const override { return kDialogId; }
    int getBaseDialogId() const override { return kDialogId; }
    // The volume keys change the volume here, the keypad's keys are the
    // map's shortcuts, and macros record the pen from the map cursor.
    bool takesVolumeKeys() const override { return true; }
    KeypadKeys keypadKeys() const override { return KeypadKeys::Shortcuts; }
    bool recordsPenAtMapCursor() const override { return true; }

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleEvent(int kind, intptr_t id) override;
    // Activated after Home was defined through the Home question: the
    // route home starts.
    void setActive(bool active) override;
    // The traffic update job (MapDialogJobs.cpp): the traffic icon shows
    // its progress; its end refreshes the navigation menu or the map, and
    // a failure says so (text kTrafficFailedText).
    void onJobStarted();
    void onDownloadProgress(int percent) override;
    void onDownloadFinished(intptr_t param) override;
    void onDownloadFailed(int code) override;
    void onTransferCancelled(intptr_t param) override;
    // A transfer that ended without a connection ends the job too.
    void onConnectionEvent(int code) override;
    static constexpr int kTrafficFailedText = 29;
    void onLocationChosen(UIPoint position) override;
    bool homeChanged = false;

    // The screen's own work of a tick (day and night, fix sounds, the idle
    // return, auto-zoom, following the vehicle the navigation session last
    // placed); it runs while other dialogs cover the screen too.
    void onTick() override;
    TickReceiver* coveredTickReceiver() override { return this; }
    // One tick with the elapsed time since the last one and the stack's
    // tick period (milliseconds).
    void tick(uint32_t elapsedMs, uint32_t periodMs);
    // Tells a pane over the screen that the view drew a new frame.
    void showFramesBeneath();
    // Shows the dialog (a question asked at start) once the map has drawn a
    // frame of the view it was given last, or kDrawnWaitMs later: a dialog
    // over the screen stops the drawing, so one shown at once stands over
    // a map that was never drawn. Takes the dialog.
    static constexpr uint32_t kDrawnWaitMs = 5000;
    void showOverDrawnMap(UIDialog* dialog);
    // Moves the map (unless the user holds it) and the arrow to a position.
    void onPositionUpdate(int32_t heading, MapPoint position);
    // The shown heads-up fields, bottom slot first.
    std::vector<NamedField> namedFields() const override;

    // MapPaneOwner.
    void requestReposition() override { repositionPending = true; }
    int pickAt(UIPoint point) override;
    bool routeBox(MapRect& box) override;
    float followSpeedKmh() override;
    bool waitingRouteStart(MapPoint& start) override;
    bool followedFix(MapPoint& position) override;

    // Swipes along the action bar turn the volume.
    void onSwipe(int direction, int speed, UIPoint start, UIPoint end) override;
    // Shows a found place in the middle of the map, then checks whether the
    // map's centre lies in another country.
    void centerOn(int32_t x, int32_t y, float scale);
    void checkCountryChange();
    // The alert store's current country (the map's countries are compared
    // with it); unset: every country counts as new.
    std::function<uint16_t()> alertCountry;
    // "N47.141234°<br>E9.521234°"; empty when longer than a location text may be.
    static std::string coordinatesText(MapPoint point);
    static constexpr size_t kCoordinatesTextLimit = 123;
    // How long a centred place holds the map, and the reach (world units)
    // in which the element under the centre names the country and a place.
    static constexpr int kCentredHoldMs = 20000;
    static constexpr int32_t kCountryRadius = 1250;

    // Routing and guidance, and the sound output; set by the program once
    // both exist (null: the screen follows only the fix).
    void setNavigation(MapNavigation* navigation, MapSoundOutput* sounds);
    // The navigation session whose steps the screen follows (null: none).
    void followSession(NavigationSession* session);
    // A step of the navigation session: what guidance changed shows at
    // once; the step is kept for the next tick, which draws the vehicle
    // where the step placed it.
    void onGuidance(const std::shared_ptr<const GuidanceSnapshot>& snapshot) override;
    // The announcement of the maneuver the last instruction named shows
    // the next street at once.
    void onAnnouncement(const RouteSegment* maneuver) override;
    MapNavigation* navigation() const { return navigation_; }
    MapSoundOutput* soundOutput() const { return sounds_; }
    // The place the cursor marks (the last tap); unset before any.
    MapPoint markerPosition() const { return marker_; }

    // Route events and navigation: the screen hears the route finder as its
    // listener.
    void onRouteEvent(const RouteEventRecord& record) override;
    void startNavigation();
    void stopNavigation();
    void enterRouteOverview();
    void leaveRouteOverview();
    void cancelRoute();
    // The route options changed: the route is computed again with them.
    void applyRouteSettings();
    // The pane that shows the computation and then the summary; the
    // application's result refreshes (close false) or closes it.
    void openRoutingConfirmation();
    void dismissRoutingConfirmation(bool close);
    RoutingConfirmationDialog* routingConfirmation() const;
    // The confirmation pane is going away.
    void confirmationGone(const RoutingConfirmationDialog* dialog);
    // The question whether to start the guidance simulation (no fix).
    void showConfigMessage();
    void onConfigMessageAnswer(int result);

    // The automatic light (null: the device has none to drive).
    void setBacklight(std::unique_ptr<MapBacklight> backlight);
    void updateBacklight(bool on, bool force);
    void restoreBacklightLevels();
    void applyLightMode();
    bool automaticLight() const;
    // Whether the light is about to go (counting down in the tick).
    static constexpr int32_t kBacklightReleaseMs = 3000;

    // Day and night, templates and zoom.
    // Sun times in seconds of the UTC day (equal: none known).
    void setSunTimes(int32_t sunriseUtc, int32_t sunsetUtc);
    // Night for a UTC time of day by the stored sun times.
    bool isNight(int32_t utcSeconds) const;
    // Day or night as the tick last chose, with the local "%H:%M" times of
    // sunrise and sunset (empty before the first fix with a date).
    LightState lightState() const;
    // The day or night template the settings choose; false when they name none.
    bool selectMapTemplate();
    float autoZoomScaleFor(float speedKmh) const;
    void autoZoomStep(uint32_t elapsedMs, float speedKmh);
    // True when played or when the sounds are off.
    bool playFixSound(bool acquired);
    bool nightMode = false;
    // The system clock, which tells day and night before the first fix.
    std::function<std::time_t()> systemClock = [] { return std::time(nullptr); };
    int32_t lastFixStatus = -1;
    bool newFixPending = false;
    std::vector<AutoZoomRule> autoZoomRules;
    bool playOnOffWarning = true;
    bool drawBuildingsWithFix = true;
    // The configuration's "MinIconSizeInMm": the map's icons are at least
    // this many millimetres wide.
    float minIconSizeMm = OverlayPainter::kDefaultIconSizeMm;
    // The configuration's "Elevation" (0 to 45, the tilt the map starts
    // with) and "CursorMode" (the keyboard's cursor shows from the start).
    int elevation = 0;
    bool cursorMode = false;
    uint32_t autoZoomClock = kAutoZoomMs;
    uint32_t autoZoomSinceMatch = 0;
    float autoZoomTarget = 0;
    uint32_t volumeShownTime = 0;
    bool volumeShown = false;
    uint32_t alertClock = 0;
    uint32_t clockClock = 0;
    // The alert check of the speed cameras, once a second: the position the
    // map follows, the speed of the guidance copy (km/h), the heading the
    // map follows and whether the road's map gives speeds in miles per hour.
    std::function<void(MapPoint position, int32_t speedKmh, uint16_t heading, bool milesCountry)> alertCheck;
    // Withdraws the speed-camera warning shown (navigation stopped).
    std::function<void()> alertReset;
    // The speed-camera files of the import list, offered once per run when
    // the screen becomes active: whether files wait to be imported, and
    // the user's answer (true: import them; false: the list is given up).
    std::function<bool()> alertImportWaiting;
    std::function<void(bool accepted)> alertImportAnswer;
    bool alertImportOfferPending = true;
    // The answer to the import question (Yes imports, No gives the list
    // up) and the end of the import's progress pane (the map is drawn
    // again with the new cameras).
    void onAlertImportAnswer(int result);
    void offerAlertImport();
    static constexpr int kAlertImportQuestion = 286;
    static constexpr int kImportEnded = 19;
    // Whether the program has completed its start; the offers of the first
    // activation wait for it.
    std::function<bool()> programRunning;
    bool noMapsLoaded = false;
    std::vector<std::string> damagedMaps_;
    std::vector<std::string> unreadableMaps_;
    // The store offer when no map is open (OK opens the store).
    static constexpr int kNoMapText = 542;
    // The store offer on a card whose maps were all refused: one map or
    // several that could not be read, or that are damaged, and the question.
    static constexpr int kMapUnreadableText = 3010;
    static constexpr int kMapsUnreadableText = 3011;
    static constexpr int kMapDamagedText = 3012;
    static constexpr int kMapsDamagedText = 3013;
    static constexpr int kGetMapText = 3014;
    // With no map open, the first activation in the running program shows
    // the whole world and offers the store, naming the maps that are there
    // but damaged.
    void showWorldWithoutMaps();
    std::string refusedMapsText() const;
    // Where the speed-camera warnings show on this screen, and how they sound.
    AlertDisplay& alertDisplay() { return alertDisplay_; }
    // Shows the Speed field's value as above `limit` (0: as it is).
    void markOverSpeed(int limit);
    AlertSound& alertSound() { return alertSound_; }
    // Whether routes are adventure routes (unset: never); read at each layout.
    std::function<bool()> adventureMode;
    // Opens the screen of a picked object (command -4).
    std::function<void(MapDialog& screen)> openPickedObject;
    std::string dataFolder;
    // The rules of the configuration's dictionary "MapDialog" (null: none).
    static std::vector<AutoZoomRule> readAutoZoomRules(const ConfigValue* section);

    // Mode changes through the transition table; the layout follows.
    void applyEvent(MapScreenEvent event);
    void restoreMode();

    MapScreenMode screenMode() const { return screenMode_; }
    MapPane& pane() { return *pane_; }
    MapView& mapView() { return *view_; }
    // What the screen keeps in the settings; its confirmation pane stores
    // the route choices there too.
    MapScreenHost& screenHost() { return *screenHost_; }
    TogglerSetPane& togglerSetPane() { return togglers_; }
    HudField& field(Field f) { return fields_[size_t(f)]; }
    ActionBarPane& actionBar() { return actionBar_; }
    // The guidance record as the screen last showed it.
    const GuidanceInfo& guidanceCopy() const { return actionBar_.guidanceCopy(); }
    OverlayPanel& nextStreetPane() { return nextStreet_; }
    ManeuverWidget& maneuverSign() { return maneuverSign_; }
    LanePane& lanePane() { return lanePane_; }
    LaneAssistantPanel& laneAssistant() { return laneAssistant_; }
    // The lanes of the junction at the next maneuver (null: none): the lane
    // assistant shows them while navigating, in place of the next-street
    // pane, and the signs move below it.
    void updateLaneInfo(const LaneInfo* lanes);
    // The lanes before the next maneuver (null: none) for the lane pane;
    // true when it has lanes to show. The pane shows them from the
    // maneuver's announcement on (`updateLanePaneVisibility`).
    bool buildLaneImages(LaneGuidance* lanes);
    // The lane pane shows its lanes unless the detailed lane assistant
    // covers them.
    void updateLanePaneVisibility();
    // "LaneAssistant" switched between "detailed" and "simplified" (a tap on
    // the lane displays), and the lane displays redone for its value.
    void toggleLaneAssistant();
    void readLaneAssistantSetting();
    MapStatusButton& statusButton() { return statusButton_; }
    const Rect& trafficRect() const { return trafficRect_; }
    TrafficLightIcon& trafficIcon() { return traffic_; }
    const VolumeIndicator& volumeIndicator() const { return volume_; }
    // Whether traffic is shown: the service is on and has data (unset: never).
    std::function<bool()> trafficShown;
    uint32_t trafficClock = 0;
    static constexpr uint32_t kTrafficRefreshMs = 60000;
    // The name of the map element nearest the place, by which a new
    // favourite there is named; a place without one is named by the date
    // and time it was marked.
    std::string placeName(MapPoint place);
    // The map pane's rectangle after the layout.
    const Rect& mapRect() const { return pane_->bounds(); }

    // The fields shown per mode are stored under the mode's key.
    void saveFieldSet();

    // Guidance display: a record's texts into the shown fields, the next
    // street and the action bar; force rewrites what did not change.
    void updateGuidanceInfo(const GuidanceInfo& info, bool nameChanged, bool force);
    // The clock field, then the arrival time.
    void formatClock();
    // The arrival time; true when its texts changed.
    bool updateEta();
    void showNextStreetName(const GuidanceInfo& info);
    void showGuidance(const GuidanceDisplay& display);
    void showRouteStart(MapPoint start);
    void hideNextStreetPane();
    void onShow() override;
    // Speeds in km/h, or mph unless "DistanceUnits" is "kph".
    static MeasureText formatSpeed(int32_t kmh);
    static std::string speedUnitLabel();
    // Seconds since the epoch; the clock fields read it.
    std::function<int64_t()> clockNow = [] { return int64_t(std::time(nullptr)); };

    bool navigationActive = false;
    bool routeOverviewActive = false;
    bool adventureNavigation = false;
    bool trafficIconEnabled = false;
    bool repositionPending = false;
    int modeIdleTicks = 0;
    // The record the fix fills while no route is followed.
    GuidanceInfo freeRoadInfo;

private:
    explicit MapDialog(const MapDialogSetup& setup);
    bool build(const MapDialogSetup& setup, std::string& error);
    void setupHudFields();
    void applyFieldSet(bool navigation);
    void showStoredFields(std::optional<HudFieldSet> set);
    void setScreenMode(MapScreenMode mode);
    MeasureText clockTexts(int64_t secondsFromNow) const;
    bool showClock(HudField& field, const MeasureText& text);

    // Layouts of the modes (W x H, landscape when wider than high).
    int barHeight() const;
    void layoutTraffic();
    void layoutBase();
    void layoutNavigation();
    void layoutSigns();
    void layoutLanes(const Rect& strip, const Rect& detailed, const Rect& pane);
    void layoutStatusButton(int left, int top, int side);
    void layoutBarOnly();
    void setVisible(UIElement& element, bool on) { element.setFlag(kFlagVisible, on); }
    void followFix(const PositionSample& fix, const MatchRecord* motion, bool simulated);
    void updateSunTimes(const PositionSample& fix);
    // Before any fix told the time and the place: day or night by the
    // system clock at the map's centre.
    void followClockLight(uint32_t periodMs);
    void fixSounds(const PositionSample& fix, bool hasRoute);
    bool nameFreeRoad(const MatchRecord* motion);
    void enterCursorMode();
    void menuKey(int kind);
    void changeVolume(bool up);
    void showWholeRoute();
    void openFavouriteCategories();
    void openGpsView();
    void fieldKeyOrFavourite(int kind);
    void sendMarkerLocation();
    void setMarkerAsHome();
    void tapMarker();
    void layoutVolumeIndicator();
    void tickOverlays(uint32_t elapsedMs, uint32_t periodMs);
    void shapeArrow();
    void alertTick(const PositionSample& fix, const MatchRecord* motion, bool hasRoute, bool simulated,
                   uint32_t periodMs);
    bool trafficPointer(int kind, const UIPoint& point);
    bool lanePointer(int kind, const UIPoint& point);
    void backlightTick(uint32_t periodMs);
    void showDialogOverDrawnMap(uint32_t periodMs);

    std::function<MapPoint()> routeOrigin_;
    std::function<PositionSample()> fixSample_;
    MenuHost* menuHost_ = nullptr;
    PlacesMenuHost* places_ = nullptr;
    MapScreenHost* screenHost_ = nullptr;
    DialogStack* stack_ = nullptr;
    PositionSample lastFix_;
    NavigationSession* session_ = nullptr;
    // The session's last step.
    std::shared_ptr<const GuidanceSnapshot> guidance_;
    // Where the map last followed the vehicle, and its heading (degrees).
    MapPoint followedPosition_{MapView::kUnset, MapView::kUnset};
    int32_t followedHeading_ = 0;
    // The car's position of the last frame the tick asked for itself.
    MapPoint redrawnPosition_{MapView::kUnset, MapView::kUnset};
    MapNavigation* navigation_ = nullptr;
    MapSoundOutput* sounds_ = nullptr;
    std::unique_ptr<MapBacklight> backlight_;
    // Milliseconds since the light was let go; -1 while it is not.
    int32_t backlightReleaseMs_ = -1;
    // The maneuver of the last guidance instruction, whose announcement
    // shows the next street.
    const RouteSegment* pendingManeuver_ = nullptr;
    // Its announcement came since the session's last step: the next street
    // shows again once the step's guidance record is in.
    bool nextStreetAnnounced_ = false;
    // The lanes guidance handed over last, kept while the lane displays
    // show them (the lane pane marks its copy), and whether the pane had
    // lanes to show.
    std::shared_ptr<const LaneInfo> junctionLanes_;
    LaneGuidance laneGuidance_;
    bool lanesBuilt_ = false;
    MapPoint marker_{MapView::kUnset, MapView::kUnset};
    int32_t sunrise_ = 0, sunset_ = 0;
    int32_t sunDate_ = 0;
    // A fix has told the light state; the clock no longer does.
    bool lightFromFix_ = false;
    // Milliseconds since the clock last told the light state.
    uint32_t clockLightMs_ = kClockLightMs;
    static constexpr uint32_t kClockLightMs = 10000;
    // The open start question (message 30), until it is answered.
    UIDialog* configMessage_ = nullptr;
    RoutingConfirmationDialog* confirmation_ = nullptr;
    uint32_t namedElement_ = 0;
    Stopwatch tickWatch_;
    uint64_t framesBeneath_ = 0;
    // The dialog waiting for the map's frame, the frame count when it came
    // and how long it has waited.
    std::unique_ptr<UIDialog> overDrawnMap_;
    uint64_t framesBeforeDialog_ = 0;
    uint32_t dialogWaitedMs_ = 0;
    std::unique_ptr<OverlayPainter> painter_;
    std::unique_ptr<MapView> view_;
    std::unique_ptr<MapPane> pane_;
    MapScreenMode screenMode_ = MapScreenMode::FreeMap;
    std::vector<HudField> fields_;
    TogglerSetPane togglers_;
    ActionBarPane actionBar_{MapScreenMode::FreeMap};
    OverlayPanel nextStreet_;
    TextLabel nextStreetLabel_;
    ManeuverWidget maneuverSign_;
    MapStatusButton statusButton_;
    LanePane lanePane_;
    LaneAssistantPanel laneAssistant_;
    MapAlertDisplay alertDisplay_{*this};
    int overSpeedLimit_ = 0;
    MapAlertSound alertSound_{*this};
    TrafficLightIcon traffic_;
    bool trafficPressed_ = false;
    bool lanePressed_ = false;
    VolumeIndicator volume_;
    LinearGradient barGradient_;
    LinearGradient paneGradient_;
    Rect trafficRect_;
    RasterCanvas* canvas_ = nullptr;
    float unit_ = 4.7f;
};

}  // namespace korvel
