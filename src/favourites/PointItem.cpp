#include "favourites/PointItem.h"

#include <algorithm>

namespace korvel {

void SortedPointList::append(std::unique_ptr<PointItem> item) {
    if (items_.size() == items_.capacity()) {
        items_.reserve(items_.size() + kGrowth);
    }
    items_.push_back(std::move(item));
}

void SortedPointList::sortByDistance() {
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
}

}  // namespace korvel
