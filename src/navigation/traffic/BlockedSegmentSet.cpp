/*
 * Reports failure only when the link map answers that it has no room.
 */
#include "navigation/traffic/BlockedSegmentSet.h"

namespace korvel {

bool BlockedSegmentSet::insert(LinkKey key, uint32_t roadClass) {
    return links_->insert(key, roadClass) != InsertResult::NoRoom;
}

}  // namespace korvel
