/*
 * Turns a street into a destination: one of its house numbers, the street as a whole, or a
 * crossing. collect() builds two fixed rows without the search worker, and handleCommand() splits
 * the input: Enter goes to the rows through pick(), Soft2 and Ok go to the number field through
 * confirmNumber(). onFirstActivate() finds out whether the street has numbers; if not, toCrossing_
 * turns the next confirmation into a move to the crossing screen. A result found here is recorded
 * as a recent destination before finish() hands it over.
 */
#include "screens/search/StreetNumberSearchDialog.h"

#include "core/text/HouseNumberText.h"
#include "mapdata/MapFile.h"
#include "screens/menus/MenuSupport.h"
#include "screens/search/CrossingSearchDialog.h"
#include "screens/search/SearchHost.h"
#include "search/MapSearchEngine.h"
#include "search/RecentsDB.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/lists/ListItem.h"
#include "ui/panes/OptionPane.h"

#include <optional>

namespace korvel {
namespace {

constexpr int kStreetRowText = 24;
constexpr int kCrossingRowText = 157;
constexpr int kNumberHint = 159;
constexpr int kOkOnly = 1;
// The house-number field's keyboard input mode.
constexpr int kNumberInputMode = 8;

// One unset coordinate is enough to make the point unusable.
bool valid(MapPoint position) {
    return position.x != MapSearchEngine::kUnsetPoint && position.y != MapSearchEngine::kUnsetPoint;
}

}  // namespace

// The entry has no midpoint copied into it; pick() takes the position from street_ instead.
AddressSearchDialog::Entry streetRowEntry(const StreetNumberSearchDialog::Street& street) {
    AddressSearchDialog::Entry entry;
    entry.type = kResultStreet;
    entry.map = street.map;
    entry.country = street.country;
    entry.name = street.name;
    entry.id = street.streetId;
    return entry;
}

void fillStreetOrNamedRow(RowItem& row, const AddressSearchDialog::Entry& entry) {
    if (entry.type == kResultStreet) {
        row.setText(searchText(kStreetRowText).c_str());
        row.setExtraText(entry.name.c_str());
    } else {
        row.setText(entry.name.c_str());
    }
}

StreetNumberSearchDialog::StreetNumberSearchDialog(const SearchContext& context, uint32_t mode, const Street& street,
                                                   int32_t recentType, UIDialog* callbackTarget, UIDialog* returnDialog)
    : AddressSearchDialog(context, mode, callbackTarget, returnDialog), street_(street), recentType_(recentType) {
    searchKind = 3;
    setInputMode(kNumberInputMode);
    context.host.attachCountry(street.country);
    RecentsDB* recents = context.host.recents();
    // The number is looked up by map path and release as well as street id, because the id alone
    // does not tell which map it belongs to. Without a recents store or a map lastNumber_ stays 0,
    // which collect() reads as nothing to offer.
    if (recents != nullptr && street.map != nullptr) {
        lastNumber_ =
            recents->houseNumbers(street.country, street.map->path(), street.map->releaseText(), street.streetId);
    }
}

void StreetNumberSearchDialog::onShow() {
    BaseSearchDialog::onShow();
    bottomBar.setRightCaption(searchText(83).c_str());
    editBox.field.hint = "< " + searchText(kNumberHint) + " >";
}

void StreetNumberSearchDialog::onFirstActivate() {
    // A missing map counts as a street without numbers, which keeps handleCommand() from reaching
    // confirmNumber(), where the map is needed.
    hasNumbers_ = street_.map != nullptr && street_.map->elementHasHouseNumbers(street_.streetId);
    if (!hasNumbers_) {
        // OK comes back as command 16 and opens the crossings.
        toCrossing_ = true;
        askWithCommand(context().stack, kOkOnly, kNoNumbersText);
    }
}

void StreetNumberSearchDialog::startSearch(const std::string& /*text*/) {
    // A fixed list: the typed number only moves the field.
    refill();
}

// The number is offered highlighted: OK takes it, the first key typed
// replaces it.
void StreetNumberSearchDialog::setNumberText(uint32_t number) {
    // Ten characters hold the largest 32-bit number, 4294967295, so no digit is cut off. Emptying
    // the typed text below makes numberText() fall back to this preset.
    editBox.field.presetText = std::to_string(number).substr(0, 10);
    editBox.field.setText("");
}

// Typed text wins over the offered number: with 12 offered and "7" typed the result is "7".
std::string StreetNumberSearchDialog::numberText() const {
    return query().empty() ? editBox.field.presetText.value_or(std::string()) : query();
}

void StreetNumberSearchDialog::collect(const std::vector<const SearchRecord*>& /*records*/, bool queryEmpty) {
    entries_.push_back(streetRowEntry(street_));
    Entry crossing;
    crossing.type = kResultCrossing;
    crossing.country = street_.country;
    crossing.name = searchText(kCrossingRowText);
    entries_.push_back(crossing);
    if (queryEmpty && lastNumber_ != 0) {
        // The number last chosen on this street, ready to confirm.
        setNumberText(uint32_t(lastNumber_));
        // Offered once. Otherwise a later refill with an empty field would put the old number over
        // a nearest number that confirmNumber() has offered since.
        lastNumber_ = 0;
    }
}

void StreetNumberSearchDialog::fillRow(RowItem& row, const Entry& entry) const {
    fillStreetOrNamedRow(row, entry);
}

// Number 0 stands for the whole street and adds nothing. For number 12 on "Mill Lane" in
// "Ashford", navigation gets "Ashford, Mill Lane, 12" and the other modes "Mill Lane, 12". The
// town is also left out when its id is 0 or its name reads as empty.
std::string StreetNumberSearchDialog::destinationName(uint32_t number) const {
    std::string name = street_.name;
    if (number != 0) name += ", " + std::to_string(number);
    if (searchMode_ != kNavigateMode || street_.map == nullptr || street_.townId == 0) return name;
    std::string town;
    uint32_t main = 0;
    street_.map->readNameRecord(street_.townId, town, main);
    return town.empty() ? name : town + ", " + name;
}

// Stores the street's name and the number apart, not the joined text of destinationName(). A
// number of 0 records the street as a whole.
void StreetNumberSearchDialog::recordRecent(MapPoint position, uint32_t number) {
    if (street_.map == nullptr) return;
    RecentDestination destination;
    destination.type = recentType_;
    destination.id = street_.streetId;
    destination.countryCode = street_.country;
    destination.areaId = street_.townArea;
    destination.settlementId = street_.townId;
    destination.x = position.x;
    destination.y = position.y;
    destination.text = street_.name;
    destination.houseNumber = int32_t(number);
    setRecentMap(search(), destination, *street_.map);
    addRecent(destination);
}

// The crossing screen takes over this screen's mode, callback target and return dialog, so it can
// end the search in its place. With the flag cleared, pick() goes by the row again.
void StreetNumberSearchDialog::openCrossings() {
    toCrossing_ = false;
    push(new CrossingSearchDialog(context(), searchMode_, street_, callbackTarget_, returnDialog_));
}

void StreetNumberSearchDialog::pick(const Entry& entry) {
    // While toCrossing_ is set even the street row leads to the crossings.
    if (toCrossing_ || entry.type == kResultCrossing) {
        openCrossings();
        return;
    }
    if (!valid(street_.position)) return;
    recordRecent(street_.position, 0);
    finish(street_.position, destinationName(0), kItemScale);
}

// The focused row makes no difference: the street's midpoint is returned for both. It is recorded
// here too, since this way does not pass through pick(); an unset position is returned without
// being recorded.
MapPoint StreetNumberSearchDialog::focusedPlace(std::string& name) {
    name = destinationName(0);
    if (valid(street_.position)) recordRecent(street_.position, 0);
    return street_.position;
}

// A number is accepted when the street has exactly that one and nothing but digits was typed. If
// 13 is typed and 15 is the nearest, 15 is put in the field and a second OK accepts it. "12a"
// reads as 12 but not as whole, so 12 is offered first even where it exists.
void StreetNumberSearchDialog::confirmNumber() {
    // A lettered number ("12a") goes to its whole number, offered as the
    // nearest number the street has: the map's numbers carry no letters.
    const std::optional<HouseNumberText> typed = readHouseNumber(numberText());
    if (!typed || typed->value == 0) {
        // Not a number: the field starts again from its hint.
        editBox.field.presetText.reset();
        editBox.field.setText("");
        invalidate();
        return;
    }
    uint32_t found = 0, record = 0;
    const uint32_t number = typed->value;
    const MapPoint position = street_.map->findHouseNumber(street_.streetId, number, found, record);
    // With no position for any number the typed text stays as it is and nothing is recorded.
    if (!valid(position)) return;
    if (found != number || !typed->whole) {
        // The nearest number is offered in the field; the message only
        // says so, its OK leaves the choice to the user.
        setNumberText(found);
        showDialog(context().stack,
                   new OptionPane(context().stack, kOkOnly, kNearestNumberText, nullptr, {int(found)}));
        return;
    }
    recordRecent(position, number);
    finish(position, destinationName(number), kItemScale);
}

void StreetNumberSearchDialog::handleCommand(int code) {
    if (code == ENKey_Enter && selectedEntry() == nullptr) {
        // Nothing highlighted acts as the street row.
        pick(entries_.empty() ? Entry{} : Entry(entries_.front()));
        return;
    }
    // Enter on a highlighted row also leaves here, for the base class to handle.
    if (code != ENKey_Soft2 && code != ENKey_Ok) {
        AddressSearchDialog::handleCommand(code);
        return;
    }
    // Tested before hasNumbers_: a street without numbers has toCrossing_ set as well, and the
    // other order would swallow the OK that leads to the crossings.
    if (toCrossing_) {
        // The street has no numbers: this screen gives way to the crossings.
        context().stack.close(this, false);
        openCrossings();
        return;
    }
    if (!hasNumbers_) return;
    // With nothing typed or offered, OK acts as Enter and takes the highlighted row, or the street
    // row if there is none.
    if (numberText().empty()) {
        handleCommand(ENKey_Enter);
        return;
    }
    confirmNumber();
}

}  // namespace korvel
