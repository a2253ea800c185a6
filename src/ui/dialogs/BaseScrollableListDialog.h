// A list screen whose whole page slides sideways to show another page (a
// folder of the file chooser): the picture of the old page moves out while
// the new list moves in over 700 ms, and a text stands in for an empty list.
#pragma once

#include "core/threading/Stopwatch.h"
#include "core/threading/TimerSlot.h"
#include "ui/dialogs/BaseDialog.h"
#include "ui/lists/ListPane.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <vector>

namespace korvel {

class BaseScrollableListDialog : public BaseDialog {
public:
    static constexpr int kSlideMs = 700;
    // The period of the slide's steps.
    static constexpr uint32_t kSlideStepMs = 25;

    BaseScrollableListDialog();
    ~BaseScrollableListDialog() override;

    const char* getClassName() const override { return "BaseScrollableListDialog"; }
    const char* getBaseClassName() const override { return "BaseScrollableListDialog"; }
    int getBaseDialogId() const override { return kBaseScrollableListDialog; }
    int getDialogId() const override { return kBaseScrollableListDialog; }
    void paint(RasterCanvas& canvas) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void onSwipe(int direction, int speed, UIPoint start, UIPoint end) override;

    // Fills the page that has slid in.
    virtual void fillPage(int /*direction*/) {}
    // Refreshes the items; called first by every refreshList.
    virtual void reloadItems() {}

    // Starts a slide of the page: 1 the new page comes from the left, 2
    // from the right. Ignored while one runs.
    void slide(int direction);
    // One step of a running slide (the slide timer's work).
    void slideStep();
    void refreshList();

    bool sliding() const { return sliding_; }
    const Rect& listRect() const { return listRect_; }

    ListPane listPane;
    MarkupTextPane emptyText;

private:
    static void onSlideTimer(uint32_t id, void* dialog);
    void placeList();

    int slideDirection_ = 1;
    Rect listRect_;
    bool sliding_ = false;
    int slideElapsedMs_ = 0;
    Rect snapshotRect_;
    std::vector<uint16_t> snapshot_;
    TimerSlot slideTimer_;
    Stopwatch slideClock_;
};

}  // namespace korvel
