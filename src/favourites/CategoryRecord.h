// One row of the "categories" table with the community data the bookkeeping
// keeps for it. Screens build their category rows from it.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

struct CategoryRecord {
    // The title shown: the language text of resourceID when it has one,
    // otherwise the name.
    std::string title() const;

    int32_t categoryId = 0;
    int32_t groupId = 0;
    std::string name;
    std::string description;
    bool readOnly = false;
    int32_t alertDistance = 1;
    int32_t minScale = 0;
    int32_t maxScale = 9;
    int32_t resourceID = 0;
    std::string icon;
    bool visible = true;
    int32_t categoryServerId = 0;
    int32_t favouriteCount = 0;
    uint32_t publisherId = 0;
    std::string publisherName;
    float rating = 0;
    bool collaborative = false;
    uint32_t lastUpdate = 0;
    uint32_t expireDate = 0;
    // 2 for a category a community shares (its bookkeeping holds it), else
    // 1; the point search fills it.
    int32_t origin = 1;
};

}  // namespace korvel
