// What the POI visibility store asks of the favourites store: its groups and
// categories, their visibility and the web-fed point groups. The favourites
// library implements it; the store only reads and forwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// One entry of the favourites' visible-category table, indexed by
// category id; a category is shown when both scale limits are non-zero.
struct FavouriteCategoryVisibility {
    uint32_t categoryId = 0;
    uint32_t groupId = 0;
    uint32_t minScale = 0;
    uint32_t maxScale = 0;
};

struct FavouriteGroupInfo {
    uint32_t id = 0;
    uint32_t resourceId = 0;
    std::string name;
    std::string icon;
};

struct FavouriteCategoryInfo {
    uint32_t id = 0;
    uint32_t groupId = 0;
    uint32_t resourceId = 0;  // language text of the name; 0: the name itself
    std::string name;
    std::string icon;
};

class PoiFavouritesSource {
public:
    virtual ~PoiFavouritesSource() = default;

    virtual bool hasVisibleGroups() const = 0;
    virtual void refreshVisibleGroups() = 0;
    virtual bool hasVisibleCategories() const = 0;
    virtual void refreshVisibleCategories() = 0;
    // The visible byte of a group; empty when the group is unknown.
    virtual std::optional<bool> groupVisible(uint32_t groupId) const = 0;
    // The visible-category table, null while it is not built.
    virtual const std::vector<FavouriteCategoryVisibility>* visibleCategories() const = 0;
    virtual void setGroupVisible(uint32_t groupId, bool visible) = 0;
    virtual void setCategoryVisible(uint32_t categoryId, bool visible) = 0;
    virtual std::vector<FavouriteGroupInfo> dynamicGroups() = 0;
    virtual std::vector<FavouriteCategoryInfo> listCategories(uint32_t groupId) = 0;
};

}  // namespace korvel
