// Activity without a known end: a block sliding back and forth in a bar,
// moved by the dialog's tick while the bar is visible.
#pragma once

#include "core/threading/Stopwatch.h"
#include "graphics/canvas/LinearGradient.h"
#include "ui/TickReceiver.h"
#include "ui/UIComponent.h"

#include <cstdint>

namespace korvel {

class UnknownProgressBar : public UIComponent, private TickReceiver {
public:
    UnknownProgressBar();
    // Leaves the dialog's tick list.
    ~UnknownProgressBar() override;

    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIComponent::setBounds;
    // Joins the tick list of the new parent's dialog.
    void setParent(UIComponent* parent) override;
    // One step of the block (the dialog's tick).
    void onTick() override;

    const Rect& block() const { return block_; }
    int step() const { return step_; }

    int penWidth = 0;
    int32_t interval = 0;
    int64_t elapsed = 0;

private:
    Rect block_;
    Rect bar_;
    int step_ = 0;
    Stopwatch clock_;
    bool firstPaint_ = true;
    uint32_t background_, outline_, from_, to_;
    LinearGradient leftGradient_, rightGradient_;
};

}  // namespace korvel
