// The scrolling area of every list: it measures the row of every item
// once, keeps only the rows on screen as children, and scrolls them by pen
// drag, fling, the selection keys and the scroll bar. It can load the
// items' picture files in the background, one row per 25 ms tick, and
// shows a text while the list is empty. Items are borrowed; rows are made
// from them and deleted here.
#pragma once

#include "core/threading/Stopwatch.h"
#include "core/threading/TimerSlot.h"
#include "graphics/cache/ImageCache.h"
#include "ui/UIComponent.h"
#include "ui/lists/KineticScroller.h"
#include "ui/lists/ScrollSource.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class ListItem;
class ListScrollBar;
class UIRow;

class ContainerPane : public UIComponent, public ScrollSource {
public:
    // Pen movement below this many pixels does not scroll a pressed row.
    static constexpr int kDragThreshold = 16;
    static constexpr uint32_t kImageTickMs = 25;

    using FinishCallback = void (*)(void* context);

    ContainerPane();
    ~ContainerPane() override;

    void paint(RasterCanvas& canvas) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    // Rows are measured on the stack's canvas until a layout gives one.
    void joinStack(DialogStack& stack) override;
    void handleEvent(int kind, intptr_t key) override { handleKey(kind, int(key)); }
    void handlePointer(int kind, PointerEvent& event) override;

    // Borrows items (null for none); a non-zero emptyTextId that differs
    // from the stored one takes that language text for the empty list.
    void setItems(std::vector<ListItem*>* items, int emptyTextId);
    void relayout();
    void fill(int first);
    // The selection keys; 1 when a row was selected or the rows were
    // rebuilt with a selection.
    int handleKey(int action, int key);
    void fling(int direction, int speed, UIPoint start, UIPoint end);

    bool scrollToPercent(float percent) override;
    float scrollPercent() const override { return scrollPercent_; }
    int measureContent() override;

    // Stops a running fling.
    void stopScrolling() { scroller_.stop(); }
    bool flinging() const { return scroller_.running(); }
    // A step of the background image loading (the 25 ms timer calls it).
    void imageStep();

    std::vector<ListItem*>* items() const { return items_; }
    int itemCount() const { return items_ != nullptr ? int(items_->size()) : 0; }
    int firstIndex() const { return firstIndex_; }
    int lastIndex() const { return lastIndex_; }
    int selectedItem() const { return selectedItemIndex_; }
    void setSelectedItem(int index) { selectedItemIndex_ = index; }
    int scrollOffset() const { return scrollOffset_; }
    int maxScroll() const { return maxScroll_; }
    int contentHeight() const { return contentHeight_; }
    int firstRowTop() const { return firstRowTop_; }
    int spaceBelow() const { return spaceBelow_; }
    int rowHeightOf(int index) const;
    bool dragging() const { return dragging_; }
    bool emptyTextVisible() const { return emptyText_.isVisible(); }
    const std::string& emptyText() const { return emptyText_.text(); }
    int emptyTextId() const { return emptyTextId_; }
    UIRow* rowAt(int childIndex) const;
    // How many rows were built since the last reset of the count.
    uint64_t rowsBuilt() const { return rowsBuilt_; }
    void resetRowsBuilt() { rowsBuilt_ = 0; }

    ListScrollBar* scrollBar = nullptr;
    uint32_t holdThreshold = 0;
    bool lazyImages = false;
    // Copied into every row: right inset, left inset, scroll-bar width.
    int32_t rightInset = 0;
    int32_t leftInset = 0;
    int32_t scrollBarWidth = 0;
    void* finishContext = nullptr;
    FinishCallback finishCallback = nullptr;

private:
    // The container's own fling motion.
    class Scroller : public KineticScroller {
    public:
        explicit Scroller(ContainerPane& pane) : pane_(pane) {}
        float applyStep(int delta) override { return pane_.applyStep(delta); }
        bool onStep(float percent) override { return pane_.scrollToPercent(percent); }
        void onFinished() override;

    private:
        ContainerPane& pane_;
    };

    // One background load at a time. The cache reports to the request,
    // never to a row or an item that may be gone: the container detaches
    // the request before it lets go of the items, and applies the answer
    // itself, on its own thread.
    class ImageRequest : public ImageCacheListener {
    public:
        void onImageCacheEvent(int code) override { answer = code; }
        int answer = 0;
    };

    float applyStep(int delta);
    void deleteRows();
    UIRow* makeRow(int index);
    UIRow* rowUnder(UIPoint point) const;
    void stopImageTimer();
    static void onImageTimer(uint32_t id, void* pane);
    void applyImage(UIRow* row, ListItem* item);
    int paneHeight() const { return bounds_.bottom - bounds_.top + 1; }
    void moveSelectionDown();
    void moveSelectionUp();
    void changeSelection(int childIndex);
    void tellScrollBar();

    Scroller scroller_;
    std::vector<ListItem*>* items_ = nullptr;
    std::vector<std::unique_ptr<UIRow>> rows_;
    int spaceBelow_ = 0;
    int lastIndex_ = 0;
    int firstIndex_ = 0;
    RasterCanvas* canvas_ = nullptr;
    UIPoint lastPointer_{-1, -1};
    UIPoint pressPoint_{-1, -1};
    int uniformRowHeight_ = 0;
    int selectedItemIndex_ = -1;
    Stopwatch pressTime_;
    int firstRowTop_ = 0;
    std::vector<int> rowHeights_;
    int scrollOffset_ = 0;
    int maxScroll_ = 0;
    int contentHeight_ = 0;
    float scrollPercent_ = 0;
    UIRow* activeRow_ = nullptr;
    int dragAccum_ = 0;
    bool dragging_ = false;
    bool uniformHeights_ = true;
    TimerSlot imageTimer_;
    int nextImageIndex_ = 0;
    bool imageTimerActive_ = false;
    bool filling_ = false;
    // Painted by the container itself, so that its children are the rows.
    MarkupTextPane emptyText_;
    int emptyTextId_ = 0;
    bool captured_ = false;
    ImageRequest request_;
    uint64_t rowsBuilt_ = 0;
};

}  // namespace korvel
