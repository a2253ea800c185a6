// The favourites store as the POI visibility store sees it: its groups and
// categories, their visibility and its web-fed groups.
#pragma once

#include "search/PoiFavouritesSource.h"

namespace korvel {

class FavouritesDB;

class AppPoiFavourites : public PoiFavouritesSource {
public:
    explicit AppPoiFavourites(FavouritesDB& store) : store_(store) {}

    // The store builds both tables when it is made and after every change.
    bool hasVisibleGroups() const override { return true; }
    void refreshVisibleGroups() override;
    bool hasVisibleCategories() const override { return true; }
    void refreshVisibleCategories() override;
    std::optional<bool> groupVisible(uint32_t groupId) const override;
    // A copy of the store's table, valid until the next call.
    const std::vector<FavouriteCategoryVisibility>* visibleCategories() const override;
    void setGroupVisible(uint32_t groupId, bool visible) override;
    void setCategoryVisible(uint32_t categoryId, bool visible) override;
    std::vector<FavouriteGroupInfo> dynamicGroups() override;
    std::vector<FavouriteCategoryInfo> listCategories(uint32_t groupId) override;

private:
    FavouritesDB& store_;
    mutable std::vector<FavouriteCategoryVisibility> categories_;
};

}  // namespace korvel
