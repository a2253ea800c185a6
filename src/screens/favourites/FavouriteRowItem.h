// The category record of the favourites lists, shown as a generic row: its
// ids, name and description, kind and flags, icon file and the texts of
// its community publisher and owner.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <string>

namespace korvel {

class FavouriteRowItem : public RowItem {
public:
    static constexpr int32_t kCategoryKind = 9;

    struct Detail {
        std::string text;
    };

    int32_t categoryId = 0;
    int32_t groupId = 0;
    std::string name;
    std::string description;
    int32_t kind = kCategoryKind;
    uint32_t flags = 0;
    std::string iconFile;
    Detail publisher;
    Detail owner;
};

}  // namespace korvel
