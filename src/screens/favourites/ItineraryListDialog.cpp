/*
 * Shows an itinerary's waypoints as numbered rows and lets the user reorder, mark, add, delete,
 * route and store them. handleCommand() takes keys and answers, itemChosen() carries out menu
 * commands; both change data_->waypoints and rebuild the rows, so row i stands for waypoint i.
 * With a running itinerary, edits are also recorded, and applyEdits() replays them on it. Answers
 * to questions come back as key codes, and pendingQuestion_ tells which question was meant.
 * changed_ decides about storing, changedSinceRoute_ about showing an existing route again.
 */
#include "screens/favourites/ItineraryListDialog.h"

#include "core/text/DistanceText.h"
#include "favourites/FavouritesDB.h"
#include "geometry/GeoAngle.h"
#include "geometry/WorldUnits.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/ItineraryEditorDialog.h"
#include "screens/favourites/RunningItinerary.h"
#include "screens/map/RoutingConfirmationDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr int kYesNo = 2;
constexpr int kOk = 1;
constexpr int kTextSkippedWaypoints = 397;
constexpr int kTextRouteCancelled = 378;
constexpr int kTextRouteFailed = 379;
// Compared with the route's result in onRouteCalculated(); a result that is neither of these two
// is reported as failed.
constexpr int kResultDone = 0;
constexpr int kResultCancelled = 14;
constexpr const char* kWaypointIcon = "itinerary_waypoint";

}  // namespace

ItineraryListDialog::ItineraryListDialog(const FavouritesContext& context, int mode,
                                         std::unique_ptr<ItineraryData> data, bool saveAllowed)
    : host_(context.host), stack_(context.stack), mode_(mode), data_(std::move(data)), saveAllowed_(saveAllowed) {
    // Without data this is a new itinerary: it takes the group and icon of "itinerary", and save()
    // opens the editor to name it instead of storing it directly.
    if (data_ == nullptr) {
        data_ = std::make_unique<ItineraryData>();
        newItinerary_ = true;
        if (FavouritesDB* store = host_.store(); store != nullptr) {
            data_->category.groupId = store->groupIdByName("itinerary");
            data_->category.icon = store->groupIcon(data_->category.groupId).value_or("");
        }
    } else {
        // range holds the stored position, as storeWaypoints() writes it. The stable sort keeps
        // waypoints with equal ranges in the order they came.
        std::stable_sort(data_->waypoints.begin(), data_->waypoints.end(),
                         [](const PointItem& a, const PointItem& b) { return a.range < b.range; });
    }
    // running_ stays unset for other itineraries, and record() and applyEdits() then do nothing.
    if (data_->isCurrent) running_ = host_.itineraries().runningItinerary();
    if (mode_ == kModeFromMap) {
        const MapPlace place = host_.cursorPlace();
        if (!place.position.isUnset()) addPlace(place.name, place.position.x, place.position.y, 0);
        // The place under the cursor was added by the dialog and not by the user, so it doesn't
        // count as a change. changedSinceRoute_ stays set by addPlace(), so navigate() won't look
        // for an existing route.
        changed_ = false;
    }
    buildRows();
}

ItineraryListDialog::~ItineraryListDialog() {
    listPane.container().setItems(nullptr, 0);
}

std::string ItineraryListDialog::rowTitle(const PointItem& point) const {
    return point.name.empty() ? formatCoordinates(point.x, point.y, host_.coordinateFormat()) : point.name;
}

void ItineraryListDialog::buildRows() {
    // The list holds plain pointers to the rows, so it is emptied before the rows are destroyed.
    // The order matters each time the rows are rebuilt.
    listPane.container().setItems(nullptr, 0);
    rowPointers_.clear();
    rows_.clear();
    // Without a running itinerary -1 matches no row, so each waypoint keeps its own icon.
    const int32_t current = running_ != nullptr ? running_->currentIndex() : -1;
    for (size_t i = 0; i < data_->waypoints.size(); ++i) {
        const PointItem& point = data_->waypoints[i];
        auto row = std::make_unique<RowItem>();
        row->setText(rowTitle(point).c_str());
        const bool next = int32_t(i) == current;
        row->setIcon(next ? "next_destination2" : point.iconName.c_str(), "favorites", nullptr);
        row->showNumber = 1;
        row->number = int32_t(i) + 1;
        row->enabled = point.reached ? 0 : 1;
        row->value = mode_;
        rowPointers_.push_back(row.get());
        rows_.push_back(std::move(row));
    }
    updateDistances();
    const int emptyText = mode_ == kModeEdit ? kTextNoWaypoints : mode_ == kModeNavigate ? kTextEmptyItinerary : 0;
    listPane.container().setItems(&rowPointers_, emptyText);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void ItineraryListDialog::updateDistances() {
    // The first row measures from where the user is (modes 4 and 12 only),
    // each later row from the waypoint before it.
    MapPoint from;
    // In the other modes the starting point stays unset, which leaves the first row without a
    // distance. With waypoints A, B and C, B then shows the distance from A, and C the distance
    // from B.
    if (mode_ == kModeNavigate || mode_ == kModeRunning) from = host_.cursorPlace().position;
    const std::string units = host_.distanceUnits();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const PointItem& point = data_->waypoints[i];
        if (from.isUnset()) {
            rows_[i]->setExtraText("");
        } else {
            const float metres = geoDistance(from.x, from.y, point.x, point.y) * 1000.0f;
            rows_[i]->setExtraText(formatDistanceByUnits(metres, 2, 0, units).c_str());
        }
        from = MapPoint{point.x, point.y};
    }
}

void ItineraryListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Read before buildRows() replaces the list's items, and set again below once the new rows are
    // laid out, if that row still exists.
    const int selected = listPane.container().selectedItem();
    buildRows();
    BaseListDialog::layout(rect, canvas);
    // The middle button opens the menu that adds waypoints and routes
    // through them, the way a finger has to it.
    if (mode_ == kModeEdit || mode_ == kModeFromMap) bottomBar.setMode(IconToolBar::kModeShape);
    if (selected >= 0 && selected < int(rows_.size())) listPane.container().setSelectedItem(selected);
    // The running itinerary's list opens on its next destination, not on
    // the first waypoint, which may be reached already.
    if (!laidOut_ && running_ != nullptr) scrollToItem(running_->currentIndex());
    laidOut_ = true;
}

void ItineraryListDialog::onShow() {
    BaseListDialog::onShow();
    title_ = data_->category.title();
    if (title_.empty()) title_ = screenText(kTextUnnamedItinerary);
    headerBar.setTitle(title_.c_str());
    int left = kTextCancel;
    int right = kTextSave;
    if (mode_ == kModeNavigate) {
        left = kTextBackWide;
        right = kTextNavigate;
    } else if (mode_ == kModeRunning) {
        left = kTextBackWide;
        right = kTextDone;
    }
    bottomBar.setLeftCaption(screenText(left).c_str());
    bottomBar.setRightCaption(screenText(right).c_str());
}

// Returns -1 when nothing is selected or the row has no waypoint, so callers can index
// data_->waypoints with a result of 0 or more.
int ItineraryListDialog::selectedIndex() const {
    const int index = const_cast<ItineraryListDialog*>(this)->listPane.container().selectedItem();
    return index >= 0 && size_t(index) < data_->waypoints.size() ? index : -1;
}

std::vector<PopupMenuEntry> ItineraryListDialog::rowMenu() const {
    if (mode_ == kModeNavigate || mode_ == kModeRunning) {
        const int index = selectedIndex();
        const bool reached = index >= 0 && data_->waypoints[size_t(index)].reached;
        // The first entry offers the opposite of the waypoint's present state: "not visited" for a
        // reached one, "visited" otherwise.
        return {
            reached ? PopupMenuEntry{kCommandNotVisited, kCommandNotVisited, "not_visited", true}
                    : PopupMenuEntry{kCommandVisited, kCommandVisited, "visited", true},
            {kCommandNext, kCommandNext, "next_destination", true},
            {kCommandMoveUp, kCommandMoveUp, "move_up", true},
            {kCommandMoveDown, kCommandMoveDown, "move_down", true},
        };
    }
    return {
        {kCommandView, kCommandView, "view_in_map", true},
        {kCommandDelete, kCommandDelete, "delete", true},
        {kCommandMoveUp, kCommandMoveUp, "move_up", true},
        {kCommandMoveDown, kCommandMoveDown, "move_down", true},
        {kCommandAddAbove, kTextAddAboveHint, "add_above", true},
        {kCommandAddBelow, kTextAddBelowHint, "add_below", true},
    };
}

// Remembers the question and shows it with Yes and No. The answer re-enters handleCommand() as a
// key code, but only if this dialog is on top again and the result isn't 0.
void ItineraryListDialog::ask(int textId) {
    pendingQuestion_ = textId;
    auto answer = [this](UIDialog* top, int result) {
        if (top == this && result != 0) handleCommand(result);
    };
    stack_.show(new OptionPane(stack_, kYesNo, screenText(textId).c_str(), answer));
}

void ItineraryListDialog::handleCommand(int code) {
    switch (code) {
        case ENKey_Enter:
            if (selectedIndex() >= 0) stack_.show(new PopupMenu(stack_, rowMenu()));
            return;
        case ENKey_Soft1:
            // Only mode kModeEdit asks before unsaved changes are dropped; the other modes close
            // at once.
            if (mode_ == kModeEdit && changed_) {
                ask(kTextLeaveUnsaved);
            } else {
                leave();
            }
            return;
        case ENKey_Soft2:
            save();
            return;
        case ENKey_Ok:
            openMenu();
            return;
        case ENKey_Yes: {
            // The question is copied and cleared before it is acted on, so one answer can't be
            // used twice.
            const int question = pendingQuestion_;
            pendingQuestion_ = 0;
            if (question == kTextDeleteWaypoint) {
                const int index = selectedIndex();
                if (index < 0) return;
                // Kept in removed_ because the store is untouched until storeWaypoints() runs,
                // which deletes these records then.
                removed_.push_back(data_->waypoints[size_t(index)]);
                data_->waypoints.erase(data_->waypoints.begin() + index);
                changed_ = changedSinceRoute_ = true;
                buildRows();
                // Selects the row above the deleted one: after deleting row 3 it is row 2, after
                // deleting row 0 the new row 0.
                selectRow(std::max(0, index - 1));
            } else if (question == kTextLeaveUnsaved) {
                leave();
            } else if (question == kTextContinueChanged) {
                // The user has accepted the changed destination, so applyEdits() skips its
                // questions and replays the edits before the route is calculated anew.
                applyEdits(true);
                host_.returnToMap();
                host_.itineraries().navigateItinerary();
            } else if (question == kTextAllReached) {
                host_.itineraries().cancelRoute();
                if (running_ != nullptr) running_->clear();
                host_.returnToMap();
            }
            return;
        }
        case ENKey_No:
            // Declining goes back to the map without applying the edits, so the running itinerary
            // stays as it was. Declining another question leaves the list open.
            if (pendingQuestion_ == kTextContinueChanged) host_.returnToMap();
            pendingQuestion_ = 0;
            return;
        default:
            BaseListDialog::handleCommand(code);
            return;
    }
}

void ItineraryListDialog::leave() {
    stack_.close(this, false);
}

void ItineraryListDialog::openMenu() {
    if (mode_ != kModeEdit && mode_ != kModeFromMap) return;
    // A route needs a start and an end, so the entry is disabled below two waypoints.
    const bool routable = data_->waypoints.size() >= 2;
    stack_.show(new PopupMenu(stack_, {{kCommandAddWaypoint, kCommandAddWaypoint, "add_waypoint", true},
                                       {kCommandNavigate, kCommandNavigate, "navigate", routable}}));
}

// Notes an edit for the running itinerary. The index is the waypoint's position before the edit,
// so callers that move a waypoint record first and swap afterwards.
void ItineraryListDialog::record(int32_t index, int op, int value) {
    if (running_ != nullptr) edits_.push_back({index, op, value});
}

void ItineraryListDialog::swap(int a, int b) {
    std::swap(data_->waypoints[size_t(a)], data_->waypoints[size_t(b)]);
    buildRows();
    // The selection follows the moved waypoint to its new row, so it can be moved again straight
    // away.
    selectRow(b);
}

// Marks the waypoints before index as reached and the rest as not reached. With four waypoints and
// index 2, waypoints 0 and 1 are reached, 2 and 3 are not.
void ItineraryListDialog::markTo(int index) {
    for (size_t i = 0; i < data_->waypoints.size(); ++i) data_->waypoints[i].reached = int(i) < index;
}

void ItineraryListDialog::itemChosen(int commandId) {
    const int index = selectedIndex();
    const int last = int(data_->waypoints.size()) - 1;
    // Stays true for commands that change the list right here; these share the rebuild and the
    // change flags at the end.
    bool moved = true;
    switch (commandId) {
        case kCommandView:
            if (index >= 0) stack_.show(host_.itineraries().createPreview(&data_->waypoints[size_t(index)], title_));
            return;
        case kCommandNext:
            if (index < 0) return;
            markTo(index);
            record(index, kOpCurrent, 0);
            break;
        case kCommandVisited:
        case kCommandNotVisited:
            if (index < 0) return;
            data_->waypoints[size_t(index)].reached = commandId == kCommandVisited;
            record(index, kOpReached, commandId == kCommandVisited ? 1 : 0);
            break;
        case kCommandMoveUp:
            // The first waypoint can't move up; this also covers -1, when nothing is selected.
            if (index <= 0) return;
            record(index, kOpUp, 0);
            swap(index, index - 1);
            break;
        case kCommandMoveDown:
            if (index < 0 || index >= last) return;
            record(index, kOpDown, 0);
            swap(index, index + 1);
            break;
        case kCommandAddAbove:
        case kCommandAddBelow:
        case kCommandAddWaypoint:
            // With row 1 selected, "above" gives 1 and "below" gives 2. The menu's own "add
            // waypoint" gives -1, which addPlace() takes as the end of the list.
            insertIndex_ = commandId == kCommandAddWaypoint ? -1 : index + (commandId == kCommandAddBelow ? 1 : 0);
            stack_.show(host_.itineraries().createWaypointFinder());
            // Nothing is inserted yet: the finder is only shown here, and addPlace() rebuilds the
            // rows when a place arrives.
            moved = false;
            changed_ = commandId != kCommandAddWaypoint || changed_;
            break;
        case kCommandDelete:
            if (index < 0) return;
            record(index, kOpDelete, 0);
            changed_ = true;
            ask(kTextDeleteWaypoint);
            return;
        case kCommandNavigate:
            navigate();
            return;
        default:
            return;
    }
    if (!moved) return;
    // The selection is read after swap() has moved it, and set again because the rows are rebuilt.
    const int selected = listPane.container().selectedItem();
    buildRows();
    selectRow(selected);
    changed_ = changedSinceRoute_ = true;
}

void ItineraryListDialog::addPlace(const std::string& name, int32_t x, int32_t y, int /*kind*/) {
    // A place without a position can't be measured or routed, so it is dropped, and insertIndex_
    // keeps its value.
    if (x == kUnsetCoordinate || y == kUnsetCoordinate) return;
    PointItem point;
    point.name = name;
    point.x = x;
    point.y = y;
    point.categoryId = data_->category.categoryId;
    point.iconName = kWaypointIcon;
    const int count = int(data_->waypoints.size());
    // A negative index, or one past the end, appends. With 3 waypoints, -1 and 4 both give 3,
    // while 1 inserts before the second waypoint.
    const int at = insertIndex_ < 0 || insertIndex_ > count ? count : insertIndex_;
    data_->waypoints.insert(data_->waypoints.begin() + at, point);
    // The position holds for one place only; a later place without a new choice goes to the end.
    insertIndex_ = -1;
    changed_ = changedSinceRoute_ = true;
    buildRows();
    selectRow(at);
}

void ItineraryListDialog::navigate() {
    // An existing route is shown again only if the waypoints haven't changed since it was
    // requested and the host still has a route for this category. Otherwise the itinerary is
    // opened and routed anew.
    if (!changedSinceRoute_ && host_.itineraries().routeOfItinerary(data_->category.categoryId)) {
        stack_.show(host_.itineraries().createPreview(nullptr, title_));
        return;
    }
    if (!host_.itineraries().openSavedItinerary(data_->category, data_->waypoints)) return;
    changedSinceRoute_ = false;
    routingDialog_ = host_.itineraries().createRoutingDialog();
    if (routingDialog_ == nullptr) return;
    routingDialog_->legProgress = [this](uint32_t percent) { onRouteProgress(percent); };
    // Captures the host and not this dialog, as discarding the route needs nothing from the list.
    routingDialog_->itineraryCancelled = [&host = host_] { host.itineraries().discardItineraryRoute(); };
    // Fills the panel with the first leg's state before the dialog appears.
    onRouteProgress(0);
    stack_.show(routingDialog_);
}

// Turns the progress of one leg into that of the whole route, giving each leg an equal share. With
// 3 legs the share is 33; leg 1 (the second) at 50 percent gives 33 * 50 / 100 = 16, plus 33 for
// the finished leg, so 49. Whole-number division means that 3 legs end at 99.
void ItineraryListDialog::onRouteProgress(uint32_t percent) {
    if (routingDialog_ == nullptr) return;
    const ItineraryRouteState route = host_.itineraries().itineraryRoute();
    // Also keeps the division below from dividing by zero.
    if (route.legs <= 0) return;
    const int share = 100 / route.legs;
    const int total = share * int(percent) / 100 + share * route.leg;
    if (total > 100) return;
    routingDialog_->progress().setState(RouteProgressPanel::kLeg, uint32_t(total), uint32_t(route.leg + 1),
                                        uint32_t(route.legs), 0, route.waypoint);
}

void ItineraryListDialog::onRouteCalculated() {
    // A result counts only while the routing dialog opened by navigate() is on top.
    if (routingDialog_ == nullptr || stack_.top() != routingDialog_) return;
    stack_.close(routingDialog_, false);
    routingDialog_ = nullptr;
    const ItineraryRouteState route = host_.itineraries().itineraryRoute();
    if (route.result == kResultDone) {
        stack_.show(host_.itineraries().createPreview(nullptr, title_));
        // Shown after the preview, so the notice about skipped waypoints lies over it.
        if (route.straightLegs > 0) stack_.show(new OptionPane(stack_, kOk, kTextSkippedWaypoints, nullptr));
        return;
    }
    stack_.show(new OptionPane(stack_, kOk, route.result == kResultCancelled ? kTextRouteCancelled : kTextRouteFailed,
                               nullptr));
}

// Writes waypoints under a category and deletes the removed ones. It is static and takes all it
// needs as arguments, because ItineraryEditorDialog calls it too, after storing a new category.
// Without a store it does nothing.
void ItineraryListDialog::storeWaypoints(FavouritesHost& host, const CategoryRecord& category,
                                         const std::vector<PointItem>& waypoints,
                                         const std::vector<PointItem>& removed) {
    FavouritesDB* store = host.store();
    if (store == nullptr) return;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        FavouriteRecord record;
        record.favouriteId = waypoints[i].favouriteId;
        record.name = waypoints[i].name;
        record.x = waypoints[i].x;
        record.y = waypoints[i].y;
        record.iconName = waypoints[i].iconName;
        // The place in the list becomes the stored order, which the constructor sorts by when the
        // itinerary is opened again.
        record.range = int32_t(i);
        record.categoryId = category.categoryId;
        store->addFavourite(record, 0, true);
    }
    for (const PointItem& gone : removed) {
        // An ID of 0 means there is no stored record to delete, as for a waypoint added and
        // removed before saving.
        if (gone.favouriteId != 0) store->deleteFavourite(gone.favouriteId);
    }
}

void ItineraryListDialog::save() {
    if (newItinerary_) {
        stack_.show(new ItineraryEditorDialog({host_, stack_}, mode_, data_->category, this));
        return;
    }
    switch (mode_) {
        case kModeEdit:
            // Without permission to save, or without changes, the list closes and writes nothing.
            if (saveAllowed_ && changed_) {
                storeWaypoints(host_, data_->category, data_->waypoints, removed_);
                // The running itinerary of this category no longer matches it.
                RunningItinerary* running = host_.itineraries().runningItinerary();
                if (running != nullptr && running->categoryId() == data_->category.categoryId) running->clear();
            }
            stack_.close(this, false);
            if (stack_.top() != nullptr) stack_.prepareTop(stack_.top());
            return;
        case kModeNavigate:
            // A saved itinerary that isn't the current one is routed from its waypoints. The
            // current one takes over the recorded edits first and then navigates on.
            if (!data_->isCurrent) {
                host_.itineraries().routeSavedItinerary(data_->category, data_->waypoints);
            } else {
                applyEdits(true);
                host_.itineraries().navigateItinerary();
            }
            return;
        case kModeRunning:
            // With edits waiting, the map returns only if they were applied. If applyEdits() asked
            // a question instead, the answer decides in handleCommand().
            if (edits_.empty() || applyEdits(false)) host_.returnToMap();
            return;
        default:
            return;
    }
}

// Replays the recorded edits on the running itinerary and returns whether that happened.
// Unconfirmed in mode kModeRunning, it first checks whether the next destination would change and
// asks if so; false then means that the edits are still waiting.
bool ItineraryListDialog::applyEdits(bool confirmed) {
    if (running_ == nullptr) return false;
    if (mode_ == kModeRunning && !confirmed) {
        const int32_t current = running_->currentIndex();
        if (running_->waypointCount() == 0 || current < 0 || current >= running_->waypointCount()) return false;
        // The first waypoint not reached is the next destination after the edits. If it is B while
        // the running itinerary heads for A, the user is asked before the route changes; if it is
        // still A, the edits go through without a question.
        const auto first = std::find_if(data_->waypoints.begin(), data_->waypoints.end(),
                                        [](const PointItem& p) { return !p.reached; });
        if (first == data_->waypoints.end()) {
            ask(kTextAllReached);
            return false;
        }
        if (first->favouriteId != running_->favouriteId(current)) {
            ask(kTextContinueChanged);
            return false;
        }
    }
    if (mode_ == kModeRunning && confirmed) {
        const int state = running_->state();
        // An itinerary in another state is set running again, and saved as such, before the edits
        // are replayed.
        if (state != RunningItinerary::kRunning && state != RunningItinerary::kChanged) {
            running_->setState(RunningItinerary::kRunning);
            running_->saveCurrent();
        }
    }
    // The edits are replayed in the order they were made, since each index counts from the list as
    // it stood then. Moving C up twice in A, B, C is recorded as index 2, then index 1, and gives
    // C, A, B only in that order.
    for (const Edit& edit : edits_) {
        if (edit.index < 0 || edit.index >= running_->waypointCount()) continue;
        switch (edit.op) {
            case kOpUp:
                running_->swapWithPrevious(edit.index);
                break;
            case kOpDown:
                running_->moveDown(edit.index);
                break;
            case kOpReached:
                running_->setReached(edit.index, edit.value != 0);
                break;
            case kOpCurrent:
                running_->setCurrent(edit.index);
                break;
            default:
                break;
        }
    }
    // Cleared so that a second call doesn't replay the same moves.
    edits_.clear();
    running_->changed();
    return true;
}

}  // namespace korvel
