/*
 * Fills a checklist with the categories of one POI group, read from the visibility store, and
 * writes a choice back under the source its row came from. Names and icons come from the map's
 * tables for map categories and from the stored item for favourites. Announcing a change tells the
 * host and prepares the dialog on top again.
 */
#include "screens/poi/PoiCategoriesSelectionDialog.h"

#include "core/text/LanguageTable.h"
#include "screens/poi/PoiHost.h"
#include "screens/poi/PoiRows.h"
#include "ui/DialogStack.h"

namespace korvel {

PoiCategoriesSelectionDialog::PoiCategoriesSelectionDialog(const PoiContext& context, uint32_t groupId,
                                                           PoiSource source)
    : PoiSelectionDialog(context, source), groupId_(uint16_t(groupId & 0xFFFF)) {}

// Runs here because virtual calls made from the base destructor would no longer reach this class's
// overrides.
PoiCategoriesSelectionDialog::~PoiCategoriesSelectionDialog() {
    applyChanges();
}

void PoiCategoriesSelectionDialog::listEntries(PoiVisibilityStore& store) {
    std::vector<PoiCategoryItem> categories;
    store.listCategories(categories, groupId_, source());
    for (const PoiCategoryItem& category : categories) {
        Entry entry;
        entry.id = category.categoryId;
        entry.favourites = category.favourites != 0;
        std::string title;
        if (!entry.favourites) {
            title = mapCategoryName(uint16_t(category.categoryId));
        } else if (int32_t(category.languageIndex) >= 0) {
            // The index is read as signed: 0xFFFFFFFF becomes -1 and selects the stored name
            // instead.
            title = presentString(int(category.languageIndex), 4);
        } else {
            title = category.name;
        }
        // Only a map category falls back to the icon table; a favourite category without an icon
        // keeps the empty name.
        const std::string icon = !category.icon.empty() || entry.favourites
                                     ? category.icon
                                     : categoryIconName(context().host.poiIcons(), uint16_t(category.categoryId));
        addRow(entry, std::move(title), icon, store.isCategoryVisible(category.categoryId, source()));
    }
}

void PoiCategoriesSelectionDialog::setShown(PoiVisibilityStore& store, const Entry& entry, bool shown) {
    store.setCategoryVisible(entry.id, shown, entry.favourites ? PoiSource::Favourites : PoiSource::MapPoi);
}

void PoiCategoriesSelectionDialog::announceChange() {
    context().host.poiVisibilityChanged(false);
    // The group screen below shows the new partial states.
    UIDialog* top = context().stack.top();
    if (top != nullptr && top != this) context().stack.prepareTop(top);
}

}  // namespace korvel
