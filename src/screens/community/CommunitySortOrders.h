// The four orders in which the community screen lists category records.
// Each comparator answers a negative number when a goes first, 0 when the
// two are equal (also when either record is missing), else a positive one.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// The fields of a shared category that the sort orders read.
struct CommunityCategoryRecord {
    std::string name;
    int64_t timestamp = 0;
    int32_t votes = 0;
    float rating = 0;
};

// Older first.
int compareCommunityByDate(const CommunityCategoryRecord* a, const CommunityCategoryRecord* b);
// Names folded for case and accents; equal names by rating, lower first.
int compareCommunityByName(const CommunityCategoryRecord* a, const CommunityCategoryRecord* b);
// Fewer votes first; equal votes by rating, lower first.
int compareCommunityByVotes(const CommunityCategoryRecord* a, const CommunityCategoryRecord* b);
// Lower rating first; equal ratings by votes, fewer first.
int compareCommunityByRating(const CommunityCategoryRecord* a, const CommunityCategoryRecord* b);

}  // namespace korvel
