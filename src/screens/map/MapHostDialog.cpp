#include "screens/map/MapHostDialog.h"

#include "ui/UiHost.h"

namespace korvel {

void setMapPaneActive(MapDrawingPane& pane, bool active) {
    if (active) {
        pane.drawingSuspended = false;
        if (pane.resumePending) {
            pane.resumeDrawing();
            pane.resumePending = false;
        }
        return;
    }
    pane.drawingSuspended = true;
    if (!pane.abortDrawing()) {
        uiHost().showRestartMessage(MapHostDialog::kDeadlockMessage);
    }
}

void MapHostDialog::setActive(bool active) {
    UIDialog::setActive(active);
    if (mapPane != nullptr) {
        setMapPaneActive(*mapPane, active);
    }
}

}  // namespace korvel
