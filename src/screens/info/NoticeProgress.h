// The progress element of the waiting notices: a line of text over a
// rounded progress bar that shows its percentage.
#pragma once

#include "ui/UIComponent.h"
#include "ui/elements/ProgressBar.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <string>

namespace korvel {

class NoticeProgress : public UIComponent {
public:
    NoticeProgress();
    ~NoticeProgress() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;

    // Percentages above 100 are shown as 100.
    void setPercent(uint64_t percent);
    void setCaption(const std::string& text);

    const std::string& caption() const { return caption_; }
    uint64_t percent() const { return bar.percent; }

    MarkupTextPane captionPane;
    ProgressBar bar;

private:
    std::string caption_;
};

}  // namespace korvel
