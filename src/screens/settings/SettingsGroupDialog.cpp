/*
 * Shows the groups of the settings and opens the list of the chosen one, with a row for demo
 * recording at the end where the profile allows it. fillRows() rebuilds shown_ and numbers_
 * together on every show and layout, so that a list index finds its number in handleCommand(). A
 * negative number there stands for the recording row, and any other is handed to
 * SettingsListDialog.
 */
#include "screens/settings/SettingsGroupDialog.h"

#include "screens/menus/MenuSupport.h"
#include "screens/settings/SettingRows.h"
#include "screens/settings/SettingsListDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/theme/UIScheme.h"

namespace korvel {
namespace {

constexpr DialogDescriptor kDescriptor{0, 79, 80, 68, 84};
constexpr int kTitleText = 55;
// The application's macro state: recording, paused, playing.
constexpr uint32_t kMacroRecording = 0x1;
constexpr uint32_t kMacroPaused = 0x4;
constexpr uint32_t kMacroPlaying = 0x10;

}  // namespace

SettingsGroupDialog::SettingsGroupDialog(const SettingsContext& context)
    : BaseListDialog(&kDescriptor), context_(context) {
    const UIScheme& scheme = UIScheme::current();
    for (RowItem& row : rows_) {
        row.textColour = scheme.GenericRowTextColor;
        row.backgroundColour = scheme.GenericRowBackgroundColor;
    }
}

SettingsGroupDialog::~SettingsGroupDialog() {
    // The rows and the pointer list are destroyed before the base class's list pane, so the pane
    // must drop them here.
    listPane.container().setItems(nullptr, 0);
}

bool SettingsGroupDialog::recording() const {
    return (context_.settings.macroState() & kMacroRecording) != 0;
}

void SettingsGroupDialog::fillRows() {
    MenuHost& host = context_.host;
    const bool traffic = host.trafficOffered();
    const bool safety = !host.appearanceOption("HideSafetyOptions");
    shown_.clear();
    numbers_.clear();
    int number = 0;
    for (const SettingGroup& group : settingGroups()) {
        const bool shown = (group.group != kTrafficGroup || traffic) && (group.group != kSafetyGroup || safety);
        // The safety group keeps its number when hidden, as the list numbers it.
        if (group.group == kTrafficGroup && !traffic) continue;
        RowItem& row = rows_[size_t(group.group - 1)];
        if (shown) {
            row.setIcon(group.icon, nullptr, nullptr);
            row.setText(menuText(group.caption).c_str());
            shown_.push_back(&row);
            numbers_.push_back(number);
        }
        // A hidden safety group still uses up its number, while hidden traffic does not. With both
        // hidden, groups 1 to 4 get 0 to 3, safety takes 4 unseen and group 7 gets 5, which
        // settingsGroupOfNumber() turns back into 7.
        ++number;
    }
    const uint32_t macro = context_.settings.macroState();
    // Playing hides the row in every case. Paused alone (0x4) hides it too, but paused while
    // recording (0x5) keeps it, so that the recording can still be stopped.
    if (host.profileOption("RecordDemo") && (macro & kMacroPlaying) == 0 &&
        ((macro & kMacroPaused) == 0 || (macro & kMacroRecording) != 0)) {
        RowItem& row = rows_[kMacroRow];
        row.setIcon("wrench", nullptr, nullptr);
        row.setText(recording() ? "Stop Demo Recording" : "Start Demo Recording");
        shown_.push_back(&row);
        numbers_.push_back(-1);
    }
    listPane.container().setItems(&shown_, 0);
}

void SettingsGroupDialog::onShow() {
    BaseListDialog::onShow();
    headerBar.setTitle(menuText(kTitleText).c_str());
    fillRows();
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void SettingsGroupDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Filled before the base class lays out, so that the layout works on the rows that apply now.
    fillRows();
    BaseListDialog::layout(rect, canvas);
    // The select key works from the first row on.
    if (selectedItem() == nullptr && !shown_.empty()) scrollToItem(0);
}

void SettingsGroupDialog::handleCommand(int code) {
    if (code != ENKey_Enter) {
        BaseListDialog::handleCommand(code);
        return;
    }
    const int index = listPane.container().selectedItem();
    // Covers a list without a selection as well as an index that has no number.
    if (index < 0 || size_t(index) >= numbers_.size()) return;
    if (numbers_[size_t(index)] < 0) {
        context_.settings.setMacroRecording(!recording());
        context_.stack.closeToRoot();
        return;
    }
    showDialog(context_.stack, new SettingsListDialog(context_, numbers_[size_t(index)]));
}

}  // namespace korvel
