// The base of the dialogs that show the live map: covering one stops the
// map drawing thread, uncovering it lets the thread draw again.
#pragma once

#include "screens/ScreenId.h"
#include "ui/DialogId.h"
#include "ui/UIDialog.h"

namespace korvel {

// What a dialog showing the map needs of its map pane.
class MapDrawingPane {
public:
    virtual ~MapDrawingPane() = default;
    // Asks the drawing thread to draw the pending frame again.
    virtual void resumeDrawing() = 0;
    // Aborts the drawing in progress and waits for the thread; a thread
    // that does not stop asks the program for a restart.
    virtual void abortDrawing() = 0;

    bool drawingSuspended = false;
    bool resumePending = false;
};

// A dialog showing the pane became active (the drawing resumes) or was
// covered (the drawing stops; a thread that does not stop asks for a restart).
void setMapPaneActive(MapDrawingPane& pane, bool active);

class MapHostDialog : public UIDialog {
public:
    static constexpr const char* kDeadlockMessage = "Deadlock, can't abort drawing thread";

    int getBaseDialogId() const override { return kMapHostDialog; }
    void setActive(bool active) override;
    // The map is drawn by its view's thread while the pen drags it.
    bool drawsWhileDragging() const override { return true; }

protected:
    // The pane the dialog shows; not owned.
    MapDrawingPane* mapPane = nullptr;
};

}  // namespace korvel
