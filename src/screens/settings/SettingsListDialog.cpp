/*
 * Builds the rows of the settings list, runs edits on them and writes the confirmed ones back. The
 * constructor picks the rows that the device, profile and map data allow. onShow then gives them
 * texts and value lists, and layout flattens them into one item list and selects the stored
 * values. An edit moves nothing but a toggler's currentIndex, and comparing it with committedIndex
 * tells what has changed. saveSettings walks the changed rows in a fixed order, writing the key
 * before applying its effect. Questions and the file chooser answer later, so pendingQuestion_ and
 * importPending_ remember what was asked.
 */
#include "screens/settings/SettingsListDialog.h"

#include "alerts/SpeedAlarmTable.h"
#include "core/Publications.h"
#include "screens/ScreenId.h"
#include "screens/maps/MapTemplateListDialog.h"
#include "screens/menus/MenuSupport.h"
#include "screens/settings/DeviceSettingsHost.h"
#include "storage/SettingsStore.h"
#include "ui/DialogHelpers.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/theme/UIScheme.h"

#include <filesystem>

namespace korvel {
namespace {

constexpr DialogDescriptor kDescriptor{0, 79, 80, 83, 83};
constexpr int kTitleText = 55;
constexpr int kLeaveText = 144;
constexpr int kResetText = 246;
constexpr int kPowerOffText = 589;
constexpr int kAlertStoreText = 232;
constexpr int kYesNo = 2;
// The favourite categories open to be managed.
constexpr int kManageCategories = 1;
// Commands of a toggler row: its value stepped back or forward.
constexpr int kSteppedBack = 4;
constexpr int kSteppedForward = 5;
// These two port numbers name no particular port, so applyDependencies locks the speed row while
// either is chosen.
constexpr int kNoGpsPort = -1;
constexpr int kSharedGpsPort = -2;

// The order in which confirmed rows take effect; the GPS port and speed
// (0) are applied together, then the receiver's switch.
constexpr int kEffectOrder[] = {
    kRowSpeakerVolume,     kRowLightMode,  kRowKeyboard,      kRowDistanceUnits,    kRowLaneAssistant,
    kRowRoutingMode,       kRowAvoidTolls, kRowAdventureMode, kRowBlockUnsafeRoads, kRowTraffic,
    kRowTrafficUpdateTime, kRowSpeedAlarm, kRowSpeedAlert,    kRowRadarAlert,       0,
    kRowCoordFormat,       kRowTimeFormat, kRowScreensaver};

// Asked once per row while the dialog is built. A row refused here is never created, so row()
// returns null for it and its stored value stays untouched.
bool visible(const SettingsContext& context, const SettingRow& spec) {
    switch (spec.visibility) {
        case SettingVisibility::Always:
            return true;
        case SettingVisibility::SoundWithoutHardwareVolume:
            return context.device.hasSoundOutput() && !context.host.profileOption("HWVolumeControl");
        case SettingVisibility::Backlight:
            // A single light mode leaves nothing to choose, so the row needs at least two.
            return context.device.canSetBacklight() && lightModes(context.host.deviceClass()).size() > 1;
        case SettingVisibility::SoftKeyboard:
            return !context.host.profileOption("DisableSoftKeyboard");
        case SettingVisibility::UnsafeRoadsCountry:
            return context.host.hasMapOfCountry(104);
        case SettingVisibility::RadarToggler:
            return !context.host.appearanceOption("HideRadarAlertToggler");
        case SettingVisibility::Screensaver:
            return context.device.hasScreensaver();
        case SettingVisibility::PowerOff:
            return context.host.profileOption("EnableRestorePCSync");
        case SettingVisibility::Never:
            return false;
    }
    return false;
}

// A caption number of 0 marks a value with a literal text instead of a translated one.
std::string captionOf(const SettingValue& value) {
    return value.caption != 0 ? menuText(value.caption) : std::string(value.literal);
}

// A missing key and an absent settings store both come back as "". A caller that must tell a
// missing key from an empty value has to ask the store itself, as selectStored does for the lane
// assistant.
std::string storedText(const char* key) {
    const std::optional<std::string> value =
        published().settings != nullptr ? published().settings->find(key) : std::nullopt;
    return value.value_or(std::string());
}

// The whole text has to be a number: "60" gives 60, while "60x" gives the fallback because stoi
// stops after two characters. Empty, non-numeric and overflowing texts make stoi throw, which also
// ends in the fallback.
int toNumber(const std::string& text, int fallback) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace

std::optional<std::string> alertImportPath(const std::string& speedcamsFolder, const std::string& chosen) {
    namespace fs = std::filesystem;
    // One slash is dropped at most: "/cams.csv" becomes "cams.csv", but "//cams.csv" keeps a slash
    // and is refused below.
    std::string name = !chosen.empty() && chosen[0] == '/' ? chosen.substr(1) : chosen;
    // Tested after the slash is dropped, so a bare "/" counts as empty. The ".." test looks
    // anywhere in the name, so "a..b.csv" is refused too.
    if (name.empty() || speedcamsFolder.empty() || name.find("..") != std::string::npos ||
        name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    // The comparison is case-sensitive, so "cams.CSV" is refused. A file named just ".csv" has no
    // extension by the filesystem rules and is refused as well.
    const std::string extension = fs::path(name).extension().string();
    if (extension != ".kml" && extension != ".csv") return std::nullopt;
    std::error_code error;
    // Resolves symbolic links, and accepts a path whose last parts don't exist. The error_code
    // form reports failure without throwing.
    const fs::path folder = fs::weakly_canonical(fs::path(speedcamsFolder), error);
    if (error) return std::nullopt;
    const fs::path file = fs::weakly_canonical(folder / name, error);
    // Both paths are resolved by now, so a link inside the folder that points elsewhere shows a
    // different parent and is refused.
    if (error || file.parent_path() != folder) return std::nullopt;
    return file.string();
}

// Only the rows are made here. Texts and value lists wait for onShow and stored values for the
// first layout, so shownValue has nothing to return before then.
SettingsListDialog::SettingsListDialog(const SettingsContext& context, int groupNumber)
    : BaseListDialog(&kDescriptor), context_(context) {
    buildRows();
    initialGroup_ = groupNumber;
}

SettingsListDialog::~SettingsListDialog() {
    // The list pane belongs to the base class and outlives this class's members. It has to let go
    // of shownItems_ and the rows before they are destroyed.
    listPane.container().setItems(nullptr, 0);
    context_.host.refreshMapScreen();
}

void SettingsListDialog::buildRows() {
    MenuHost& host = context_.host;
    const UIScheme& scheme = UIScheme::current();
    // Groups are present by default; traffic and safety are the two that can be hidden as a whole.
    // A hidden group gets neither header nor rows.
    groupPresent_.fill(true);
    groupPresent_[kTrafficGroup - 1] = host.trafficOffered();
    groupPresent_[kSafetyGroup - 1] = !host.appearanceOption("HideSafetyOptions");
    for (RowItem& header : headers_) {
        header.textColour = scheme.SettingsListRowHeaderTextColor;
        header.backgroundColour = scheme.SettingsListRowHeaderBackgroundColor;
    }
    // The set of rows is final after this loop. Later the togglers are handed addresses of vectors
    // inside these entries, so adding or removing rows after onShow would leave those addresses
    // dangling.
    rows_.reserve(settingRows().size());
    for (const SettingRow& spec : settingRows()) {
        if (!groupPresent_[size_t(spec.group - 1)] || !visible(context_, spec)) continue;
        SettingsListRow entry;
        entry.spec = &spec;
        // A row holds either a toggler or an action, never both. The other methods tell the two
        // kinds apart by testing which pointer is set.
        if (spec.kind == SettingKind::Toggler) {
            entry.toggler = std::make_unique<TogglerRowItem>();
        } else {
            entry.action = std::make_unique<RowItem>();
            entry.action->textColour = scheme.GenericRowTextColor;
            entry.action->backgroundColour = scheme.GenericRowBackgroundColor;
        }
        rows_.push_back(std::move(entry));
    }
}

// Null means that the row was left out for this device or profile, so callers have to test the
// result before using it.
SettingsListRow* SettingsListDialog::row(int number) {
    for (SettingsListRow& entry : rows_) {
        if (entry.spec->row == number) return &entry;
    }
    return nullptr;
}

std::string SettingsListDialog::shownValue(int number) const {
    // row() is not const, hence the cast; nothing is modified through it.
    SettingsListRow* entry = const_cast<SettingsListDialog*>(this)->row(number);
    if (entry == nullptr || !entry->toggler) return {};
    const int index = entry->toggler->currentIndex;
    // The name is the stored form, such as "true", not the caption on the screen. An index outside
    // the options gives "".
    return index >= 0 && size_t(index) < entry->options.size() ? entry->options[size_t(index)].name : std::string();
}

// False for missing rows and action rows, which lets saveSettings ask about any number without
// testing for the row first.
bool SettingsListDialog::changed(int number) const {
    SettingsListRow* entry = const_cast<SettingsListDialog*>(this)->row(number);
    return entry != nullptr && entry->toggler && entry->toggler->currentIndex != entry->toggler->committedIndex;
}

// Refills the values of the toggler rows without touching the selected index. The speed alarm is
// left out because its values depend on the distance unit, which is known only once this has run.
void SettingsListDialog::buildValueLists() {
    MenuHost& host = context_.host;
    for (SettingsListRow& entry : rows_) {
        if (!entry.toggler) continue;
        entry.options.clear();
        switch (entry.spec->source) {
            case SettingValues::Fixed:
                for (const SettingValue& value : entry.spec->values)
                    entry.options.push_back({captionOf(value), value.stored});
                break;
            case SettingValues::LightModes:
                for (const SettingValue& value : lightModes(host.deviceClass())) {
                    entry.options.push_back({captionOf(value), value.stored});
                }
                break;
            case SettingValues::GpsPorts:
                for (const GpsPortChoice& port : context_.device.gpsPorts()) {
                    entry.options.push_back({gpsPortName(port.port, port.devicePath), std::to_string(port.port)});
                }
                break;
            case SettingValues::BaudRates:
                for (uint32_t rate : context_.device.gpsBaudRates()) {
                    entry.options.push_back({std::to_string(rate), std::to_string(rate)});
                }
                break;
            case SettingValues::SpeedAlarm:
                break;
        }
        if (entry.spec->source != SettingValues::SpeedAlarm) {
            // Pointers are taken only after the options are complete, because a growing vector may
            // move its elements.
            entry.optionPointers.clear();
            for (TogglerOption& option : entry.options) entry.optionPointers.push_back(&option);
            entry.toggler->setOptions(&entry.optionPointers);
        }
    }
}

// Any unit other than "mph" uses the km/h table, including an empty one.
void SettingsListDialog::buildSpeedAlarmList(const std::string& unit) {
    SettingsListRow* entry = row(kRowSpeedAlarm);
    if (entry == nullptr) return;
    const bool mph = unit == "mph";
    entry->options.clear();
    // Takes place 0, so the first speed stores "1", the list's size just before it is added. Zero
    // slots in the table are skipped without using up a number.
    entry->options.push_back({menuText(181), "0"});
    for (int i = 0; i < kSpeedAlarmRows; ++i) {
        const int speed = mph ? kSpeedAlarmMph[i] : kSpeedAlarmKmh[i];
        if (speed == 0) continue;
        // The stored value is the entry's place in the list.
        entry->options.push_back(
            {std::to_string(speed) + (mph ? "mph" : "kph"), std::to_string(entry->options.size())});
    }
    entry->optionPointers.clear();
    for (TogglerOption& option : entry->options) entry->optionPointers.push_back(&option);
    entry->toggler->setOptions(&entry->optionPointers);
}

void SettingsListDialog::onShow() {
    BaseListDialog::onShow();
    headerBar.setTitle(menuText(kTitleText).c_str());
    for (const SettingGroup& group : settingGroups()) {
        RowItem& header = headers_[size_t(group.group - 1)];
        header.setIcon(group.icon, nullptr, nullptr);
        header.setText(menuText(group.caption).c_str());
    }
    for (SettingsListRow& entry : rows_) {
        if (entry.toggler) entry.toggler->title = menuText(entry.spec->caption);
        if (entry.action) entry.action->setText(menuText(entry.spec->caption).c_str());
    }
    // Must come before the unit is read, since shownValue looks the unit up in the list built
    // here.
    buildValueLists();
    // Once the unit row has made its first selection, its current value wins over the store.
    // Showing the dialog again therefore keeps the alarm list in a unit that was changed but not
    // yet saved.
    const std::string unit =
        row(kRowDistanceUnits) != nullptr && row(kRowDistanceUnits)->toggler->firstSelectionPending == 0
            ? shownValue(kRowDistanceUnits)
            : storedText("DistanceUnits");
    buildSpeedAlarmList(unit);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

// Turns the stored text into a selected entry. The special cases are rows whose value isn't simply
// the text under their key.
void SettingsListDialog::selectStored(SettingsListRow& entry) {
    TogglerRowItem& toggler = *entry.toggler;
    const SettingRow& spec = *entry.spec;
    std::string value;
    switch (spec.row) {
        case kRowGpsSwitch:
            // The switch shows the receiver's actual state, not a stored setting.
            value = context_.device.gpsEnabled() ? "true" : "false";
            break;
        case kRowAvoidTolls:
            // The row shows the opposite of its key: a stored "true" shows "false", and a missing
            // key shows "true". saveSettings turns it back when writing.
            value = storedText(spec.key) == "true" ? "false" : "true";
            break;
        case kRowSpeedAlarm: {
            // The stored text is a place in the list, not a speed. A place beyond the end or an
            // unreadable text selects entry 0.
            const int index = toNumber(storedText(spec.key), 0);
            toggler.selectIndex(index >= 0 && index < toggler.optionCount() ? index : 0);
            return;
        }
        case kRowLaneAssistant:
            // Only a missing key means "detailed"; a key stored with an empty text is looked up as
            // it stands.
            value = published().settings != nullptr && published().settings->find(spec.key).has_value()
                        ? storedText(spec.key)
                        : "detailed";
            break;
        default:
            value = storedText(spec.key);
    }
    toggler.selectByName(value);
    // A stored value that matches no entry leaves the first entry selected.
    if (toggler.firstSelectionPending != 0) toggler.selectIndex(0);
}

// Works from the values shown, not those stored, so an unsaved edit locks or frees its dependent
// rows at once.
void SettingsListDialog::applyDependencies() {
    const bool adventure = shownValue(kRowAdventureMode) == "true";
    for (int number : {kRowRoutingMode, kRowAvoidTolls}) {
        if (SettingsListRow* entry = row(number)) entry->toggler->enabled = adventure ? 0 : 1;
    }
    if (SettingsListRow* entry = row(kRowTrafficUpdateTime)) {
        entry->toggler->enabled = shownValue(kRowTraffic) == "true" ? 1 : 0;
    }
    SettingsListRow* port = row(kRowGpsPort);
    if (port != nullptr) port->toggler->enabled = port->options.empty() ? 0 : 1;
    if (SettingsListRow* baud = row(kRowBaudRate)) {
        // A missing port row counts as no port. Port "3" leaves the speed open to choice if there
        // are speeds to offer; "-1" and "-2" disable it.
        const int value = port != nullptr ? toNumber(shownValue(kRowGpsPort), kNoGpsPort) : kNoGpsPort;
        const bool automatic = value == kNoGpsPort || value == kSharedGpsPort;
        const bool usable = !baud->options.empty() && !automatic && port != nullptr && port->toggler->enabled != 0;
        baud->toggler->enabled = usable ? 1 : 0;
        baud->interactive = usable;
    }
}

void SettingsListDialog::fillItems() {
    shownItems_.clear();
    // Walks rows_ once, alongside the groups. This relies on settingRows() listing its rows in the
    // same group order as settingGroups(); a row out of order would stop the walk and drop the
    // rows after it.
    size_t next = 0;
    for (const SettingGroup& group : settingGroups()) {
        // Recorded for absent groups too, which then share the start of the next present one. If
        // the first group has a header and three rows and the second is absent, both the second
        // and the third start at 4.
        groupStart_[size_t(group.group - 1)] = int(shownItems_.size());
        if (!groupPresent_[size_t(group.group - 1)]) continue;
        shownItems_.push_back(&headers_[size_t(group.group - 1)]);
        for (; next < rows_.size() && rows_[next].spec->group == group.group; ++next) {
            SettingsListRow& entry = rows_[next];
            // Only the first fill reads the store: a relayout keeps the edits.
            if (entry.toggler && entry.toggler->firstSelectionPending != 0) selectStored(entry);
            if (entry.toggler) shownItems_.push_back(entry.toggler.get());
            if (entry.action) shownItems_.push_back(entry.action.get());
        }
    }
    // Has to follow the selection above, because it reads the values the rows show.
    applyDependencies();
    listPane.container().setItems(&shownItems_, 0);
}

// Gives 0 for a header or when nothing is selected. No row has that number, so activating or
// stepping it merely refreshes the list.
int SettingsListDialog::selectedRowNumber() const {
    const ListItem* item = selectedItem();
    for (const SettingsListRow& entry : rows_) {
        if (item != nullptr && (item == entry.toggler.get() || item == entry.action.get())) return entry.spec->row;
    }
    return 0;
}

void SettingsListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    fillItems();
    BaseListDialog::layout(rect, canvas);
    // The group numbers of the settings menu count traffic only when offered.
    const int group = settingsGroupOfNumber(initialGroup_, groupPresent_[kTrafficGroup - 1]);
    if (initialGroup_ > 0 && group <= kGroups && initialGroup_ < int(shownItems_.size())) {
        const int start = groupStart_[size_t(group - 1)];
        if (start >= 0 && start < int(shownItems_.size())) scrollToItem(start);
    } else if (selectedItem() == nullptr && !shownItems_.empty()) {
        scrollToItem(0);
    }
}

void SettingsListDialog::refresh() {
    applyDependencies();
    listPane.invalidate();
}

void SettingsListDialog::onValueStepped(int number) {
    switch (number) {
        case kRowDistanceUnits:
            if (SettingsListRow* alarm = row(kRowSpeedAlarm)) {
                // The place in the list is kept across a unit change, not the speed. If the new
                // list is shorter, the last entry is taken: place 8 in a list of 7 becomes 6.
                const int index = alarm->toggler->currentIndex;
                buildSpeedAlarmList(shownValue(kRowDistanceUnits));
                const int count = alarm->toggler->optionCount();
                alarm->toggler->currentIndex = index < count ? index : count - 1;
            }
            break;
        default:
            break;
    }
    refresh();
}

// Toggler rows have no case of their own, so Enter on one falls through to the default and just
// refreshes the dependent rows.
void SettingsListDialog::activateRow(int number) {
    MenuHost& host = context_.host;
    switch (number) {
        case kRowLanguage:
            showDialog(context_.stack, host.createScreen(kLangDialog, 0));
            return;
        case kRowFavouriteCategories:
            showDialog(context_.stack, host.createScreen(kFavouritesCategoriesDialog, kManageCategories));
            return;
        case kRowPoiGroups:
            showDialog(context_.stack, host.createScreen(kPoiGroupsSelectionDialog, 0));
            return;
        case kRowMapTemplates:
            // Without maps there is nothing to use a template on, so the store list is offered
            // instead, after the question about internet access.
            if (host.availableMapCount() == 0) {
                if (UIDialog* store = host.createScreen(kStoreListDialog, 0)) askInternetAccess(context_.stack, store);
                return;
            }
            showDialog(context_.stack, new MapTemplateListDialog(host.mapTemplates(), context_.stack));
            return;
        case kRowReset:
            // Noted before asking, because the answer comes back as a plain command code and
            // handleCommand needs this number to know which question it belongs to.
            pendingQuestion_ = kResetQuestion;
            askWithCommand(context_.stack, kYesNo, kResetText);
            return;
        case kRowPowerOff:
            pendingQuestion_ = kPowerOffQuestion;
            askWithCommand(context_.stack, kYesNo, kPowerOffText, {"<br>", "<br>"});
            return;
        case kRowAlertImport:
            if (!context_.settings.alertStoreReady()) {
                showMessagePane(context_.stack, kAlertStoreText);
                return;
            }
            // Set before the chooser opens, so that an answer arriving during the call is still
            // accepted. The callback holds a plain pointer to this dialog and must not run after
            // it is gone.
            importPending_ = 1;
            if (!context_.settings.chooseAlertFile([this](const std::string& path) { onFileChosen(path); }))
                importPending_ = 0;
            return;
        default:
            onValueStepped(number);
    }
}

void SettingsListDialog::handleCommand(int code) {
    // Refers to the stack itself, not to a member, so the steps after close(this) don't depend on
    // this dialog still existing.
    DialogStack& stack = context_.stack;
    switch (code) {
        case ENKey_Enter:
            activateRow(selectedRowNumber());
            return;
        case kSteppedBack:
        case kSteppedForward:
            onValueStepped(selectedRowNumber());
            return;
        case ENKey_Soft1:
            // Without changes the base class handles the key and the list closes unasked.
            if (hasChanges()) {
                pendingQuestion_ = kLeaveQuestion;
                askWithCommand(context_.stack, kYesNo, kLeaveText);
                return;
            }
            BaseListDialog::handleCommand(code);
            return;
        case ENKey_Soft2:
            saveSettings();
            stack.close(this, false);
            stack.prepareTop(stack.top());
            return;
        default:
            break;
    }
    // A negative result means the code was no answer to the pending question and goes to the base
    // class. Any other result that matches none of the three questions does nothing.
    const int confirmed = closeQuestion(code, pendingQuestion_);
    if (confirmed < 0) {
        BaseListDialog::handleCommand(code);
    } else if (confirmed == kLeaveQuestion) {
        stack.close(this, false);
    } else if (confirmed == kResetQuestion) {
        context_.settings.resetSettings();
    } else if (confirmed == kPowerOffQuestion) {
        context_.device.suspendDevice();
    }
}

// Compares places, so a value stepped away and back again counts as unchanged.
bool SettingsListDialog::hasChanges() const {
    for (const SettingsListRow& entry : rows_) {
        if (entry.toggler && entry.toggler->currentIndex != entry.toggler->committedIndex) return true;
    }
    return false;
}

// Expects the row's key to be written already, as some effects make the program read it again.
// Rows without a case need no action here.
void SettingsListDialog::applyEffect(int number) {
    SettingsHost& settings = context_.settings;
    DeviceSettingsHost& device = context_.device;
    const std::string value = shownValue(number);
    switch (number) {
        case kRowLightMode:
            device.applyLightMode();
            break;
        case kRowKeyboard:
            device.reloadKeyboardMode();
            break;
        case kRowDistanceUnits:
            settings.refreshGuidance();
            break;
        case kRowLaneAssistant:
            settings.readLaneAssistant();
            break;
        // The route finder reads the routing mode, the tolls and the unsafe
        // roads from the settings when it routes.
        case kRowRoutingMode: {
            // Choosing a routing mode ends the adventure mode, so its old state is read first. The
            // adventure row comes later in kEffectOrder and has the last word when both were
            // changed.
            const bool wasAdventure = settings.adventureMode();
            settings.setAdventureMode(false);
            if (wasAdventure) settings.applyRouteSettings();
            break;
        }
        case kRowAdventureMode:
            settings.setAdventureMode(value == "true");
            if (value != "true") {
                settings.loadCurrentCountryAlerts();
            }
            settings.applyRouteSettings();
            break;
        case kRowTraffic:
        case kRowTrafficUpdateTime:
            // Both traffic rows pass on the full pair, whichever was changed. The period is shown
            // in minutes: "5" becomes 300 seconds, and a missing or unreadable one becomes 0.
            settings.setTraffic(shownValue(kRowTraffic) == "true", toNumber(shownValue(kRowTrafficUpdateTime), 0) * 60);
            break;
        case kRowTimeFormat:
            device.formatClock();
            break;
        case kRowScreensaver:
            device.setScreensaver(value == "true");
            break;
        default:
            break;
    }
}

// Port and speed are one connection, so a change to either writes and reopens both.
void SettingsListDialog::applyGps(bool portChanged, bool switchChanged) {
    DeviceSettingsHost& device = context_.device;
    if (portChanged) {
        // A row that is not shown keeps what is stored.
        const int port = row(kRowGpsPort) != nullptr ? toNumber(shownValue(kRowGpsPort), kNoGpsPort)
                                                     : toNumber(storedText("LastGpsPort"), kNoGpsPort);
        const int baud = row(kRowBaudRate) != nullptr ? toNumber(shownValue(kRowBaudRate), 0)
                                                      : toNumber(storedText("LastGpsBaudRate"), 0);
        setSetting("LastGpsPort", std::to_string(port));
        // An unknown speed is not written, which keeps the stored one; the receiver is then
        // reopened with 0.
        if (baud > 0) setSetting("LastGpsBaudRate", std::to_string(baud));
        device.reopenGps(port, uint32_t(baud > 0 ? baud : 0));
    }
    // Also runs after a mere port change, so the reopened receiver ends up in the state the switch
    // row shows.
    if (portChanged || switchChanged) device.setGpsEnabled(shownValue(kRowGpsSwitch) == "true");
}

void SettingsListDialog::saveSettings() {
    for (int number : kEffectOrder) {
        if (number == 0) {
            applyGps(changed(kRowGpsPort) || changed(kRowBaudRate), changed(kRowGpsSwitch));
            continue;
        }
        // Missing rows never count as changed, so the lookup below is made only for rows in the
        // list.
        if (!changed(number)) continue;
        const SettingRow* spec = settingRow(number);
        std::string value = shownValue(number);
        if (number == kRowAvoidTolls) value = value == "true" ? "false" : "true";
        setSetting(spec->key, value);
        applyEffect(number);
        // Refreshes traffic once even if both rows changed. The on/off row comes first in the
        // order and then leaves the refresh to the update time row, when both keys are written.
        if (number == kRowTrafficUpdateTime || (number == kRowTraffic && !changed(kRowTrafficUpdateTime))) {
            context_.host.refreshTraffic(false);
        }
    }
    // What was written is what the rows started from now.
    for (SettingsListRow& entry : rows_) {
        // Must wait until the loop is done: the traffic and GPS steps ask changed() about other
        // rows, and an earlier commit would hide those changes.
        if (entry.toggler) entry.toggler->committedIndex = entry.toggler->currentIndex;
    }
}

void SettingsListDialog::onFileChosen(const std::string& path) {
    // One opened chooser gives at most one import; a second answer, or one nobody waits for, is
    // dropped. A name that alertImportPath refuses also uses up the request, without a message.
    if (importPending_ != 1) return;
    importPending_ = 0;
    SettingsHost& settings = context_.settings;
    if (const std::optional<std::string> file = alertImportPath(settings.speedcamsFolder(), path)) {
        settings.importAlertFile(*file);
    }
}

}  // namespace korvel
