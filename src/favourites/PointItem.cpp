/*
 * Takes ownership of appended points and grows the list ten slots at a time.
 */
#include "favourites/PointItem.h"

namespace korvel {

void SortedPointList::append(std::unique_ptr<PointItem> item) {
    if (items_.size() == items_.capacity()) {
        items_.reserve(items_.size() + kGrowth);
    }
    items_.push_back(std::move(item));
}

}  // namespace korvel
