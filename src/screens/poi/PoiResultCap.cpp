/*
 * Collects search results up to a fixed limit and tracks the index of the worst one, so that a
 * full list can refuse most newcomers after one comparison. offer changes the list in place,
 * leaving it unsorted; sorted orders a copy.
 */
#include "screens/poi/PoiResultCap.h"

#include <algorithm>

namespace korvel {

bool PoiResultCap::worse(const PoiRecord& a, const PoiRecord& b) {
    if (a.rank != b.rank) return a.rank > b.rank;
    return a.distance > b.distance;
}

void PoiResultCap::findWorst() {
    worst_ = kept_.empty() ? -1 : 0;
    for (size_t i = 1; i < kept_.size(); ++i) {
        // Among equals the later one becomes the worst.
        if (!worse(kept_[size_t(worst_)], kept_[i])) worst_ = int(i);
    }
}

size_t PoiResultCap::farthestIndex() const {
    size_t farthest = 0;
    for (size_t i = 1; i < kept_.size(); ++i) {
        if (kept_[i].distance > kept_[farthest].distance) farthest = i;
    }
    return farthest;
}

bool PoiResultCap::offer(const SearchRecord& record) {
    if (record.type != kResultPoi) return false;
    const auto* poi = dynamic_cast<const PoiRecord*>(&record);
    if (poi == nullptr) return false;
    if (kept_.size() < kLimit) {
        kept_.push_back(*poi);
        // While the list grows, comparing with the old worst is enough; no full search is needed.
        if (worst_ < 0 || !worse(kept_[size_t(worst_)], *poi)) worst_ = int(kept_.size() - 1);
        return true;
    }
    // A favourite gets in without comparison, even when it is farther away than the one it
    // replaces.
    if (poi->isFavourite) {
        kept_[farthestIndex()] = *poi;
    } else {
        // With a worst of rank 2 at 300, a rank 2 result at 250 replaces it, while one at 300 is
        // refused.
        if (!worse(kept_[size_t(worst_)], *poi)) return false;
        kept_[size_t(worst_)] = *poi;
    }
    findWorst();
    return true;
}

void PoiResultCap::reset() {
    kept_.clear();
    worst_ = -1;
}

std::vector<PoiRecord> PoiResultCap::sorted() const {
    std::vector<PoiRecord> list = kept_;
    // The swapped arguments turn "worse" into "better first"; equal results keep their order in
    // the list.
    std::stable_sort(list.begin(), list.end(), [](const PoiRecord& a, const PoiRecord& b) { return worse(b, a); });
    return list;
}

}  // namespace korvel
