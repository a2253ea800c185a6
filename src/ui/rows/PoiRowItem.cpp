/*
 * Stores an entry's check state and, while tracking is 1, classifies the first change; unchecking
 * also clears partial.
 */
#include "ui/rows/PoiRowItem.h"

namespace korvel {

void SelectionState::set(bool nowChecked, bool nowPartial) {
    if (tracking == 1) {
        firstChange = !nowChecked ? kUnchecked : nowPartial ? kCheckedPartly : kCheckedFully;
        tracking = 0;
    }
    checked = nowChecked ? 1 : 0;
    partial = nowChecked && nowPartial ? 1 : 0;
}

}  // namespace korvel
