/*
 * Lists the registry's maps and carries out the user's commands on the selected one. fillList
 * makes one MapListItem per registry entry: rows_ owns them, items_ holds the plain pointers the
 * list container reads, and the two must change together. Keys and the answers of panes shown
 * above the list arrive in handleCommand, menu choices in onMenuItem, and both find their map
 * through selectedMap. The integrity check runs as a host job that reports to its pane through a
 * shared ProgressChannel.
 */
#include "screens/maps/MapListDialog.h"

#include "core/text/LanguageTable.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "screens/info/LanguageText.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"
#include "ui/panes/ProgressPane.h"

#include <cstring>

namespace korvel {
namespace {

constexpr int kOkButton = 1;
constexpr int kYesNo = 2;
constexpr int kCountryTable = 1;

bool chosen(const MapFile& map) {
    return (map.registryFlags & MapFlags::Chosen) != 0;
}

bool hidden(const MapFile& map) {
    return (map.registryFlags & MapFlags::Hidden) != 0;
}

bool open(const MapFile& map) {
    return (map.registryFlags & MapFlags::Compatible) != 0;
}

// Maps built into the program are not offered for showing: none here.
bool builtIn(const MapFile& /*map*/) {
    return false;
}

}  // namespace

MapListDialog::MapListDialog(MapListHost& host, DialogStack& stack)
    : BaseListDialog(&kDefaultListDescriptor), host_(host), stack_(stack) {
    const MapRegistry* registry = host_.registry();
    // Only noted here; the notice itself waits until setActive, when the list can put a dialog
    // above itself.
    warnMismatch_ = registry != nullptr && !registry->mismatchedGroups().empty();
}

MapListDialog::~MapListDialog() {
    // The container points at items_, which is destroyed before the base class and its list pane,
    // so it must let go first.
    listPane.container().setItems(nullptr, 0);
}

void MapListDialog::fillList() {
    // Detached before the rows are freed, or the container would be left with pointers to deleted
    // items. Without a registry the list simply stays empty.
    listPane.container().setItems(nullptr, 0);
    items_.clear();
    rows_.clear();
    if (MapRegistry* registry = host_.registry()) {
        for (int i = 0; i < registry->count(); ++i) {
            rows_.push_back(std::make_unique<MapListItem>(*registry->entry(i)->mapFile));
            items_.push_back(rows_.back().get());
        }
    }
    listPane.container().setItems(&items_, 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void MapListDialog::onShow() {
    BaseListDialog::onShow();
    const std::string title = languageText(kTitleText);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
}

void MapListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // The records are copies, so they are made anew at each layout to pick up changed flags.
    // Pointers to earlier rows are invalid afterwards.
    fillList();
    BaseListDialog::layout(rect, canvas);
}

void MapListDialog::setActive(bool active) {
    BaseListDialog::setActive(active);
    if (!active || !warnMismatch_) return;
    // Cleared before the remaining checks, so the notice gets a single chance per dialog. If an
    // OptionPane is on top at that moment, the warning is dropped rather than postponed.
    warnMismatch_ = false;
    const MapRegistry* registry = host_.registry();
    if (registry == nullptr) return;
    const UIDialog* top = stack_.top();
    if (top != nullptr && std::strcmp(top->getBaseClassName(), "OptionPane") == 0) return;
    if (UIDialog* notice = mismatchNotice(stack_, *registry)) stack_.show(notice);
}

UIDialog* MapListDialog::mismatchNotice(DialogStack& stack, const MapRegistry& registry) {
    constexpr uint16_t kNoGroup = 65535;
    // Must come before the lookup below, which uses the group number as a text number in the
    // country table; 65535 stands for no group and has no name to show.
    if (registry.mismatchedGroups().empty() || registry.mismatchedGroups().front() == kNoGroup) return nullptr;
    const char* country = LanguageTable::global().getString(registry.mismatchedGroups().front(), kCountryTable);
    return new OptionPane(stack, kOkButton, kMismatchText, OptionPane::ResultCallback{}, {country});
}

MapFile* MapListDialog::selectedMap() const {
    const ListItem* item = selectedItem();
    // Matched by address against the dialog's own rows, so no selection, or an item that is not
    // one of these rows, gives null.
    for (const auto& row : rows_) {
        if (row.get() == item) return row->map;
    }
    return nullptr;
}

std::vector<PopupMenuEntry> MapListDialog::menuEntries() const {
    const MapFile* map = selectedMap();
    if (map == nullptr) return {};
    std::vector<PopupMenuEntry> entries = {
        {kShowMap, 0, "show_map", open(*map) && !hidden(*map) && !builtIn(*map)},
        {kAboutMap, 0, "about_map", true},
        {kCheckMap, 0, "check_map", true},
    };
    // The first three entries are there for any selected map, while this one appears only when
    // choosing would change something: the map is open, not hidden and not already chosen.
    if (open(*map) && !chosen(*map) && !hidden(*map)) entries.push_back({kSelectMap, 0, "select_map", true});
    return entries;
}

void MapListDialog::openMenu() {
    if (selectedMap() == nullptr) return;
    stack_.show(new PopupMenu(stack_, menuEntries()));
}

void MapListDialog::handleCommand(int code) {
    MapFile* map = selectedMap();
    switch (code) {
        case ENKey_Enter:
            openMenu();
            return;
        case ENKey_Soft2:
            // Without a selection the key leads back to the map. A chosen map is shown directly,
            // another one is activated first, and a map that is hidden and not chosen, or not
            // open, leaves the key without effect.
            if (map == nullptr) {
                host_.returnToMap();
            } else if (open(*map) && !builtIn(*map)) {
                if (chosen(*map)) {
                    showMapOnScreen(host_, *map);
                } else if (!hidden(*map)) {
                    activateMap(host_, *map, true);
                }
            }
            return;
        case ENKey_Soft1:
            stack_.close(this, false);
            return;
        case ENKey_Yes:
        case ENKey_No:
            // The answer comes from the callback in onMenuItem. The flag ties it to the demo
            // question, so a Yes without that question open starts nothing; either answer clears
            // it.
            if (code == ENKey_Yes && hiddenQuestionOpen_) host_.startDemo();
            hiddenQuestionOpen_ = false;
            return;
        case ENKey_Cancel:
            // Only asks for the stop; the job notices it at its next progress report.
            if (checkChannel_) checkChannel_->cancel();
            return;
        default:
            BaseListDialog::handleCommand(code);
    }
}

void MapListDialog::onMenuItem(int commandId, uint32_t heldMilliseconds) {
    MapFile* map = selectedMap();
    if (map == nullptr) return;
    switch (commandId) {
        case kAboutMap:
            // The same entry has two meanings: held for 5000 ms or longer it asks the demo
            // question, at 4999 ms it still opens the information screen.
            if (heldMilliseconds >= kHiddenHoldMs) {
                hiddenQuestionOpen_ = true;
                stack_.show(new OptionPane(stack_, kYesNo, kDemoQuestion, [](UIDialog* top, int result) {
                    if (top != nullptr) top->handleCommand(result);
                }));
            } else if (UIDialog* info = host_.createMapInfo(*map)) {
                stack_.show(info);
            }
            return;
        case kCheckMap:
            startCheck(*map);
            return;
        case kShowMap:
            if (mapUsable(*map)) activateMap(host_, *map, true);
            return;
        case kSelectMap:
            if (mapUsable(*map)) selectMap(*map);
            return;
        default:
            return;
    }
}

void MapListDialog::selectMap(MapFile& map) {
    // The index is kept rather than the item, because fillList frees the old rows. It is checked
    // against the new row count before use, since the registry may hold fewer maps by then.
    const int selected = listPane.container().selectedItem();
    activateMap(host_, map, false);
    fillList();
    updateListArea();
    if (selected >= 0 && size_t(selected) < rows_.size()) scrollToItem(selected);
    invalidate();
}

void MapListDialog::startCheck(MapFile& map) {
    // A check still running is told to stop and keeps its old channel, so its late reports cannot
    // show up in the new pane.
    if (checkChannel_) checkChannel_->cancel();
    checkChannel_ = ProgressChannel::create();
    const std::string title = languageText(kCheckMap);
    stack_.show(new ProgressPane(
        stack_,
        [](UIDialog* top, int result) {
            if (top != nullptr && result == ENKey_Cancel) top->handleCommand(result);
        },
        title.empty() ? nullptr : title.c_str(), checkChannel_, false));
    // The job holds its own reference, so the channel lives on if the dialog closes first. The map
    // is passed as a bare pointer and must outlive the job.
    std::shared_ptr<ProgressChannel> channel = checkChannel_;
    MapFile* file = &map;
    const bool started = host_.runJob([channel, file](const std::atomic<bool>& abort) {
        std::atomic<bool> cancel{false};
        ChecksumProgress progress;
        // Each report also polls for a stop: the pane's cancel and the host's abort are merged
        // into the one flag that verifyChecksum is given. Both therefore take effect only when
        // progress is reported.
        progress.observer = [&](const ChecksumProgress& p) {
            channel->setValue(p.percent.load());
            channel->setText(p.status.load());
            if (channel->cancelled() || abort.load()) cancel = true;
        };
        file->verifyChecksum(progress, cancel);
        channel->setDone();
    });
    // No job will run to finish the channel, so it is marked done here; otherwise the pane would
    // go on waiting.
    if (!started) {
        checkChannel_->setText("Failed!");
        checkChannel_->setDone();
    }
}

std::vector<NamedField> MapListDialog::namedFields() const {
    std::vector<NamedField> fields;
    for (const auto& row : rows_) {
        // Read from the map itself, not from the row's flags, which date from when the record was
        // made.
        const bool isChosen = row->map != nullptr && chosen(*row->map);
        fields.push_back({"Map", row->displayName + " " + row->versionText + " " + displayDate(row->dateText) + " " +
                                     row->packageName + (isChosen ? " chosen" : "")});
    }
    return fields;
}

}  // namespace korvel
