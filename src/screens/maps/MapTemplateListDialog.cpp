/*
 * Shows the stored day and night templates with the switch between them, and lets the user change
 * them. The host holds the settings: fillItems reads them and fills the five member rows, and it
 * runs again at layout, on return to the page and after a toggle. handleCommand writes the switch
 * back or opens a chooser; the chosen template appears through the refill when the page becomes
 * active again.
 */
#include "screens/maps/MapTemplateListDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/Utf8Prefix.h"
#include "ui/DialogStack.h"
#include "ui/theme/UIScheme.h"

#include <cstring>

namespace korvel {

namespace {
constexpr int kLanguageTable = 6;

// A language text, or "" when the language lacks it.
std::string text(int number) {
    const char* value = getString(number, kLanguageTable);
    // A missing text comes back as a marker string, not as null, so the contents are compared.
    return std::strcmp(value, LanguageTable::kMissingText) == 0 ? std::string() : std::string(value);
}

std::string span(const std::string& from, const std::string& to) {
    return from + " ~ " + to;
}
}  // namespace

MapTemplateListDialog::MapTemplateListDialog(MapTemplatesHost& host, DialogStack& stack)
    : BaseListDialog(&kDefaultListDescriptor), host_(host), stack_(stack) {
    items_.reserve(10);
    fillItems();
}

MapTemplateListDialog::~MapTemplateListDialog() {
    // The container refers to items_ and the member rows, which are gone before the base class is
    // destroyed.
    listPane.container().setItems(nullptr, 0);
}

std::string MapTemplateListDialog::templateTitle(const std::string& fileName) {
    const size_t dot = fileName.find('.');
    return dot == std::string::npos ? std::string() : fileName.substr(0, dot);
}

void MapTemplateListDialog::fillItems() {
    items_.clear();
    daySetting_ = host_.storedTemplate(false);
    nightSetting_ = host_.storedTemplate(true);
    automatic_ = host_.automaticSwitch();
    const LightState light = host_.lightState();
    // Both times are empty together when unknown, so testing one is enough.
    const bool timesKnown = !light.dayStart.empty();

    const std::string title(utf8Prefix(text(kTitleText), kTitleBytes - 1));
    // Compared in its shortened form; against the full text, a long title would be set again at
    // each refill.
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());

    const UIScheme& scheme = UIScheme::current();
    for (RowItem* header : {&dayHeader_, &nightHeader_}) {
        header->textColour = scheme.SettingsListRowHeaderTextColor;
        header->backgroundColour = scheme.SettingsListRowHeaderBackgroundColor;
    }
    dayHeader_.setText(text(kDayText).c_str());
    dayHeader_.setIcon("palette2", nullptr, nullptr);
    // The day runs from day start to night start and the night the other way round: with 06:30 and
    // 19:45 the headers show "06:30 ~ 19:45" and "19:45 ~ 06:30".
    dayHeader_.setExtraText(timesKnown ? span(light.dayStart, light.nightStart).c_str() : "");
    dayButton_.title = templateTitle(daySetting_);

    nightHeader_.setText(text(kNightText).c_str());
    nightHeader_.setIcon("tutorial", nullptr, nullptr);
    nightHeader_.setExtraText(timesKnown ? span(light.nightStart, light.dayStart).c_str() : "");
    nightButton_.title = templateTitle(nightSetting_);

    automaticSwitch_.checked = automatic_ ? 1 : 0;
    automaticSwitch_.setTitle(text(kAutomaticText).c_str());
    // The next change is the end of the current state: at night the day start, by day the night
    // start.
    const std::string& nextSwitch = light.night ? light.dayStart : light.nightStart;
    automaticSwitch_.setSecondText(timesKnown ? nextSwitch.c_str() : "");

    // The night template only matters while the program switches by itself.
    nightHeader_.enabled = automatic_ ? 1 : 0;
    nightButton_.enabled = automatic_ ? 1 : 0;

    items_ = {&dayHeader_, &dayButton_, &nightHeader_, &nightButton_, &automaticSwitch_};
    listPane.container().setItems(&items_, 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void MapTemplateListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    fillItems();
    BaseListDialog::layout(rect, canvas);
}

void MapTemplateListDialog::setActive(bool active) {
    BaseListDialog::setActive(active);
    // Before the first layout there is nothing to refresh; layout fills the rows itself.
    if (!active || bounds_.isEmpty()) return;
    fillItems();
    updateListArea();
    invalidate();
}

void MapTemplateListDialog::handleCommand(int code) {
    ListItem* focused = selectedItem();
    if (code == kCommandToggle) {
        if (focused == &automaticSwitch_) {
            automatic_ = !automatic_;
            host_.setAutomaticSwitch(automatic_);
            // Reads the setting back from the host, so the night rows are enabled or disabled by
            // what was really stored.
            fillItems();
            updateListArea();
        }
        return;
    }
    if (code == kCommandPress) {
        // At most one of the two can be true, as one row has the focus. That lets night alone tell
        // the host which chooser to create; a disabled button opens none.
        const bool day = focused == &dayButton_ && dayButton_.enabled != 0;
        const bool night = focused == &nightButton_ && nightButton_.enabled != 0;
        if (day || night) {
            if (UIDialog* chooser = host_.createChooser(night, stack_)) stack_.show(chooser);
        }
        return;
    }
    // Reached by commands other than press and toggle. The map takes up the stored template before
    // the base class acts on the command, because the page may be closed by it.
    host_.applyTemplate();
    BaseListDialog::handleCommand(code);
}

}  // namespace korvel
