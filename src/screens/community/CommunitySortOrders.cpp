/*
 * Compares category records for sorting, reducing each comparison to -1, 0 or 1. Name, votes and
 * rating fall through to a second field on a tie, while date has no second field, so records with
 * equal timestamps compare as equal.
 */
#include "screens/community/CommunitySortOrders.h"

#include "core/text/TextFold.h"

namespace korvel {

namespace {
// Compares without subtracting, which overflows for distant values.
template <typename T>
int threeWay(T a, T b) {
    // For 3 and 5 this gives 0 - 1 = -1. A rating that is NaN yields 0, as both comparisons are
    // false.
    return (a > b) - (a < b);
}
}  // namespace

int compareCommunityByDate(const CommunityCategoryRecord* a, const CommunityCategoryRecord* b) {
    if (a == nullptr || b == nullptr) return 0;
    return threeWay(a->timestamp, b->timestamp);
}

int compareCommunityByName(const CommunityCategoryRecord* a, const CommunityCategoryRecord* b) {
    if (a == nullptr || b == nullptr) return 0;
    const int byName = foldedCompare(a->name, b->name);
    // Only the sign of the folded comparison is kept, so its magnitude never reaches the caller.
    return byName != 0 ? threeWay(byName, 0) : threeWay(a->rating, b->rating);
}

int compareCommunityByVotes(const CommunityCategoryRecord* a, const CommunityCategoryRecord* b) {
    if (a == nullptr || b == nullptr) return 0;
    const int byVotes = threeWay(a->votes, b->votes);
    return byVotes != 0 ? byVotes : threeWay(a->rating, b->rating);
}

int compareCommunityByRating(const CommunityCategoryRecord* a, const CommunityCategoryRecord* b) {
    if (a == nullptr || b == nullptr) return 0;
    const int byRating = threeWay(a->rating, b->rating);
    return byRating != 0 ? byRating : threeWay(a->votes, b->votes);
}

}  // namespace korvel
