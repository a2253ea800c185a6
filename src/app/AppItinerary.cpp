/*
 * Runs the application's itinerary: it turns favourites into waypoints, hands them to the
 * Itinerary object and answers that object's callbacks with messages, events and settings. A tour
 * enters through restoreSaved(), openSaved() or routeSaved(); route updates and finder steps then
 * ask for one leg after the other, and the user's answer to a waypoint message leads back into
 * navigate(). The rows of current_itinerary and the setting "ResumeItinerary" together carry a
 * tour to the next start. restoreSaved() has to run before askResume(), which withdraws the offer
 * when it finds the itinerary empty.
 */
#include "app/AppItinerary.h"

#include "app/AppRouting.h"
#include "app/AppSettings.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "core/text/RightToLeftText.h"
#include "core/text/SafeFormat.h"
#include "favourites/FavouriteTexts.h"
#include "favourites/FavouritesDB.h"
#include "favourites/PointItem.h"
#include "screens/favourites/ItineraryListDialog.h"
#include "screens/map/MapDialog.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace korvel {

namespace {

constexpr int kResumeRouteText = 430;
constexpr int kItineraryRefusedText = 373;
constexpr int kNewItineraryText = 342;
constexpr int kNoOriginText = 102;
constexpr int kGoOnText = 345;
constexpr int kLegFailedText = 395;
constexpr int kNothingLeftText = 396;
constexpr int kNotStoredText = 409;
// The largest int32_t, as text for the settings; it replaces a stored destination that the user
// declined to resume.
constexpr const char* kNoPosition = "2147483647";

// The column of that name, or -1.
int columnOf(const QueryTable& table, const char* name) {
    for (int c = 0; c < table.columns; ++c) {
        if (table.columnName(c) == name) {
            return c;
        }
    }
    return -1;
}

// A cell read as an unsigned decimal; 0 when the column is missing.
uint32_t numberAt(const QueryTable& table, int row, int column) {
    // Text that is no number also gives 0, so a 0 can mean a missing column, an empty cell or a
    // stored zero.
    return column < 0 ? 0 : uint32_t(std::strtoul(table.value(row, column).c_str(), nullptr, 10));
}

}  // namespace

// The main database is dereferenced here, so it must exist before this object is made. Routing is
// held by reference and must outlive it.
AppItinerary::AppItinerary(const ItineraryPorts& ports, AppRouting& routing)
    : ports_(ports),
      routing_(routing),
      itinerary_(std::make_unique<Itinerary>(routing.finder(), *this, *ports.stores.mainDb)) {
    // Registered in the body, when the Itinerary exists, since calls such as onRouteUpdate() go
    // straight into it.
    routing_.setItinerary(this);
}

// The body runs before the members are destroyed, so routing lets go of this object while its
// itinerary is still alive.
AppItinerary::~AppItinerary() {
    routing_.setItinerary(nullptr);
}

std::string AppItinerary::setting(const char* key) const {
    return settingText(ports_.stores, key);
}

Waypoint AppItinerary::waypointAt(MapPoint position, std::string name, uint32_t favouriteId) const {
    RoadPick pick = routing_.nearestRoad(position, 0);
    if (!pick.valid()) {
        // Off every road: the place alone, for the itinerary to reach in a
        // straight line.
        pick = RoadPick{};
        pick.hit.nearest = MapPoint{kUnsetCoordinate, kUnsetCoordinate};
    }
    Waypoint waypoint = Waypoint::fromPick(pick, std::move(name));
    // The waypoint keeps the place asked for, not the road point picked for it, so it stays where
    // the favourite lies even when the nearest road is some way off.
    waypoint.position = position;
    waypoint.waypointId = favouriteId;
    return waypoint;
}

// Rebuilds the tour in the order of seqNumber. The rows supply ids and times, while names and
// positions come from the favourites store, so a favourite renamed since appears under its present
// name. Without an open database, a store or rows the itinerary stays as it was.
void AppItinerary::restoreSaved() {
    DBManager* db = ports_.stores.db();
    FavouritesDB* store = ports_.stores.favourites.get();
    if (db == nullptr || !db->isOpen() || store == nullptr) {
        return;
    }
    QueryTable table;
    if (db->query("SELECT * FROM current_itinerary ORDER BY seqNumber ASC;", table) != 0 || table.columns == 0 ||
        table.rows == 0) {
        return;
    }
    const int waypointColumn = columnOf(table, "wayPointID");
    const int startColumn = columnOf(table, "startTime");
    const int endColumn = columnOf(table, "endTime");
    // The itineraryID of the first row is taken for the whole table; the check above guarantees
    // that this row exists.
    const uint32_t id = numberAt(table, 0, columnOf(table, "itineraryID"));
    const std::unique_ptr<CategoryRecord> category = store->getCategory(int32_t(id));
    if (!category) {
        // The itinerary was deleted since: its rows go too.
        db->directQuery("DELETE FROM current_itinerary;");
        return;
    }
    std::vector<Waypoint> waypoints;
    int32_t start = -1;
    for (int row = 0; row < table.rows; ++row) {
        const uint32_t favouriteId = numberAt(table, row, waypointColumn);
        const std::unique_ptr<FavouriteRecord> favourite = store->getFavourite(int32_t(favouriteId));
        // A favourite that was deleted, or moved to another category since, is left out and the
        // later waypoints close up.
        if (!favourite || uint32_t(favourite->categoryId) != id) {
            continue;
        }
        Waypoint waypoint = waypointAt({favourite->x, favourite->y}, favourite->name, favouriteId);
        waypoint.startTime = numberAt(table, row, startColumn);
        waypoint.endTime = numberAt(table, row, endColumn);
        if (start < 0 && !waypoint.visited()) {
            // An index into the kept waypoints, not a row number: with row 0 visited, row 1 left
            // out and row 2 unvisited, start becomes 1. It stays -1 when no unvisited waypoint is
            // found.
            start = int32_t(waypoints.size());
        }
        waypoints.push_back(std::move(waypoint));
    }
    itinerary_->assign(category->title(), id, std::move(waypoints), start);
}

void AppItinerary::askResume() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr || !ports_.stores.settings) {
        return;
    }
    // The itinerary's question goes before the route's: one call puts up at most one of the two.
    if (setting("ResumeItinerary") != "true") {
        askResumeRoute();
        return;
    }
    // An itinerary that could not be restored is not offered.
    if (itinerary_->state() == ItineraryState::Empty) {
        ports_.stores.settings->setSetting("ResumeItinerary", "false");
        return;
    }
    // Asked until answered: a quit while the question stands (the pane
    // then reports no answer) leaves it for the next start.
    askOverMap(new OptionPane(*stack, 2, "%s",
                              [this](UIDialog*, int answer) {
                                  if ((answer != ENKey_Yes && answer != ENKey_No) || !ports_.stores.settings) {
                                      return;
                                  }
                                  // Withdrawn for Yes as well as No. A tour that is taken up again
                                  // gets its mark back through drivenItinerarySaved() or
                                  // keepForNextStart().
                                  ports_.stores.settings->setSetting("ResumeItinerary", "false");
                                  if (answer == ENKey_Yes) {
                                      // Yes opens the waypoint list in its navigate mode; the
                                      // drive itself is not started here.
                                      showWaypoints();
                                      return;
                                  }
                                  // The leg's destination is not offered either at the next start.
                                  ports_.stores.settings->setSetting("DestinationX", kNoPosition);
                                  ports_.stores.settings->setSetting("DestinationY", kNoPosition);
                              },
                              {formatLabelledText(itinerary_->name())}));
}

// Relies on askResume() having checked the dialog stack, which is dereferenced below without a
// test. Both destination settings must be readable for anything to happen; the origin merely
// places the map.
void AppItinerary::askResumeRoute() {
    const std::optional<int32_t> destinationX = settingNumber(ports_.stores, "DestinationX");
    const std::optional<int32_t> destinationY = settingNumber(ports_.stores, "DestinationY");
    if (!destinationX || !destinationY) {
        return;
    }
    const std::optional<int32_t> originX = settingNumber(ports_.stores, "OriginX");
    const std::optional<int32_t> originY = settingNumber(ports_.stores, "OriginY");
    MapDialog* screen = mapScreen();
    // The view moves to the stored origin before the destination is judged, so the map stands
    // there even when no route is offered. The scale stays as requested before.
    if (originX && originY && *originX != kUnsetCoordinate && *originY != kUnsetCoordinate && screen != nullptr) {
        MapView& view = screen->mapView();
        view.setView(*originX, *originY, view.requestedScale(), 0, true);
    }
    const MapPoint destination{*destinationX, *destinationY};
    if (destination.x == kUnsetCoordinate || destination.y == kUnsetCoordinate) {
        return;
    }
    DialogStack& stack = *ports_.screens.dialogStack.get();
    // The destination is captured by value, because the answer can come after this method has
    // returned and its locals are gone.
    askOverMap(new OptionPane(stack, 2, kResumeRouteText, [this, destination](UIDialog*, int answer) {
        if (answer == ENKey_Yes) {
            routing_.navigateTo(destination);
        } else if (answer == ENKey_No && ports_.stores.settings) {
            // Not asked again until the next route.
            ports_.stores.settings->setSetting("DestinationX", kNoPosition);
            ports_.stores.settings->setSetting("DestinationY", kNoPosition);
        }
    }));
}

MapDialog* AppItinerary::mapScreen() const {
    return dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
}

// The questions of the start stand over the map, drawn at the place they
// ask about.
void AppItinerary::askOverMap(UIDialog* question) {
    // Takes over the question: the map screen or the stack receives it, and with neither it is
    // deleted here, as nothing else would free it.
    if (MapDialog* screen = mapScreen(); screen != nullptr) {
        screen->showOverDrawnMap(question);
    } else if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        stack->show(question);
    } else {
        delete question;
    }
}

// Gives one waypoint per item in the same order, so an index means the same place in both lists.
std::vector<Waypoint> AppItinerary::waypointsOf(const std::vector<PointItem>& list) const {
    std::vector<Waypoint> waypoints;
    waypoints.reserve(list.size());
    for (const PointItem& item : list) {
        Waypoint waypoint = waypointAt({item.x, item.y}, item.name, uint32_t(item.favouriteId));
        if (item.reached) {
            waypoint.markVisited(Waypoint::kVisitedMark);
        }
        waypoints.push_back(std::move(waypoint));
    }
    return waypoints;
}

// Computes a preview and leaves the assigned itinerary alone; replacing that one is the work of
// routeSaved().
bool AppItinerary::openSaved(const CategoryRecord& category, const std::vector<PointItem>& waypoints) {
    if (waypoints.empty()) {
        return false;
    }
    // The id comes from the first waypoint, which is why an empty list is turned away above. 0
    // marks points without a stored itinerary; they get the general name in place of the
    // category's title.
    const uint32_t id = uint32_t(waypoints.front().categoryId);
    std::string name = id != 0 ? category.title() : languageText(kNewItineraryText, 6, "New itinerary");
    if (itinerary_->computePreview(std::move(name), id, waypointsOf(waypoints)) != ItineraryResult::Ok) {
        if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
            stack->show(new OptionPane(*stack, 1, kItineraryRefusedText, nullptr));
        }
        return false;
    }
    return true;
}

void AppItinerary::routeSaved(const CategoryRecord& category, const std::vector<PointItem>& waypoints) {
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        stack->closeToRoot();
    }
    if (waypoints.empty()) {
        return;
    }
    const RoadPick origin = routing_.routeOrigin();
    // Tested before assign(), so a missing origin leaves the present itinerary untouched.
    // Adventure mode goes on without a valid road pick.
    if (!origin.valid() && !adventureMode()) {
        routing_.showMessage(kNoOriginText);
        return;
    }
    // Assigned first, since startNavigation() works on the itinerary as it then stands. The -1 is
    // the value restoreSaved() also passes when it found no waypoint to start at.
    itinerary_->assign(category.title(), uint32_t(category.categoryId), waypointsOf(waypoints), -1);
    routing_.setAvoidFlagged(false);
    itinerary_->startNavigation(origin);
}

// Goes on to the current waypoint of the itinerary already loaded, unlike routeSaved(), which
// loads one first. Both the screens' navigate command and a Yes in onItineraryMessageAnswer()
// arrive here.
void AppItinerary::navigate() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    // The dialogs are closed just when something other than the map screen is on top.
    if (stack != nullptr && stack->top() != ports_.screens.mapScreen) {
        stack->closeToRoot();
    }
    const RoadPick origin = routing_.routeOrigin();
    if (!origin.valid() && !adventureMode()) {
        routing_.showMessage(kNoOriginText);
        return;
    }
    // A refused start gives the tour up: the route, the itinerary and its saved copy are cleared
    // together, so none of them is left without the others.
    if (itinerary_->navigateToCurrent(origin) != ItineraryResult::Ok) {
        routing_.clearRoute();
        itinerary_->clear();
        itinerary_->clearSaved();
    }
}

void AppItinerary::showWaypoints() {
    if (UIDialog* list = waypointList(ItineraryListDialog::kModeNavigate); list != nullptr) {
        // The stack needs no test of its own, because waypointList() returns null without one.
        ports_.screens.dialogStack.get()->show(list);
    }
}

// Builds the list from the favourites store and then lays the running itinerary's visited marks
// over it. Null when the itinerary's category is not in the store, for instance after it was
// deleted.
UIDialog* AppItinerary::waypointList(int mode) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    FavouritesDB* store = ports_.stores.favourites.get();
    if (stack == nullptr || store == nullptr) {
        return nullptr;
    }
    const std::unique_ptr<CategoryRecord> category = store->getCategory(int32_t(itinerary_->id()));
    if (!category) {
        return nullptr;
    }
    auto data = std::make_unique<ItineraryData>();
    data->category = *category;
    data->isCurrent = true;
    if (std::unique_ptr<SortedPointList> points = store->pointItemsOfCategory(category->categoryId)) {
        for (size_t i = 0; i < points->size(); ++i) {
            data->waypoints.push_back((*points)[i]);
        }
    }
    // Matched by favourite id and not by index, since the stored list and the itinerary can differ
    // in order and length. A point without a matching waypoint keeps its stored mark; if two
    // waypoints share an id, the later one decides.
    for (PointItem& point : data->waypoints) {
        for (const Waypoint& waypoint : itinerary_->waypoints()) {
            if (waypoint.waypointId == uint32_t(point.favouriteId)) {
                point.reached = waypoint.visited();
            }
        }
    }
    return new ItineraryListDialog({ports_.favourites, *stack}, mode, std::move(data), true);
}

// Asks for the next leg without a condition, whereas onFinderStep() asks just for a leg that is
// still waiting.
void AppItinerary::onRouteUpdate() {
    itinerary_->computeNextLeg();
}

// The worker takes one request at a time: a leg it refuses while it routes
// something else (the first leg as well as a later one) is asked again at
// the session's next step, else the preview would stop at that leg.
void AppItinerary::onFinderStep() {
    if (itinerary_->legWaiting()) itinerary_->computeNextLeg();
}

void AppItinerary::onItineraryChanged() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        return;
    }
    // Looked up by name each time, so no pointer to a list closed meanwhile is kept. With no such
    // list open there is nothing to refresh.
    if (auto* list = dynamic_cast<ItineraryListDialog*>(stack->findByName("ItineraryListDialog")); list != nullptr) {
        list->onRouteCalculated();
    }
}

void AppItinerary::stop() {
    itinerary_->stop();
}

// True tells the caller that a drive was under way and has been stopped; in any other state
// nothing changes and the answer is false.
bool AppItinerary::hold() {
    if (itinerary_->state() != ItineraryState::Navigating) {
        return false;
    }
    itinerary_->stop();
    return true;
}

void AppItinerary::keepForNextStart() {
    if (itinerary_->state() != ItineraryState::Navigating) {
        return;
    }
    // The rows follow the drive; this write adds the times of the leg being
    // driven. When it fails the rows of the last write stay, and so does
    // what they are marked with.
    itinerary_->setState(ItineraryState::Saved);
    if (itinerary_->saveCurrent() != ItineraryResult::Ok) {
        std::fprintf(stderr, "itinerary: the tour \"%s\" could not be stored at the end; the last stored state stays\n",
                     itinerary_->name().c_str());
        return;
    }
    markForNextStart(true);
}

// "ResumeItinerary" is written at once: a program that ends without its
// shutdown offers what was driven. False when it could not be written.
bool AppItinerary::markForNextStart(bool offered) {
    SettingsStore* settings = ports_.stores.settings.get();
    if (settings == nullptr) {
        return false;
    }
    settings->setSetting("ResumeItinerary", offered ? "true" : "false");
    // The mark counts as written once the flush succeeds; drivenItinerarySaved() uses this answer
    // to decide whether the user gets a message.
    return settings->flushSettings();
}

// Code 0 asks whether to go on to the current waypoint, by its name. Any other code is the id of
// the text that tells the failure, shown together with a question or, when no waypoint is left,
// with a note saying so.
void AppItinerary::showItineraryMessage(uint32_t errorId) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        return;
    }
    const std::vector<Waypoint>& waypoints = itinerary_->waypoints();
    const int32_t current = itinerary_->current();
    // True when there is a waypoint to go on to. The sign is tested before the cast, as a current
    // of -1 would become a huge size_t.
    const bool left =
        itinerary_->state() != ItineraryState::Empty && current >= 0 && size_t(current) < waypoints.size();
    const std::string name = left ? waypoints[size_t(current)].name : std::string();
    auto answer = [this](UIDialog*, int result) { onItineraryMessageAnswer(result); };
    if (errorId == 0) {
        stack->show(new OptionPane(*stack, 2, kGoOnText, answer, {name}));
        return;
    }
    // The name goes into the inner text first; the finished sentence is then the second argument
    // of the failure text.
    const std::string question =
        left ? safeFormat(presentString(kGoOnText, 6), {name}) : presentString(kNothingLeftText, 6);
    stack->show(
        new OptionPane(*stack, left ? 2 : 1, kLegFailedText, answer, {presentString(int(errorId), 6), question}));
}

// Yes goes on to the current waypoint; otherwise the itinerary waits,
// saved, until the user navigates it again.
void AppItinerary::onItineraryMessageAnswer(int answer) {
    if (answer == ENKey_Yes) {
        navigate();
        return;
    }
    // An itinerary that is already saved or empty is not stopped a second time.
    const int state = itinerary_->state();
    if (state != ItineraryState::Empty && state != ItineraryState::Saved) {
        itinerary_->stop();
    }
}

// Returns a copy, so the screen holds nothing that a later change of the preview could invalidate.
// The counters are filled in any case; the waypoint's name stays at its default when there is no
// preview or its current index is out of range.
ItineraryRouteState AppItinerary::previewState() const {
    ItineraryRouteState out;
    const WaypointList* preview = itinerary_->preview();
    out.leg = itinerary_->legsRouted();
    out.legs = itinerary_->legsToRoute();
    out.result = itinerary_->previewStatus();
    out.straightLegs = itinerary_->straightLegs();
    if (preview != nullptr && preview->current >= 0 && size_t(preview->current) < preview->waypoints.size()) {
        out.waypoint = preview->waypoints[size_t(preview->current)].name;
    }
    return out;
}

// ItineraryHost ---------------------------------------------------------------

uint32_t AppItinerary::clockSeconds() const {
    // Cut to 32 bits, the width in which restoreSaved() reads the stored times back.
    return uint32_t(std::time(nullptr));
}

// False leaves the output untouched. Otherwise the waypoints are appended, so the caller should
// pass in an empty list.
bool AppItinerary::drivenFlags(ItineraryFlags& out) const {
    if (itinerary_->state() != ItineraryState::Navigating) {
        return false;
    }
    out.name = itinerary_->name();
    // Read once before the loop, so the points of one answer follow the same mode.
    const bool adventure = adventureMode();
    for (const Waypoint& w : itinerary_->waypoints()) {
        out.waypoints.emplace_back(w.name, w.point(adventure));
    }
    return true;
}

bool AppItinerary::adventureMode() const {
    return ports_.navigation.adventureMode;
}

MapPoint AppItinerary::viewCursor() const {
    return routing_.mapViewCentre();
}

// The route to a waypoint ended (0: a waypoint was reached and the current
// one lies ahead) or failed with the text of its message.
void AppItinerary::routeCalculation(uint32_t code) {
    showItineraryMessage(code);
}

void AppItinerary::postEvent(int code, intptr_t parameter) {
    ports_.ui.postAppEvent(code, parameter);
}

// The order of the two tests matters: after a DatabaseError the mark is neither set nor withdrawn,
// while Ok writes "true" and other results write "false". The user gets a message when either the
// rows or the mark could not be stored.
void AppItinerary::drivenItinerarySaved(int result) {
    // A tour whose rows could not be written is not marked: the next start
    // offers only what is stored.
    if (result == ItineraryResult::DatabaseError || !markForNextStart(result == ItineraryResult::Ok)) {
        // Posted to the event queue with the text's id as parameter, so no pane is opened from
        // within the itinerary's callback.
        ports_.ui.postAppEvent(kEventShowMessage, kNotStoredText);
    }
}

RouteOptions AppItinerary::routeOptions() const {
    return routing_.routeOptions();
}

std::string AppItinerary::distanceUnits() const {
    return ports_.toolkit.distanceUnits();
}

// RunningItinerary ------------------------------------------------------------

int32_t AppItinerary::favouriteId(int index) const {
    // 0 answers an index outside the list, negative ones included.
    const std::vector<Waypoint>& waypoints = itinerary_->waypoints();
    return index >= 0 && size_t(index) < waypoints.size() ? int32_t(waypoints[size_t(index)].waypointId) : 0;
}

// Moving the previous waypoint down is the same exchange: index 3 calls moveWaypointDown(2), and
// the two change places.
void AppItinerary::swapWithPrevious(int index) {
    itinerary_->moveWaypointDown(index - 1);
}

void AppItinerary::setReached(int index, bool reached) {
    itinerary_->setVisited(index, reached);
}

// Marks the itinerary at once but announces the change through the event queue, so a screen can
// make several edits and then call this once.
void AppItinerary::changed() {
    itinerary_->markChanged();
    ports_.ui.postAppEvent(kEventItineraryChanged, 0);
}

// Clears the saved copy as well as the itinerary in memory, the same pair of calls with which
// navigate() gives up a tour.
void AppItinerary::clear() {
    itinerary_->clear();
    itinerary_->clearSaved();
}

}  // namespace korvel
