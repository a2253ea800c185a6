/*
 * Finds a link by segment, looking at no entry past the array when count exceeds it.
 */
#include "mapdata/LinkList.h"

namespace korvel {

int LinkList::indexOfSegment(uint32_t segment) const {
    const int n = count < kCapacity ? count : kCapacity;
    for (int i = 0; i < n; ++i)
        if ((links[i].link.linkId & 0x7FFFFFFF) == segment) return i;
    return -1;
}

}  // namespace korvel
