#include "screens/map/MapHostDialog.h"

#include "ui/UiHost.h"

namespace korvel {

void MapHostDialog::setActive(bool active) {
    UIDialog::setActive(active);
    if (mapPane == nullptr) {
        return;
    }
    if (active) {
        mapPane->drawingSuspended = false;
        if (mapPane->resumePending) {
            mapPane->resumeDrawing();
            mapPane->resumePending = false;
        }
        return;
    }
    mapPane->drawingSuspended = true;
    if (!mapPane->abortDrawing()) {
        uiHost().showRestartMessage(kDeadlockMessage);
    }
}

}  // namespace korvel
