// The paged grid of icon cells inside the grid menus and pop-up menus. It
// makes one cell per shown item of a menu table, arranges them column by
// column in pages side by side, picks the icon size that fits, moves a
// focus with the keys, chooses a cell on tap or the select key, and turns
// pages with its page buttons, page keys or a drag of the content, which
// then slides to whole cells or springs back from the ends.
#pragma once

#include "core/threading/Stopwatch.h"
#include "core/threading/TimerSlot.h"
#include "ui/UIComponent.h"
#include "ui/elements/PageButton.h"
#include "ui/grid/GridArrangement.h"
#include "ui/grid/GridMenuTable.h"
#include "ui/grid/IconGridButton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class DialogStack;
class UIDialog;

// A caption that replaces an item's language text.
struct CaptionOverride {
    int commandId = 0;
    std::string caption;
};

class IconGrid : public UIComponent {
public:
    // "None" for positions, targets and focus requests.
    static constexpr int kNone = 2147483647;
    static constexpr int kMenuGap = 3;
    static constexpr int kCaptionTable = 6;
    static constexpr uint32_t kAnimationPeriodMs = 50;
    static constexpr int kSlideMs = 700;
    // Page keys.
    static constexpr int kKeyPreviousPage = -15;
    static constexpr int kKeyNextPage = -14;
    // The caption alignment of every cell.
    static constexpr uint32_t kCaptionAlign = 0x85;

    // The owner's callback: the top dialog, the chosen command and how long
    // the cell was held (milliseconds, 0 when unknown).
    using ChooseCallback = std::function<void(UIDialog* top, int commandId, uint32_t holdMs)>;

    // perPage below two counts as two. The grid serves the stack its dialog is shown on.
    IconGrid(const GridMenuTable* table, int perPage, ChooseCallback onChoose, int popupStyle);
    ~IconGrid() override;
    IconGrid(const IconGrid&) = delete;
    IconGrid& operator=(const IconGrid&) = delete;

    const char* getClassName() const override { return "IconGrid"; }
    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;

    // Re-reads the captions.
    virtual void refresh();
    // A release at releasePoint; 0 while an animation runs.
    virtual int click(UIPoint pressPoint, UIPoint releasePoint);
    // Focuses the cell, then presses (or releases) at its centre.
    virtual void tapCell(int index, bool release);
    // The first enabled focused cell, -1 for none.
    virtual int focusedIndex() const;

    bool isHidden(int commandId) const;
    void hide(int commandId) {
        if (!isHidden(commandId)) hiddenIds.push_back(commandId);
    }
    // Shows a hidden item again from the next layout on.
    void reveal(int commandId);
    // Adds or replaces the caption shown for a command.
    void setCaptionOverride(int commandId, std::string caption);
    const CaptionOverride* captionOverride(int commandId) const;
    void clearCells();
    void setFocus(int index);
    void pressAt(UIPoint point, bool pressed);
    void moveTo(int x);
    void updateCells();
    void updateArrows();
    void pageForward();
    void pageBackward();
    // The visible cell under the point, -1 for none.
    int cellIndexAt(UIPoint point) const;
    // One step of the running animation (the animation timer calls these).
    void slideStep();
    void springStep();

    bool animating() const { return slideRunning_ || springRunning_; }
    bool slideRunning() const { return slideRunning_; }
    bool springRunning() const { return springRunning_; }
    int cellCount() const { return int(cells_.size()); }
    IconGridButton* cell(int index) const;
    IconGridButton* cellByCommand(int commandId) const;
    const Rect& content() const { return content_; }
    int focus() const { return focus_; }
    int firstVisible() const { return firstVisible_; }
    int lastVisible() const { return lastVisible_; }
    int perPage() const { return perPage_; }
    int itemCount() const { return itemCount_; }
    int gap() const { return gap_; }
    int iconSize() const { return iconSize_; }
    bool landscape() const { return landscape_; }
    const GridMenuTable* table() const { return table_; }

    PageButton prevArrow;
    PageButton nextArrow;
    // Items not to show, by command; the owner fills it.
    std::vector<int> hiddenIds;
    // The item shown at each position of the landscape arrangement; empty
    // for the table's order.
    std::vector<int> landscapeOrder;

private:
    static constexpr UIPoint kNoPoint{-1, -1};

    static void onAnimationTimer(uint32_t id, void* grid);
    void createCells(RasterCanvas& canvas);
    void arrange();
    void assignIconNames();
    void resetGesture();
    void resetSlide();
    void drag(int dx);
    void snap();
    void startSlide(int direction);
    void endSlide();
    void startSpring(int direction);
    void endSpring();
    void endAnimation();
    void pagePress(PageButton& arrow, int kind);
    void choose(IconGridButton& cell);
    void verticalKey(int kind, int code);
    void horizontalKey(int kind, int code);
    IconGridButton* focusedCell() const { return cell(focus_); }
    int columnOf(int index) const;
    // The content position nearest to x that starts a column at the left edge.
    int columnPosition(int x) const;
    UIPoint centreOf(int index) const;
    bool arrowHit(const PageButton& arrow, UIPoint point) const;

    const GridMenuTable* table_;
    int itemCount_ = 0;
    int perPage_;
    ChooseCallback onChoose_;
    int popupStyle_;
    int gap_;
    std::vector<std::unique_ptr<IconGridButton>> cells_;
    std::vector<CaptionOverride> overrides_;

    GridArrangement arrangement_;
    Rect content_;
    Rect viewRect_;
    RasterCanvas* canvas_ = nullptr;
    bool hasCells_ = false;
    bool landscape_ = false;
    int iconSize_ = 0;
    int focus_ = -1;
    int firstVisible_ = -1;
    int lastVisible_ = -1;
    int dragThreshold_ = 15;

    // The gesture: where the pointer went down, up, and the last drag step.
    int dragDirection_ = 0;
    UIPoint pressPoint_ = kNoPoint;
    UIPoint releasePoint_ = kNoPoint;
    UIPoint dragPoint_ = kNoPoint;
    Stopwatch pressClock_;

    bool springRunning_ = false;
    int springDirection_ = 0;
    float springVelocity_ = 0;
    float springForce_ = 0;
    float springDoubled_ = 0;
    int springPosition_ = kNone;
    int springTarget_ = kNone;

    bool slideRunning_ = false;
    int slideDirection_ = 0;
    int64_t slideElapsed_ = 0;
    int slidePosition_ = kNone;
    int slideTarget_ = kNone;
    int slideFocusAtEnd_ = kNone;
    int slideDuration_ = kSlideMs;
    Stopwatch slideClock_;
    TimerSlot animationTimer_;
};

}  // namespace korvel
