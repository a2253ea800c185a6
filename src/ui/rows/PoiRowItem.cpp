#include "ui/rows/PoiRowItem.h"

#include "ui/rows/GenericSelectionRowRenderer.h"

namespace korvel {

void SelectionState::set(bool nowChecked, bool nowPartial) {
    if (tracking == 1) {
        firstChange = !nowChecked ? kUnchecked : nowPartial ? kCheckedPartly : kCheckedFully;
        tracking = 0;
    }
    checked = nowChecked ? 1 : 0;
    partial = nowChecked && nowPartial ? 1 : 0;
}

UIRow* PoiRowItem::createRow() {
    return new GenericSelectionRowRenderer(this, false);
}

}  // namespace korvel
