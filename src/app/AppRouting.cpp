#include "app/AppRouting.h"

#include "app/AppSettings.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppWings.h"
#include "core/text/LanguageTable.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "navigation/itinerary/Itinerary.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/session/NavigationSession.h"
#include "screens/map/MapPicker.h"
#include "storage/SettingsStore.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"
#include "voice/LanguageManager.h"
#include "voice/SpokenSentenceWriter.h"

#include <algorithm>
#include <ctime>

namespace korvel {

namespace {

// How far from a place the route's ends look for a road (metres).
constexpr uint32_t kRoadSearchMetres = 2000;

// The question put after the unsafe-destination message.
constexpr int kAvoidFlaggedQuestion = 613;

// The message that there is no GPS position to start a route from.
constexpr int kNoPositionText = 3100;

bool settingIs(SettingsStore& settings, const char* key, const char* value) {
    const std::optional<std::string> stored = settings.find(key);
    return stored.has_value() && *stored == value;
}

}  // namespace

RouteOptions readRouteOptions(SettingsStore& settings) {
    RouteOptions options;
    if (settingIs(settings, "AdventureMode", "true")) {
        options.mode = RouteMode::Adventure;
    } else if (settingIs(settings, "RoutingMode", "pedestrian")) {
        options.mode = RouteMode::Pedestrian;
    } else if (settingIs(settings, "RoutingMode", "shortest")) {
        options.mode = RouteMode::Shortest;
    }
    options.avoidTolls = settingIs(settings, "AvoidTolls", "true");
    options.blockUnsafe = settingIs(settings, "BlockUnsafeRoads", "true");
    return options;
}

AppRouting::AppRouting(RoutingPorts ports)
    : ports_(std::move(ports)), roads_(*ports_.maps.registry), events_(ports_.mainWindow) {
    monitor_ = std::make_unique<RouteMonitor>(*this, voice(), ports_.platform.oemConfig.find("RouteMonitor"));
    finder_ = std::make_unique<RouteFinder>(*ports_.maps.registry, *this);
    follower_ = std::make_unique<RouteFollower>(*finder_, *monitor_);
    traffic_ = std::make_unique<TrafficControl>(finder_->trafficRouting());
    finder_->addListener(&answers_);
    finder_->setProgressListener(this);
    followed_ = std::make_unique<GuidedRoute>(*finder_, *monitor_);
    motion_ = std::make_unique<MotionModel>(roads_, *ports_.navigation.gpsFix, false, &events_, followed_.get());
}

AppRouting::~AppRouting() {
    motion_.reset();
    followed_.reset();
    traffic_.reset();
    follower_.reset();
    finder_.reset();
    monitor_.reset();
}

VoiceInstructions& AppRouting::voice() {
    LanguageManager* languages = ports_.platform.voices && ports_.platform.voices->languages().currentVoice() != nullptr
                                     ? &ports_.platform.voices->languages()
                                     : nullptr;
    VoiceInstructions& speaker = languages != nullptr ? static_cast<VoiceInstructions&>(*languages) : silentVoice_;
    if (!ports_.spokenSentence) {
        return speaker;
    }
    auto written = [this](const std::string& sentence) {
        ports_.spokenSentence(monitor_ ? monitor_->distanceFromStart() : 0, sentence);
    };
    // The sentence a voice says, in its language; without a voice, the
    // English sentence of what guidance would have said.
    if (languages != nullptr) {
        sentenceVoice_ = std::make_unique<SpokenSentenceWriter>(*languages, written);
    } else {
        sentenceVoice_ = std::make_unique<TextVoice>(written);
    }
    loggedVoice_ = std::make_unique<VoiceTee>(*sentenceVoice_, speaker);
    return *loggedVoice_;
}

// Settings -------------------------------------------------------------------

RouteOptions AppRouting::routeOptions() const {
    RouteOptions options = ports_.stores.settings ? readRouteOptions(*ports_.stores.settings) : RouteOptions{};
    options.avoidFlagged = avoidFlagged_;
    return options;
}

bool AppRouting::promptUnsafeRoads() const {
    return settingText(ports_.stores, "PromptUnsafeRoads") == "true";
}

// The display settings as the screens read them.
bool AppRouting::metricUnits() const {
    return ports_.toolkit.distanceUnits() == "kph";
}

int32_t AppRouting::language() const {
    return ports_.toolkit.language();
}

bool AppRouting::twelveHourClock() const {
    return ports_.toolkit.twelveHourClock();
}

void AppRouting::storeDestination(MapPoint destination) {
    storeSetting(ports_.stores, "DestinationX", std::to_string(destination.x));
    storeSetting(ports_.stores, "DestinationY", std::to_string(destination.y));
}

// Positions ------------------------------------------------------------------

PositionSample AppRouting::fix() const {
    return ports_.navigation.gpsFix ? ports_.navigation.gpsFix->sample() : PositionSample{};
}

void AppRouting::onGuidance(const std::shared_ptr<const GuidanceSnapshot>& snapshot) {
    const MatchRecord& record = snapshot->match;
    {
        std::lock_guard<std::mutex> lock(vehicleLock_);
        vehicle_ = record;
    }
    // The motion model tells changes from one map to another only.
    if (!countryPosted_ && record.candidate.entry != nullptr) {
        countryPosted_ = true;
        events_.notify(kEventCountryChanged, record.candidate.entry->firstCountry());
    }
    if (snapshot->routeMap != nullptr && snapshot->routeMap != routeMap_) {
        if (routeMap_ != nullptr) {
            countryChanged(snapshot->routeMap);
        }
        routeMap_ = snapshot->routeMap;
    }
    if (display_) {
        display_->showGuideLines(guideLines(*snapshot));
    }
    publishViewState();
    if (itinerary_ != nullptr) itinerary_->onFinderStep();
}

GuideLines AppRouting::guideLines(const GuidanceSnapshot& snapshot) const {
    if (snapshot.guidanceFlags & MonitorState::Direct) {
        const MapPoint vehicle = directVehicle(snapshot);
        return itineraryNavigated() ? itineraryGuideLines(vehicle) : GuideLines{{vehicle, destination()}};
    }
    // The motion model keeps the road it found nearest while it lets the
    // vehicle go free of the roads.
    const MatchRecord& match = snapshot.match;
    if (match.state == MatchRecord::kFree && match.candidate.valid() && !match.candidate.hit.nearest.isUnset() &&
        snapshot.fix.quality >= 2) {
        return {{match.candidate.hit.nearest, snapshot.fix.position}};
    }
    return {};
}

MapPoint AppRouting::directVehicle(const GuidanceSnapshot& snapshot) const {
    if (snapshot.fix.quality >= 2) {
        return snapshot.fix.position;
    }
    return (snapshot.guidanceFlags & MonitorState::Simulation) ? monitor_->directPosition() : monitor_->directOrigin();
}

// Each later waypoint without a road of its own takes a line on from the
// end of the one before; the waypoints on the roads are passed over.
GuideLines AppRouting::itineraryGuideLines(MapPoint vehicle) const {
    const Itinerary& itinerary = *finder_->itinerary();
    const std::vector<Waypoint>& waypoints = itinerary.waypoints();
    const int32_t current = itinerary.current();
    if (current < 0 || size_t(current) >= waypoints.size()) {
        return {};
    }
    const bool adventure = ports_.navigation.adventureMode;
    MapPoint end = waypoints[size_t(current)].point(adventure);
    GuideLines lines{{vehicle, end}};
    for (size_t i = size_t(current) + 1; i < waypoints.size(); ++i) {
        const Waypoint& w = waypoints[i];
        if (!w.isSet() || w.linkId == 0) {
            lines.emplace_back(end, w.point(adventure));
            end = w.point(adventure);
        }
    }
    return lines;
}

MatchRecord AppRouting::vehicle() const {
    std::lock_guard<std::mutex> lock(vehicleLock_);
    return vehicle_;
}

// The motion model's road; before its first match the road nearest the fix.
RoadPick AppRouting::motionRoadPosition() const {
    const MatchRecord& record = motion_->record();
    if (record.state == MatchRecord::kOnRoad && record.candidate.valid()) {
        return record.candidate;
    }
    const PositionSample sample = fix();
    return sample.hasFix() ? nearestRoad(sample.position, 0) : RoadPick{};
}

// The place under the position cursor: the receiver's last reading (it
// publishes positions before it trusts a fix), else the map's centre.
RoadPick AppRouting::mapCursorPick() const {
    return nearestRoad(positionRead() ? fix().position : mapViewCentre(), 0);
}

bool AppRouting::positionRead() const {
    const PositionSample sample = fix();
    return sample.position.x != kUnsetCoordinate && (sample.position.x != 0 || sample.position.y != 0);
}

// A radius of 0 asks for the program's own search distance.
RoadPick AppRouting::nearestRoad(MapPoint position, int32_t radius) const {
    return radius > 0 ? roadWithinUnits(position, radius) : roadWithin(position, kRoadSearchMetres);
}

RoadPick AppRouting::roadWithin(MapPoint position, uint32_t metres) const {
    return roadWithinUnits(position, static_cast<int32_t>(metres / kMetresPerUnit));
}

RoadPick AppRouting::roadWithinUnits(MapPoint position, int32_t units) const {
    if (position.x == kUnsetCoordinate || position.y == kUnsetCoordinate) {
        return {};
    }
    return findRoadWithin(*ports_.maps.registry, position, units);
}

MapPoint AppRouting::mapViewCentre() const {
    return display_ ? display_->viewCentre() : MapPoint{kUnsetCoordinate, kUnsetCoordinate};
}

bool AppRouting::routeEndsAtWaypoint() const {
    const Itinerary* itinerary = finder_ ? finder_->itinerary() : nullptr;
    return itinerary != nullptr && itinerary->stopsAfterCurrent();
}

bool AppRouting::holdItinerary() {
    return itinerary_ != nullptr && itinerary_->hold();
}

void AppRouting::navigateItinerary() {
    if (itinerary_ != nullptr) {
        itinerary_->navigate();
    }
}

uint32_t AppRouting::clockSeconds() const {
    return static_cast<uint32_t>(std::time(nullptr));
}

bool AppRouting::itineraryNavigated() const {
    const Itinerary* itinerary = finder_ ? finder_->itinerary() : nullptr;
    return itinerary != nullptr && itinerary->state() == ItineraryState::Navigating;
}

// Routes ---------------------------------------------------------------------

bool AppRouting::hasRoute() const {
    return routeInHand(*finder_, *monitor_);
}

bool AppRouting::computing() const {
    return routeComputing(*finder_);
}

bool AppRouting::routeFollowed() const {
    return !computing() && finder_->currentRoute() != nullptr && !(display_ && display_->confirming());
}

MapPoint AppRouting::destination() const {
    if (monitor_->stateFlags() & MonitorState::Direct) {
        return monitor_->directDestination();
    }
    return finder_->destination().mapEntry != nullptr ? finder_->destination().position
                                                      : MapPoint{kUnsetCoordinate, kUnsetCoordinate};
}

MapPoint AppRouting::destinationPosition() const {
    return finder_->destination().place();
}

RoadPick AppRouting::routeOrigin() const {
    const RoadPick origin = fix().quality >= 2 ? motionRoadPosition() : mapCursorPick();
    return origin.valid() ? origin : nearestRoad(mapViewCentre(), 0);
}

MapPoint AppRouting::lastRoutePosition() const {
    const MapPoint none{kUnsetCoordinate, kUnsetCoordinate};
    if (!hasRoute()) {
        return none;
    }
    if (fix().quality < 2) {
        const MapPoint position = monitor_->position();
        return position.isUnset() ? none : position;
    }
    const MatchRecord& record = motion_->record();
    return record.placed() ? record.position : none;
}

void AppRouting::navigateTo(MapPoint target, const std::string& name) {
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        stack->closeToRoot();
    }
    finder_->clearRoute(true, true);
    avoidFlagged_ = false;
    if (ports_.navigation.adventureMode) {
        finder_->setDestination(target);
        return;
    }
    const RoadPick origin = routeOrigin();
    if (!origin.valid()) {
        showMessage(RouteMessage::NoOrigin);
        return;
    }
    // A chosen destination must lie near its road: a place across a river
    // or in a field is refused rather than routed to a road it has no way
    // to. The origin keeps the wider search, as the car or the map centre
    // may stand off the mapped roads.
    const RoadPick end = roadWithin(target, kRoadSnapMetres);
    if (!end.valid()) {
        showMessage(RouteMessage::NoDestination);
        finder_->clearRoute(true, true);
        return;
    }
    finder_->setOrigin(origin);
    finder_->setDestinationRoad(end, name);
    startsAtMapCentre_ = fix().quality < 2 && !positionRead();
    finder_->computeRoute(false);
    startsAtMapCentre_ = false;
    publishViewState();
}

void AppRouting::clearRoute() {
    finder_->clearRoute(true, true);
    publishViewState();
}

void AppRouting::publishViewState() {
    viewIdle_.store(finder_->isIdle());
    viewReroutePending_.store(finder_->reroutePending);
    const bool guiding = monitor_->stateFlags() != 0;
    viewManeuverDistance_.store(guiding ? uint32_t(std::max(monitor_->distanceToManeuver(), 0)) : UINT32_MAX);
}

AppRouting::ViewState AppRouting::viewState() const {
    return ViewState{viewIdle_.load(), viewReroutePending_.load(), viewManeuverDistance_.load()};
}

void AppRouting::resumeGuidance() {
    if ((monitor_->stateFlags() & MonitorState::Simulation) && (monitor_->stateFlags() & MonitorState::Waiting)) {
        monitor_->startSimulation();
    }
}

void AppRouting::onRouteResult(bool ok, uint32_t messageId) {
    if (!ok) {
        show(RouteChange::Failed);
        // A leg of the driven itinerary that cannot be routed is skipped;
        // the itinerary asks whether to go on with the next waypoint.
        if (itineraryNavigated() && itinerary_ != nullptr) {
            itinerary_->skipWaypoint(messageId);
        } else {
            showMessage(messageId);
        }
        return;
    }
    show(RouteChange::Found);
}

void AppRouting::show(RouteChange change) {
    if (display_) {
        const bool marked = change == RouteChange::Found || change == RouteChange::Overview;
        display_->routeChanged(change, marked ? routeMarks() : RouteMarks{});
    }
}

// The flags stand on the route's start and destination (a place picked on
// a road has only its road position; direct guidance's start and the place
// it leads to) and, while an itinerary is driven, on
// each of its waypoints; a route that goes takes them along.
RouteMarks AppRouting::routeMarks() const {
    const bool direct = monitor_->stateFlags() & MonitorState::Direct;
    RouteMarks marks = direct ? RouteMarks{monitor_->directOrigin(), monitor_->directDestination(), {}}
                              : RouteMarks{finder_->origin().place(), finder_->destination().place(), {}};
    ItineraryFlags driven;
    if (itinerary_ != nullptr) {
        itinerary_->drivenFlags(driven);
    }
    for (const auto& [name, place] : driven.waypoints) {
        marks.waypoints.push_back(place);
    }
    return marks;
}

void AppRouting::resetGuidance() {
    show(RouteChange::Reset);
}

// The one table of the route finder's requests and their answers.
void AppRouting::answer(const RouteEventRecord& record) {
    switch (record.event) {
        case RouteEvent::Speak:
            speak(record.voiceItem);
            break;
        case RouteEvent::ShowMessage:
            if (record.messageId == RouteMessage::StartWithoutFix) {
                show(RouteChange::AwaitingStart);
            } else {
                showMessage(record.messageId);
            }
            break;
        case RouteEvent::ShowRouteOverview:
            show(RouteChange::Overview);
            break;
        case RouteEvent::FollowMap:
            setMapFollow(record.flag);
            break;
        case RouteEvent::RouteResult:
            onRouteResult(record.messageId == 0, record.messageId);
            break;
        case RouteEvent::ResetGuidanceView:
            resetGuidance();
            break;
        case RouteEvent::StopSound:
            stopSound();
            break;
        default:
            break;
    }
}

void AppRouting::setMapFollow(bool follow) {
    {
        std::lock_guard<std::mutex> hold(progressLock_);
        progress_ = {};
    }
    if (!follow) {
        show(RouteChange::Computing);
    }
}

void AppRouting::showMessage(uint32_t messageId) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) return;
    // Without a position the route starts at the map's centre, which the
    // user did not choose: a destination there is not "too close", there is
    // nothing to start from.
    if (messageId == RouteMessage::TooClose && startsAtMapCentre_) {
        stack->show(new OptionPane(*stack, 1, kNoPositionText, nullptr));
        return;
    }
    if (messageId == RouteMessage::UnsafeDestination) {
        askAboutUnsafeRoads();
        return;
    }
    const std::string cause = failureCause(messageId);
    if (cause.empty()) {
        stack->show(new OptionPane(*stack, 1, int(messageId), nullptr));
        return;
    }
    const char* text = LanguageTable::global().getString(int(messageId), 6);
    stack->show(new OptionPane(*stack, 1, "%s<br><br>%s", nullptr, {text != nullptr ? text : "", cause}));
}

// Yes routes again from where the vehicle is, keeping off the flagged roads;
// the question is not asked again for this destination.
void AppRouting::askAboutUnsafeRoads() {
    DialogStack& stack = *ports_.screens.dialogStack;
    const char* fact = LanguageTable::global().getString(int(RouteMessage::UnsafeDestination), 6);
    const char* question = LanguageTable::global().getString(kAvoidFlaggedQuestion, 6);
    auto answer = [this](UIDialog*, int result) {
        if (result == ENKey_Yes) {
            avoidFlagged_ = true;
            finder_->recalculateFromPosition();
        }
    };
    stack.show(new OptionPane(stack, 2, "%s<br><br>%s", answer,
                              {fact != nullptr ? fact : "", question != nullptr ? question : ""}));
}

// No road may be found because a map could not be opened: then the message
// names the maps and what failed. No route may be found because a map's
// road graph could not be read: then it names that map and what was read.
std::string AppRouting::failureCause(uint32_t messageId) const {
    if (messageId == RouteMessage::NotFound && !finder_->damagedMap().empty()) {
        return "The map " + finder_->damagedMap() + " is damaged: " + finder_->lastFailure();
    }
    const bool noRoad = messageId == RouteMessage::NoOrigin || messageId == RouteMessage::NoDestination;
    const std::vector<std::string> refused =
        noRoad && ports_.maps.registry ? ports_.maps.registry->refusedMaps() : std::vector<std::string>();
    if (refused.empty()) {
        return {};
    }
    std::string maps = "These maps cannot be used:";
    for (const std::string& map : refused) {
        maps += "<br>" + map;
    }
    return maps;
}

// Called on the search's worker thread.
void AppRouting::onRouteProgress(uint32_t percent, const RouteProgress& progress) {
    std::lock_guard<std::mutex> hold(progressLock_);
    progress_ = {percent, progress.relaxedLinks, progress.distanceExplored, progress.straightDistance};
}

RouteSearchProgress AppRouting::searchProgress() const {
    std::lock_guard<std::mutex> hold(progressLock_);
    return progress_;
}

// Sound ----------------------------------------------------------------------

bool AppRouting::soundPlaying() const {
    return ports_.platform.voices && ports_.platform.voices->player().isPlaying();
}

void AppRouting::stopSound() {
    if (ports_.platform.voices) {
        ports_.platform.voices->player().stopAndClear();
    }
}

bool AppRouting::ready() const {
    return ports_.platform.voices && ports_.platform.voices->languages().currentVoice() != nullptr &&
           !ports_.platform.voices->player().isPlaying();
}

bool AppRouting::textToSpeech() const {
    return ports_.platform.voices && ports_.platform.voices->languages().textToSpeech();
}

void AppRouting::queuePrompt(const std::string& name) {
    if (ports_.playedPrompt) {
        ports_.playedPrompt(name);
    }
    if (ports_.platform.voices) {
        ports_.platform.voices->languages().queuePrompt(name);
    }
}

void AppRouting::queueSpeech(const std::string& text) {
    if (ports_.playedPrompt) {
        ports_.playedPrompt(text);
    }
    if (ports_.platform.voices) {
        ports_.platform.voices->languages().queueSpeechText(text);
    }
}

void AppRouting::speak(const std::string& item) {
    queuePrompt(item);
    playQueued();
}

void AppRouting::countryChanged(const MapEntry* current) {
    events_.notify(kEventCountryChanged, current->firstCountry());
}

void AppRouting::playQueued() {
    if (ports_.platform.voices) {
        ports_.platform.voices->player().startAtSpeakerVolume();
    }
}

// The monitor's current segment while it guides along a computed route.
std::optional<bool> AppRouting::routeRoadSpeedsInMph() const {
    const uint8_t flags = monitor_->stateFlags();
    const RouteSegment* segment = monitor_->currentSegment();
    if (finder_->currentRoute() == nullptr || flags == 0 || (flags & MonitorState::Stopped) || segment == nullptr ||
        segment->map == nullptr) {
        return std::nullopt;
    }
    return segment->map->speedsInMph();
}

}  // namespace korvel
