// The list area of every list screen: the row container over the whole
// pane and a 2 mm scroll bar over the rows at the right edge (the left in
// right-to-left languages), shown while the content is taller than the
// pane. Input goes to the container.
#pragma once

#include "ui/UIComponent.h"
#include "ui/elements/ListScrollBar.h"
#include "ui/lists/ContainerPane.h"

#include <cstdint>

namespace korvel {

class ListPane : public UIComponent {
public:
    ListPane();
    ~ListPane() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    virtual void fling(int direction, int speed, UIPoint start, UIPoint end);
    // A swipe up or down that starts and ends on the pane flings the list;
    // false for any other swipe, which the dialog handles itself.
    bool flingSwipe(int direction, int speed, UIPoint start, UIPoint end);

    // Rebuilds the rows from the items and shows the first one at the top;
    // nothing before the pane's first layout.
    void updateScrollBar();
    // Follows the container; moving keeps the bar up.
    void followContainer(bool moving);

    ContainerPane& container() { return container_; }
    ListScrollBar& scrollBar() { return scrollBar_; }
    // While not 1, every layout hides the bar.
    uint8_t scrollBarSwitch = 1;

private:
    bool listMoving() { return container_.itemCount() > 0 && (container_.flinging() || container_.dragging()); }

    // The bar follows the container through this.
    class BarSource : public ScrollBarSource {
    public:
        explicit BarSource(ContainerPane& container) : container_(container) {}
        int scrollPercent() const override { return int(container_.scrollPercent()); }
        int contentLength() const override { return container_.contentHeight(); }

    private:
        ContainerPane& container_;
    };

    ListScrollBar scrollBar_;
    ContainerPane container_;
    BarSource barSource_{container_};
};

}  // namespace korvel
