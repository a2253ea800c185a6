/*
 * Searches the favourites of a category, lists them with their distances and carries out what the
 * list's mode asks for on the selected one. startSearch empties points_ and runs the host's search
 * with this dialog as listener; onPointResult collects the points and fillResults turns them into
 * rows. Row i stands for points_[i], which is how handleCommand gets from the selection back to a
 * place. points_ is filled and emptied under the results lock. Coming back from a details screen
 * runs the search again.
 */
#include "screens/favourites/FavouritesListDialog.h"

#include "core/text/DistanceText.h"
#include "favourites/FavouritesDB.h"
#include "screens/favourites/FavouriteScreenTexts.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/PlaceReceiver.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"

namespace korvel {

FavouritesListDialog::FavouritesListDialog(const FavouritesContext& context, int32_t categoryId, int mode,
                                           UIDialog* targetDialog, UIDialog* returnDialog)
    : host_(context.host),
      stack_(context.stack),
      categoryId_(categoryId),
      mode_(mode),
      targetDialog_(targetDialog),
      returnDialog_(returnDialog) {
    searchKind = kFieldKind;
    setKeyboardState(kKeyboardShown, false);
}

FavouritesListDialog::~FavouritesListDialog() {
    std::unique_lock<std::mutex> lock = lockResults();
    // The container holds the address of resultItems, so it is detached before the rows are
    // cleared.
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
}

FavouritesListDialog* FavouritesListDialog::create(const FavouritesContext& context) {
    return new FavouritesListDialog(context, 0, kModeNavigate, nullptr, nullptr);
}

int FavouritesListDialog::selectedIndex() const {
    const int index = const_cast<FavouritesListDialog*>(this)->resultPane.container().selectedItem();
    // Checked against both lists because points_ can be ahead of the rows while results wait for
    // fillResults: with 5 points and 3 rows, index 4 gives -1.
    return index >= 0 && size_t(index) < points_.size() && size_t(index) < resultItems.size() ? index : -1;
}

// The first activation runs the first search. Later ones leave the list alone unless a details
// screen was opened from it.
void FavouritesListDialog::onActivated(bool active) {
    if (!active) return;
    // A return from the details re-reads the list (the favourite may be
    // gone) and keeps the selection where it was.
    if (searched_ && !returningFromDetails_) return;
    if (returningFromDetails_ && resultPane.container().itemCount() > 0) {
        // Read before startSearch, which clears the rows and the selection with them.
        savedIndex = resultPane.container().selectedItem();
    }
    startSearch(query());
}

void FavouritesListDialog::startSearch(const std::string& text) {
    {
        // The lock covers the clearing only. onPointResult takes the same mutex while the search
        // runs, so holding it across run() would block a search that reports on this thread.
        std::unique_lock<std::mutex> lock = lockResults();
        clearResults(true);
        points_.clear();
    }
    if (FavouritesSearch* search = host_.search(); search != nullptr) {
        FavouritesSearchRequest request;
        request.kind = FavouritesSearchRequest::kFavourites;
        request.categoryId = categoryId_;
        request.text = text;
        search->run(request, *this);
    }
    searched_ = true;
    returningFromDetails_ = false;
    // While the dialog has no bounds yet the results just stay in points_.
    if (!bounds_.isEmpty()) refreshResults();
}

bool FavouritesListDialog::onPointResult(int pointKind, std::unique_ptr<PointItem> point) {
    if (point == nullptr || pointKind != kFavouritePoint) return false;
    std::unique_lock<std::mutex> lock = lockResults();
    // With 40 points held, the 41st is dropped here, and the false answer tells the search it was
    // refused.
    if (points_.size() >= kMaxResults) return false;
    points_.push_back(std::move(point));
    return true;
}

// Builds one row for each point in the same order; selectedIndex and handleCommand rely on that
// match, so a point must not be skipped here.
void FavouritesListDialog::fillResults(bool /*queryEmpty*/) {
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    const std::string units = host_.distanceUnits();
    const int32_t rtl = host_.rightToLeft() ? 1 : 0;
    for (const std::unique_ptr<PointItem>& point : points_) {
        auto* row = new RowItem;
        row->setText(point->name.c_str());
        row->setIcon(point->iconName.c_str(), nullptr, nullptr);
        row->setExtraText(formatDistanceByUnits(float(point->distance), 2, rtl, units).c_str());
        row->value = mode_;
        resultItems.push_back(row);
    }
    resultPane.container().setItems(&resultItems, 0);
}

void FavouritesListDialog::onShow() {
    BaseSearchDialog::onShow();
    if (FavouritesDB* store = host_.store(); store != nullptr) {
        // When the category is not found the title keeps its former value, which is empty at
        // first.
        if (std::unique_ptr<CategoryRecord> category = store->getCategory(categoryId_); category != nullptr) {
            title_ = category->title();
        }
    }
    // Wider than tall counts as landscape: 480 by 272 takes the wide caption, a square the narrow
    // one.
    const bool landscape = bounds_.right - bounds_.left > bounds_.bottom - bounds_.top;
    bottomBar.setLeftCaption(screenText(landscape ? kTextBackWide : kTextBackNarrow).c_str());
    switch (mode_) {
        case kModeManage:
            bottomBar.setRightCaption(screenText(kTextOpen).c_str());
            break;
        case kModeItinerary:
            bottomBar.setRightCaption(screenText(kTextAdd).c_str());
            break;
        case kModeHandOver:
            bottomBar.setRightCaption(screenText(kTextCancel).c_str());
            break;
        default:
            break;
    }
}

std::vector<NamedField> FavouritesListDialog::namedFields() const {
    return {{"Title", title_}};
}

void FavouritesListDialog::handleCommand(int code) {
    if (code != ENKey_Enter && code != ENKey_Soft2) {
        BaseSearchDialog::handleCommand(code);
        return;
    }
    // Enter and the right soft key differ only in two modes: in mode 3 Enter opens the details and
    // the soft key shows the map, in mode 14 Enter hands the place over and the soft key goes
    // back.
    const bool select = code == ENKey_Enter;
    const int index = selectedIndex();
    if (index < 0) {
        // Without a selection only the management and navigation lists
        // (and the select of mode 3) fall back to the base; mode 14 leaves.
        if (mode_ == kModeHandOver) {
            goBack();
        } else if (mode_ == kModeManage || mode_ == kModeManageShared || mode_ == kModeNavigate ||
                   (mode_ == kModeFind && select)) {
            BaseSearchDialog::handleCommand(code);
        }
        return;
    }
    // The action may close this dialog: work on a copy of the point.
    const PointItem point = *points_[size_t(index)];
    switch (mode_) {
        case kModeManage:
        case kModeManageShared:
            showDetails(point);
            break;
        case kModeFind:
            select ? showDetails(point) : showOnMap(point);
            break;
        case kModeNavigate:
            navigate(point);
            break;
        case kModeItinerary:
            addToItinerary(point);
            break;
        case kModeHandOver:
            select ? handOver(point) : goBack();
            break;
        default:
            BaseSearchDialog::handleCommand(code);
            break;
    }
}

void FavouritesListDialog::showDetails(const PointItem& point) {
    FavouritesDB* store = host_.store();
    // The point carries only what the search reported, so the full record is read from the store;
    // without a store or a record no screen opens.
    std::unique_ptr<FavouriteRecord> record = store != nullptr ? store->getFavourite(point.favouriteId) : nullptr;
    if (record != nullptr) {
        record->type = kFavouriteOrdinary;
        UIDialog* details = host_.createDetailDialog(mode_, std::move(record));
        stack_.show(details);
    }
    // Makes the next onActivated search again although searched_ is already set.
    returningFromDetails_ = true;
}

void FavouritesListDialog::showOnMap(const PointItem& point) {
    host_.showOnMap(MapPoint{point.x, point.y}, kShowScale);
    addRecent(point);
}

void FavouritesListDialog::navigate(const PointItem& point) {
    host_.navigateTo(MapPoint{point.x, point.y}, point.name);
    addRecent(point);
}

void FavouritesListDialog::addToItinerary(const PointItem& point) {
    addRecent(point);
    UIDialog* list = stack_.findByName("ItineraryListDialog");
    auto* receiver = dynamic_cast<PlaceReceiver*>(list);
    // The cast gives null both when the itinerary list is not on the stack and when it takes no
    // places. This dialog then stays open, with the place already among the recents.
    if (receiver == nullptr) return;
    receiver->addPlace(point.name, point.x, point.y, 0);
    stack_.popTo(list);
}

void FavouritesListDialog::handOver(const PointItem& point) {
    addRecent(point);
    // The target is not owned and may have closed meanwhile, so its pointer is looked up on the
    // stack before it is used. The list goes back whether or not the place was delivered.
    if (targetDialog_ != nullptr && stack_.isOnStack(targetDialog_)) {
        if (auto* receiver = dynamic_cast<PlaceReceiver*>(targetDialog_); receiver != nullptr) {
            receiver->addPlace(point.name, point.x, point.y, 0);
        } else {
            // A screen that asks for a position only (the choice of Home).
            targetDialog_->onLocationChosen(UIPoint{point.x, point.y});
        }
    }
    goBack();
}

// Pops to the return dialog, taking along the dialogs above it, if it is still on the stack;
// otherwise only this list closes.
void FavouritesListDialog::goBack() {
    if (returnDialog_ != nullptr && stack_.isOnStack(returnDialog_)) {
        stack_.popTo(returnDialog_);
    } else {
        stack_.close(this, false);
    }
}

void FavouritesListDialog::addRecent(const PointItem& point) {
    FavouritesHost& host = host_;
    if (!host.hasCurrentMap()) return;
    RecentDestination destination;
    destination.type = kRecentFavourite;
    destination.id = uint32_t(point.favouriteId);
    destination.x = point.x;
    destination.y = point.y;
    destination.text = point.name;
    if (FavouritesDB* store = host.store(); store != nullptr) {
        // The icon comes from the stored favourite rather than from the search's point; if the
        // favourite is gone, the recent is added without one.
        if (std::unique_ptr<FavouriteRecord> stored = store->getFavourite(point.favouriteId); stored != nullptr) {
            destination.icon = stored->iconName;
        }
    }
    host.addRecent(destination);
}

}  // namespace korvel
