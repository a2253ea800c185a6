/*
 * Keeps entries_, rows_ and items_ in step, so that one index means the same row in all three, and
 * hands items_ to the list container by pointer. Each layout rebuilds them from the store through
 * the subclass's listEntries, while firstStates_ outlives the rebuild and gives every row its
 * baseline back. Toggles alter only the selection held in the rows. The store is written in
 * applyChanges, which compares each row with its baseline and passes those that differ to
 * setShown.
 */
#include "screens/poi/PoiSelectionDialog.h"

#include "core/text/LanguageTable.h"
#include "screens/poi/PoiHost.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr DialogDescriptor kSelectionDescriptor{0, 79, 80, 68, 84};

// Compares the present tick with the baseline as one of three states. A row first filled fully
// ticked, then unticked and ticked again, has checked 1 and partial 0, matches kCheckedFully and
// counts as unchanged.
bool changedSinceFirstFill(const SelectionState& state) {
    if (state.checked == 0) return state.firstChange != SelectionState::kUnchecked;
    if (state.partial != 0) return state.firstChange != SelectionState::kCheckedPartly;
    return state.firstChange != SelectionState::kCheckedFully;
}

}  // namespace

PoiSelectionDialog::PoiSelectionDialog(const PoiContext& context, PoiSource source)
    : BaseListDialog(&kSelectionDescriptor), context_(context), source_(source) {}

// The container must let go of items_ here: this class's members are destroyed before the base's
// listPane, which would otherwise still point to them.
PoiSelectionDialog::~PoiSelectionDialog() {
    listPane.container().setItems(nullptr, 0);
}

PoiVisibilityStore* PoiSelectionDialog::store() const {
    return context_.host.poiVisibility();
}

void PoiSelectionDialog::onShow() {
    BaseListDialog::onShow();
    const std::string title = presentString(kTitleText, 6);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
}

void PoiSelectionDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Read before refill, which empties the container. The index is used again only if the new
    // list reaches it: with row 5 selected and 4 rows left, nothing is scrolled to.
    const int selected = selectedRow();
    refill();
    BaseListDialog::layout(rect, canvas);
    if (selected >= 0 && size_t(selected) < rows_.size()) scrollToItem(selected);
}

int PoiSelectionDialog::selectedRow() const {
    const int index = const_cast<PoiSelectionDialog*>(this)->listPane.container().selectedItem();
    return index >= 0 && size_t(index) < rows_.size() ? index : -1;
}

void PoiSelectionDialog::refill() {
    // The container drops the list before the rows behind its pointers are freed, and gets it back
    // once items_ is complete. Without a store the list stays empty.
    listPane.container().setItems(nullptr, 0);
    rows_.clear();
    entries_.clear();
    items_.clear();
    if (PoiVisibilityStore* visibility = store(); visibility != nullptr) listEntries(*visibility);
    for (const auto& row : rows_) items_.push_back(row.get());
    listPane.container().setItems(&items_, 0);
    updateSelectAllNext();
}

void PoiSelectionDialog::addRow(const Entry& entry, std::string title, const std::string& icon, bool visible) {
    auto row = std::make_unique<PoiRowItem>();
    row->text = std::move(title);
    row->iconName = icon;
    row->iconFolder = entry.favourites ? "favorites" : "pois";
    auto first = std::find_if(firstStates_.begin(), firstStates_.end(),
                              [&](const auto& recorded) { return recorded.first.sameRow(entry); });
    if (first == firstStates_.end()) {
        row->selection.set(visible, visible && entry.partlyShown);
        firstStates_.emplace_back(entry, row->selection);
    } else {
        // Copying the recorded state restores firstChange, which applyChanges compares with; the
        // tick itself then follows the present listing.
        row->selection = first->second;
        row->selection.checked = visible ? 1 : 0;
        row->selection.partial = visible && entry.partlyShown ? 1 : 0;
    }
    entries_.push_back(entry);
    rows_.push_back(std::move(row));
}

void PoiSelectionDialog::updateSelectAllNext() {
    // One unticked row is enough for the next toggle to tick them all. An empty list gives false.
    selectAllNext_ =
        std::any_of(rows_.begin(), rows_.end(), [](const auto& row) { return row->selection.checked == 0; });
}

void PoiSelectionDialog::handleCommand(int code) {
    if (code == kToggleAll) {
        toggleAll();
        return;
    }
    if (code == kRowToggled && selectedRow() >= 0) {
        onRowToggled(selectedRow());
        return;
    }
    BaseListDialog::handleCommand(code);
}

void PoiSelectionDialog::onRowToggled(int index) {
    SelectionState& state = rows_[size_t(index)]->selection;
    // A ticked row with hidden categories becomes partly ticked, as a fresh listing would show it.
    if (state.checked != 0 && entries_[size_t(index)].partlyShown) {
        state.set(true, true);
        listPane.invalidate();
    }
    // The last toggle sets the direction of the next toggle of all rows: ticking a row makes it
    // clear them, unticking one makes it tick them.
    if (state.checked != 0 && selectAllNext_) selectAllNext_ = false;
    if (state.checked == 0 && !selectAllNext_) selectAllNext_ = true;
}

void PoiSelectionDialog::toggleAll() {
    const bool tick = selectAllNext_;
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->selection.set(tick, tick && entries_[i].partlyShown);
    selectAllNext_ = !tick;
    // The rows take their tick from the items when they are made again.
    const int selected = selectedRow();
    ContainerPane& container = listPane.container();
    container.setItems(&items_, 0);
    container.relayout();
    if (selected >= 0) container.setSelectedItem(selected);
    listPane.invalidate();
}

bool PoiSelectionDialog::applyChanges() {
    PoiVisibilityStore* visibility = store();
    if (visibility == nullptr) return false;
    bool any = false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        SelectionState& state = rows_[i]->selection;
        if (!changedSinceFirstFill(state)) continue;
        any = true;
        setShown(*visibility, entries_[i], state.checked != 0);
        // Applied: the next comparison starts from here.
        state.firstChange = state.checked == 0   ? SelectionState::kUnchecked
                            : state.partial != 0 ? SelectionState::kCheckedPartly
                                                 : SelectionState::kCheckedFully;
        // The recorded state moves along with the row's; otherwise the next refill would bring
        // back the old baseline and the same change would be applied again.
        for (auto& first : firstStates_) {
            if (first.first.sameRow(entries_[i])) first.second = state;
        }
    }
    if (any) announceChange();
    return any;
}

}  // namespace korvel
