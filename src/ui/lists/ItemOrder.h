// The orders that lists of items are sorted in. Each answers a negative
// number when a comes first, 0 when equal, positive otherwise.
#pragma once

#include <cstdint>

namespace korvel {

class VoiceRowItem;

// Lower sort fields first. Compared, not subtracted: a difference of two
// 32-bit fields can overflow and turn the order round.
constexpr int compareSortFields(int32_t a, int32_t b) {
    return (a > b) - (a < b);
}

// Voices by name, byte by byte (upper case before lower case).
int compareVoiceNames(const VoiceRowItem& a, const VoiceRowItem& b);

}  // namespace korvel
