/*
 * Answers the POI side's questions about favourites by passing them on to the store and converting
 * ids between unsigned and signed. Visibility changes go straight to the store. Lists come back as
 * newly filled copies, of which only the visible categories stay in this object.
 */
#include "app/AppPoiFavourites.h"

#include "favourites/FavouritesDB.h"

namespace korvel {

void AppPoiFavourites::refreshVisibleGroups() {
    store_.refreshVisibleGroups();
}

void AppPoiFavourites::refreshVisibleCategories() {
    store_.refreshVisibleCategories();
}

std::optional<bool> AppPoiFavourites::groupVisible(uint32_t groupId) const {
    // An id above 2147483647 turns negative here: 4294967295 becomes -1, and the casts on the way
    // out turn -1 back into 4294967295.
    return store_.groupVisibility(int32_t(groupId));
}

const std::vector<FavouriteCategoryVisibility>* AppPoiFavourites::visibleCategories() const {
    // The one vector is refilled on every call, so references to its elements from an earlier call
    // no longer hold.
    categories_.clear();
    for (const FavouritesDB::CategoryRange& range : store_.categoryRanges()) {
        categories_.push_back(
            {uint32_t(range.categoryId), uint32_t(range.groupId), range.minDistance, range.maxDistance});
    }
    // Not null even when the store has no ranges; the vector is then empty.
    return &categories_;
}

void AppPoiFavourites::setGroupVisible(uint32_t groupId, bool visible) {
    store_.setGroupVisible(int32_t(groupId), visible);
}

void AppPoiFavourites::setCategoryVisible(uint32_t categoryId, bool visible) {
    store_.setCategoryVisible(int32_t(categoryId), visible);
}

std::vector<FavouriteGroupInfo> AppPoiFavourites::dynamicGroups() {
    std::vector<FavouriteGroupInfo> groups;
    for (const GroupRecord& group : store_.dynamicGroups()) {
        groups.push_back({uint32_t(group.groupID), uint32_t(group.resourceID), group.groupName, group.groupIcon});
    }
    return groups;
}

std::vector<FavouriteCategoryInfo> AppPoiFavourites::listCategories(uint32_t groupId) {
    std::vector<FavouriteCategoryInfo> categories;
    for (const CategoryRecord& category : store_.listCategories({int32_t(groupId)})) {
        categories.push_back({uint32_t(category.categoryId), uint32_t(category.groupId), uint32_t(category.resourceID),
                              category.name, category.icon});
    }
    return categories;
}

}  // namespace korvel
