/*
 * Orders voices by display name, folding the compare result to -1, 0 or 1.
 */
#include "ui/lists/ItemOrder.h"

#include "ui/lists/ListItem.h"

namespace korvel {

int compareVoiceNames(const VoiceRowItem& a, const VoiceRowItem& b) {
    const int order = a.displayName.compare(b.displayName);
    return (order > 0) - (order < 0);
}

}  // namespace korvel
