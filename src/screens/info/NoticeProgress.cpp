/*
 * Stacks a caption over a progress bar in one component; layout() sets fonts, colours and bounds,
 * while the setters push new values into the two children between layouts.
 */
#include "screens/info/NoticeProgress.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

NoticeProgress::NoticeProgress() {
    bar.rounded = true;
    bar.radiusFactor = 4;
    addChild(&captionPane);
    addChild(&bar);
}

NoticeProgress::~NoticeProgress() {
    // Both children are members, so they are unlinked here, before their own destructors run.
    removeAllChildren();
}

void NoticeProgress::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    const int points = uiPointsToPixels(&canvas, 6);
    captionPane.attachCanvas(&canvas, boldFace(&canvas, points), points);
    captionPane.colour = UIScheme::current().OptionPaneTextColor;
    captionPane.align = kAlignCentre | kAlignMiddle;
    // The caption takes the upper half, the bar the lower one.
    const int middle = rect.top + (rect.bottom - rect.top + 1) / 2;
    // With rows 0 to 10, middle is 5: the caption gets rows 0 to 4 and the bar rows 5 to 10, the
    // odd row included.
    captionPane.setBounds(rect.left, rect.top, rect.right, middle - 1);
    captionPane.setText(caption_.c_str());
    bar.setBounds(rect.left, middle, rect.right, rect.bottom);
    bar.updateText();
    bar.updateFill();
}

void NoticeProgress::setPercent(uint64_t percent) {
    bar.percent = std::min<uint64_t>(percent, 100);
    bar.updateText();
    bar.updateFill();
}

void NoticeProgress::setCaption(const std::string& text) {
    if (caption_ == text) return;
    caption_ = text;
    captionPane.setText(caption_.c_str());
    invalidate();
}

}  // namespace korvel
