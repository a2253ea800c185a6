// A destination as a list row of the search and recent destinations
// screens: the recorded destination with its icon and a title that can
// carry the house number. The application records the destination it
// carries (RecentsDB::add) when a screen posts the item.
#pragma once

#include "search/RecentDestination.h"
#include "ui/lists/ListItem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class SearchResultItem : public RowItem {
public:
    SearchResultItem() = default;
    // A row of a recents entry with the type's icon; `mode` is the row's
    // mode value (what a pick of it does).
    static std::unique_ptr<SearchResultItem> fromRecent(const RecentDestination& destination, int32_t mode);

    // The destination text; with showNumber the title adds the house number
    // before it, as in "12, Landstrasse", or after it.
    void setText(const char* text) override;
    // Forgets the destination and the number, as a new item.
    void reset();

    RecentDestination destination;
    uint8_t numberFirst = 0;
    std::string titleWithNumber;
    std::string plainText;
};

}  // namespace korvel
