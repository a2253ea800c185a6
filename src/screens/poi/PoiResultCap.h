// The POI list keeps at most 40 results of a search, so a dense area costs
// a bounded list. Once full, a nearer map POI replaces the worst kept one
// (the greatest rank, among equal ranks the greatest distance) and a
// favourite replaces the farthest; after every replacement the worst is
// searched again, so the next comparison never meets a stale worst.
#pragma once

#include "search/SearchResult.h"

#include <cstddef>
#include <vector>

namespace korvel {

class PoiResultCap {
public:
    static constexpr size_t kLimit = 40;

    // Offers a search record; only POI records (type 4) can be kept.
    // Returns whether it was kept.
    bool offer(const SearchRecord& record);
    void reset();

    // The kept results in ascending (rank, distance), the nearest first.
    std::vector<PoiRecord> sorted() const;
    size_t size() const { return kept_.size(); }
    // The index of the worst kept result; -1 while nothing is kept.
    int worstIndex() const { return worst_; }

private:
    static bool worse(const PoiRecord& a, const PoiRecord& b);
    void findWorst();
    size_t farthestIndex() const;

    std::vector<PoiRecord> kept_;
    int worst_ = -1;
};

}  // namespace korvel
