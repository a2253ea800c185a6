/*
 * Shows one place as a single tall row and turns soft keys, touched lines and menu picks into
 * actions on it. The constructor takes over the record, layout() builds the row item from it, and
 * menuEntries() decides which actions the place and the host permit. Call, web and e-mail touches
 * pass through handleCommand() and join the menu picks in onPaneMenuPick(). Deleting takes two
 * steps, a question and its Yes command, joined by deletePending_.
 */
#include "screens/poi/PoiDetailDialog.h"

#include "core/text/LanguageTable.h"
#include "favourites/FavouriteRecord.h"
#include "favourites/FavouritesDB.h"
#include "mapdata/MapFile.h"
#include "screens/favourites/FavouriteEditorDialog.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/PlaceReceiver.h"
#include "screens/poi/LandmarkViewerDialog.h"
#include "screens/poi/PoiDetailRowRenderer.h"
#include "screens/poi/PoiHost.h"
#include "screens/poi/PoiLinks.h"
#include "screens/poi/PoiSearchDialog.h"
#include "screens/poi/TitledListDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/menus/IPaneMenu.h"
#include "ui/panes/OptionPane.h"

#include <algorithm>
#include <cstring>

namespace korvel {
namespace {

constexpr DialogDescriptor kDetailDescriptor{0, 79, 80, 68, 84};
// The position in this list is the entry's slot in entryButtons_ and entryCaptions_, so the list
// and both arrays must keep the same length. The order of the menu is set by menuEntries()
// instead.
constexpr PoiDetailDialog::Entry kEntries[] = {
    PoiDetailDialog::kNavigate, PoiDetailDialog::kCall,   PoiDetailDialog::kSendSms,
    PoiDetailDialog::kWebPage,  PoiDetailDialog::kEmail,  PoiDetailDialog::kLandmark,
    PoiDetailDialog::kEdit,     PoiDetailDialog::kDelete, PoiDetailDialog::kMoreDetails};

// For example, kCall gives 1. An entry missing from kEntries would give 9, one past the last
// button, so a new enumerator has to be listed there too.
size_t buttonOf(PoiDetailDialog::Entry entry) {
    return size_t(std::find(std::begin(kEntries), std::end(kEntries), entry) - std::begin(kEntries));
}

}  // namespace

PoiDetailDialog::PoiDetailDialog(const PoiContext& context, int mode, std::unique_ptr<FavouriteRecord> record,
                                 uint16_t countryId, MapFile* map, std::vector<uint32_t> photos)
    : BaseListDialog(&kDetailDescriptor),
      context_(context),
      mode_(mode),
      record_(std::move(record)),
      countryId_(countryId),
      map_(map) {
    // Without a map there is nothing to read the offsets from; extraDetails_ then stays empty and
    // the menu leaves out kMoreDetails.
    if (map_ == nullptr || photos.empty()) return;
    // The photo count is 16 bits wide.
    if (photos.size() > UINT16_MAX) photos.resize(UINT16_MAX);
    extraDetails_.emplace();
    extraDetails_->mapFile = map_;
    // Has to come before the move on the next line, which takes the vector's contents. The cast
    // loses nothing: 70000 offsets have been cut to 65535 by now.
    extraDetails_->photoCount = uint16_t(photos.size());
    extraDetails_->photoOffsets = std::move(photos);
}

PoiDetailDialog::~PoiDetailDialog() {
    // The list belongs to the base class and outlives rows_ and row_, so it must let go of them
    // before they are destroyed.
    listPane.container().setItems(nullptr, 0);
}

// Guards editing and deleting, both when the menu is put together and when an entry is picked.
// False without a record.
bool PoiDetailDialog::isUserFavourite() const {
    return record_ != nullptr && (record_->type == kFavouriteOrdinary || record_->type == kFavouriteHome);
}

void PoiDetailDialog::onShow() {
    BaseListDialog::onShow();
    const std::string title = presentString(kTitleText, 6);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
    int right = 68;
    // The caption follows the same split of modes as rightSoftKey(), so the two must change
    // together. The itinerary test comes last and overrides the others.
    if (mode_ == PoiSearchDialog::kTownNavigate || mode_ == PoiSearchDialog::kNearNavigate) right = kNavigate;
    if (PoiSearchDialog::isItineraryMode(mode_)) right = 114;
    bottomBar.setRightCaption(presentString(right, 6).c_str());
    for (size_t i = 0; i < entryButtons_.size(); ++i) {
        // An entry's value doubles as its text number. The strings stay in entryCaptions_, so the
        // pointers given to the buttons remain valid after this call.
        entryCaptions_[i] = presentString(kEntries[i], 6);
        entryButtons_[i].setCaption(entryCaptions_[i].c_str());
    }
}

void PoiDetailDialog::showMenu() {
    // Kept because the menu reports only an index. For a place without a telephone index 1 may
    // mean kSendSms, with one kCall, so onMenuItem() must look it up in the list that was shown.
    shownEntries_ = menuEntries();
    std::vector<SoftKeyBar*> buttons;
    for (Entry entry : shownEntries_) buttons.push_back(&entryButtons_[buttonOf(entry)]);
    context_.stack.show(new IPaneMenu(std::move(buttons)));
}

void PoiDetailDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // The list still points at the old item, which the next assignment destroys, so it is emptied
    // first. Each layout builds a new item and thereby reads the picture again.
    listPane.container().setItems(nullptr, 0);
    row_ = std::make_unique<PoiDetailRowItem>(record_.get(), map_, context_.favourites);
    rows_.assign(1, row_.get());
    listPane.container().setItems(&rows_, 0);
    BaseListDialog::layout(rect, canvas);
}

std::vector<NamedField> PoiDetailDialog::namedFields() const {
    std::vector<NamedField> fields{{"Title", headerBar.title()}};
    if (record_ == nullptr) return fields;
    // A temporary item supplies the category, notice and picture, so the fields do not depend on
    // layout() having run.
    PoiDetailRowItem item(record_.get(), map_, context_.favourites);
    fields.push_back({"Category", item.buildText()});
    fields.push_back({"Name", record_->name});
    fields.push_back({"Address", record_->address});
    fields.push_back({"Phone", record_->phone});
    fields.push_back({"Web", record_->webpage});
    fields.push_back({"Email", record_->email});
    if (!item.notice.empty()) fields.push_back({"Notice", item.notice});
    if (item.thumbnailLoaded) {
        fields.push_back(
            {"Picture", std::to_string(item.thumbnail.width) + "x" + std::to_string(item.thumbnail.height)});
    }
    return fields;
}

// The order of the pushes is the order on screen. Navigation is offered even without a record,
// though onPaneMenuPick() then does nothing. E-mail needs the host to open web pages as well as to
// write mail.
std::vector<PoiDetailDialog::Entry> PoiDetailDialog::menuEntries() const {
    std::vector<Entry> entries{kNavigate};
    if (record_ == nullptr) return entries;
    PoiHost& host = context_.host;
    if (!record_->phone.empty() && host.canCall()) entries.push_back(kCall);
    if (host.canSendSms()) entries.push_back(kSendSms);
    if (host.canOpenWebPages()) {
        if (host.canWriteEmail() && isPlainMailAddress(record_->email)) entries.push_back(kEmail);
        if (isOpenableWebPage(record_->webpage)) entries.push_back(kWebPage);
    }
    if (landmark_) entries.push_back(kLandmark);
    if (isUserFavourite()) {
        entries.push_back(kEdit);
        entries.push_back(kDelete);
    }
    if (extraDetails_) entries.push_back(kMoreDetails);
    return entries;
}

// More than a getter: a successful call also records the place as a recent destination. Without a
// record, a current map or one of the accepted place types it returns kUnsetCoordinate twice and
// records nothing.
UIPoint PoiDetailDialog::getFocusedPosition() const {
    const bool placeType = record_ != nullptr && (isUserFavourite() || record_->type == kFavouriteFeedItem ||
                                                  record_->type == kFavouriteMapPoi);
    if (!placeType || !context_.favourites.hasCurrentMap()) return {kUnsetCoordinate, kUnsetCoordinate};
    addRecent();
    return {record_->x, record_->y};
}

// Needs a record; the callers check for it. A type other than map POI or feed item is stored as a
// favourite.
void PoiDetailDialog::addRecent() const {
    RecentDestination destination;
    destination.type = record_->type == kFavouriteMapPoi     ? kRecentPoi
                       : record_->type == kFavouriteFeedItem ? kRecentDynamicPoint
                                                             : kRecentFavourite;
    destination.id = uint32_t(record_->favouriteId);
    destination.x = record_->x;
    destination.y = record_->y;
    destination.text = record_->name;
    destination.icon = record_->iconName;
    // A map POI's category is a map category with no group in the favourites store, so it gets no
    // group id.
    if (record_->type != kFavouriteMapPoi) {
        if (FavouritesDB* store = context_.favourites.store(); store != nullptr) {
            destination.groupId = uint32_t(store->categoryGroupId(record_->categoryId));
        }
    }
    // The country 65535 stands for none. Favourites are stored without country and map name,
    // whatever country the dialog was given.
    if (countryId_ != 65535 && destination.type != kRecentFavourite) {
        destination.countryCode = countryId_;
        if (map_ != nullptr) destination.mapName = map_->path();
    }
    context_.favourites.addRecent(destination);
}

void PoiDetailDialog::handleCommand(int code) {
    switch (code) {
        case ENKey_Ok:
            if (record_ == nullptr) break;
            showMenu();
            return;
        case ENKey_Soft2:
            rightSoftKey();
            return;
        case ENKey_Soft1:
            if (!editing_) break;
            closeSelf();
            return;
        case ENKey_Yes:
            // A Yes that answers no delete question goes on to the base class. The flag is cleared
            // before deleting, so one answer deletes once at most.
            if (!deletePending_) break;
            deletePending_ = false;
            deleteFavourite();
            return;
        case ENKey_No:
            deletePending_ = false;
            return;
        case PoiDetailRowRenderer::kNavigateCommand:
            navigate();
            return;
        case kMoreDetailsCommand:
            showMoreDetails();
            return;
        case PoiDetailRowRenderer::kCallCommand:
        case PoiDetailRowRenderer::kWebCommand:
        case PoiDetailRowRenderer::kEmailCommand: {
            const Entry entry = code == PoiDetailRowRenderer::kCallCommand  ? kCall
                                : code == PoiDetailRowRenderer::kWebCommand ? kWebPage
                                                                            : kEmail;
            // A touched line may do only what the menu would offer at this moment; a telephone
            // number on a host that cannot call, for instance, is ignored.
            const std::vector<Entry> offered = menuEntries();
            if (std::find(offered.begin(), offered.end(), entry) != offered.end()) onPaneMenuPick(entry);
            return;
        }
        default:
            break;
    }
    BaseListDialog::handleCommand(code);
}

void PoiDetailDialog::onMenuItem(int index, uint32_t /*heldMilliseconds*/) {
    if (index >= 0 && size_t(index) < shownEntries_.size()) onPaneMenuPick(shownEntries_[size_t(index)]);
}

void PoiDetailDialog::navigate() {
    if (record_ == nullptr) return;
    // Also adds the place to the recent destinations, so a second addRecent() here would record it
    // twice.
    const UIPoint position = getFocusedPosition();
    if (position.x == kUnsetCoordinate) return;
    context_.favourites.navigateTo(MapPoint{position.x, position.y}, record_->name);
}

void PoiDetailDialog::rightSoftKey() {
    if (record_ == nullptr) return;
    if (PoiSearchDialog::isItineraryMode(mode_)) {
        UIDialog* list = context_.stack.findByName("ItineraryListDialog");
        // The list is found by its class name, but is used only through PlaceReceiver. If it is
        // not on the stack or does not implement that interface, the key does nothing.
        auto* receiver = dynamic_cast<PlaceReceiver*>(list);
        if (receiver == nullptr) return;
        const UIPoint position = getFocusedPosition();
        receiver->addPlace(record_->name, position.x, position.y, 0);
        context_.stack.popTo(list);
        return;
    }
    if (mode_ == PoiSearchDialog::kTownNavigate || mode_ == PoiSearchDialog::kNearNavigate) {
        // Unlike navigate(), this passes an empty name and does not record a recent destination.
        context_.favourites.navigateTo(MapPoint{record_->x, record_->y}, {});
        return;
    }
    addRecent();
    context_.favourites.showOnMap(MapPoint{record_->x, record_->y}, kShowScale);
}

// Checks the host's abilities and the record again instead of relying on the menu, since the
// command path also ends here.
void PoiDetailDialog::onPaneMenuPick(Entry entry) {
    if (record_ == nullptr) return;
    PoiHost& host = context_.host;
    switch (entry) {
        case kNavigate:
            navigate();
            return;
        case kCall: {
            // Copied before closing, as in the cases below, so that the host call no longer reads
            // the record.
            const std::string phone = record_->phone;
            closeSelf();
            if (host.canCall()) host.call(phone);
            return;
        }
        case kSendSms: {
            const std::string name = record_->name;
            const MapPoint position{record_->x, record_->y};
            closeSelf();
            if (host.canSendSms()) host.sendLocation(name, position);
            return;
        }
        case kWebPage: {
            const std::string url = record_->webpage;
            closeSelf();
            if (host.canOpenWebPages() && isOpenableWebPage(url)) host.openWebPage(url);
            return;
        }
        case kEmail: {
            const std::string address = record_->email;
            closeSelf();
            if (host.canOpenWebPages() && isPlainMailAddress(address)) host.writeEmail(address);
            return;
        }
        case kEdit:
            if (!isUserFavourite()) return;
            editing_ = true;
            context_.stack.show(new FavouriteEditorDialog({context_.favourites, context_.stack}, record_.get(), false));
            return;
        case kDelete:
            if (isUserFavourite()) askDelete();
            return;
        case kLandmark:
            showLandmark();
            return;
        case kMoreDetails:
            handleCommand(kMoreDetailsCommand);
            return;
    }
}

void PoiDetailDialog::showMoreDetails() {
    if (!extraDetails_) return;
    context_.stack.show(new TitledListDialog(context_.stack, record_ != nullptr ? record_->name.c_str() : nullptr,
                                             mode_, &*extraDetails_, TitledListDialog::kGridView, 0, nullptr));
}

// Reads the position from record_, which onPaneMenuPick() has already checked.
void PoiDetailDialog::showLandmark() {
    if (!landmark_) return;
    // Opened from the viewer: back to it rather than a second one.
    const UIDialog* below = context_.stack.previousOf(this);
    if (below != nullptr && std::strcmp(below->getClassName(), "LandmarkViewerDialog") == 0) {
        context_.stack.close(this, false);
        return;
    }
    context_.stack.show(new LandmarkViewerDialog(context_, *landmark_, {record_->x, record_->y}, mode_));
}

void PoiDetailDialog::askDelete() {
    deletePending_ = true;
    constexpr int kYesNo = 2;
    // The answer comes back as the Yes or No command.
    auto answer = [](UIDialog* top, int result) {
        if (auto* details = dynamic_cast<PoiDetailDialog*>(top); details != nullptr && result != 0) {
            details->handleCommand(result);
        }
    };
    context_.stack.show(new OptionPane(context_.stack, kYesNo, kDeleteQuestionText, answer));
}

// record_ is set here, because deletePending_ is raised only by askDelete(), which is reached for
// a user's favourite alone. If the store is missing or refuses, the screen stays open and nothing
// else changes.
void PoiDetailDialog::deleteFavourite() {
    FavouritesDB* store = context_.favourites.store();
    if (store == nullptr || !store->deleteFavourite(record_->favouriteId)) return;
    if (record_->type == kFavouriteHome) context_.favourites.forgetHome();
    closeSelf();
    context_.favourites.redrawMap();
}

// Closing uncovers the dialog below, which is prepared again so that it can show what has changed.
// An empty stack is allowed.
void PoiDetailDialog::closeSelf() {
    context_.stack.close(this, false);
    if (UIDialog* top = context_.stack.top(); top != nullptr) context_.stack.prepareTop(top);
}

}  // namespace korvel
