/*
 * Passes a dialog's activation on to its map pane.
 */
#include "screens/map/MapHostDialog.h"

namespace korvel {

void setMapPaneActive(MapDrawingPane& pane, bool active) {
    if (active) {
        pane.drawingSuspended = false;
        // Without a pending resume, only the suspended flag is cleared.
        if (pane.resumePending) {
            pane.resumeDrawing();
            pane.resumePending = false;
        }
        return;
    }
    // Set before the abort, which waits for the thread.
    pane.drawingSuspended = true;
    pane.abortDrawing();
}

void MapHostDialog::setActive(bool active) {
    UIDialog::setActive(active);
    if (mapPane != nullptr) {
        setMapPaneActive(*mapPane, active);
    }
}

}  // namespace korvel
