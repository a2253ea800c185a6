/*
 * Shows the POI groups of a visibility store as tick rows and hands ticks back to that store.
 * listEntries notes in each row's entry the group id and whether it is a favourites group;
 * setShown and handleCommand turn that flag back into the source to ask. Pending ticks are applied
 * before a group's categories open and again when the dialog is destroyed.
 */
#include "screens/poi/PoiGroupsSelectionDialog.h"

#include "core/text/LanguageTable.h"
#include "screens/poi/PoiCategoriesSelectionDialog.h"
#include "screens/poi/PoiHost.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

namespace korvel {

PoiGroupsSelectionDialog* PoiGroupsSelectionDialog::open(const PoiContext& context) {
    return new PoiGroupsSelectionDialog(context,
                                        context.host.canOpenWebPages() ? PoiSource::Favourites : PoiSource::MapPoi);
}

PoiGroupsSelectionDialog::PoiGroupsSelectionDialog(const PoiContext& context, PoiSource source)
    : PoiSelectionDialog(context, source) {}

// The call stands in this destructor because, once the base destructor runs, virtual calls no
// longer reach this class's setShown and announceChange.
PoiGroupsSelectionDialog::~PoiGroupsSelectionDialog() {
    applyChanges();
}

void PoiGroupsSelectionDialog::listEntries(PoiVisibilityStore& store) {
    std::vector<PoiGroupItem> groups;
    store.listGroups(groups, source());
    for (const PoiGroupItem& group : groups) {
        Entry entry;
        entry.id = group.groupId;
        entry.favourites = group.favourites != 0;
        const PoiSource from = entry.favourites ? PoiSource::Favourites : PoiSource::MapPoi;
        int visibleCount = 0, hiddenCount = 0;
        store.countCategories(group.groupId, visibleCount, hiddenCount, from);
        // With 3 categories visible and 2 hidden the mark is set, with 5 and 0 it is not. The tick
        // itself comes from isGroupVisible.
        entry.partlyShown = hiddenCount > 0;
        std::string title;
        if (!entry.favourites) {
            title = presentString(group.groupId, 2);
        } else if (group.resourceId != 0) {
            title = presentString(int(group.resourceId), 4);
        } else {
            // A favourites group without a text in the language table shows its stored name.
            title = group.name;
        }
        addRow(entry, std::move(title), group.icon, store.isGroupVisible(group.groupId, from));
    }
}

void PoiGroupsSelectionDialog::setShown(PoiVisibilityStore& store, const Entry& entry, bool shown) {
    store.setGroupVisible(entry.id, shown, entry.favourites ? PoiSource::Favourites : PoiSource::MapPoi);
}

void PoiGroupsSelectionDialog::announceChange() {
    context().host.poiVisibilityChanged(true);
}

void PoiGroupsSelectionDialog::handleCommand(int code) {
    const int index = selectedRow();
    if (code != ENKey_Enter || index < 0) {
        PoiSelectionDialog::handleCommand(code);
        return;
    }
    const Entry entry = entries_[size_t(index)];
    PoiVisibilityStore* visibility = store();
    int visibleCount = 0, hiddenCount = 0;
    if (visibility != nullptr) {
        visibility->countCategories(entry.id, visibleCount, hiddenCount,
                                    entry.favourites ? PoiSource::Favourites : PoiSource::MapPoi);
    }
    // Both counts stay 0 without a store and for a group without categories, so there is no list
    // to open.
    if (visibleCount + hiddenCount == 0) return;
    // Applied first, so that the store holds the new ticks before the category dialog is built on
    // it.
    applyChanges();
    context().stack.show(new PoiCategoriesSelectionDialog(
        context(), entry.id, entry.favourites ? PoiSource::Favourites : PoiSource::MapPoi));
}

}  // namespace korvel
