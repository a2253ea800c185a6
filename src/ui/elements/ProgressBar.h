// A known progress: a filled part and a centred text (the percentage, or
// the percentage and the total size of a transfer), flat or rounded.
#pragma once

#include "ui/UIElement.h"

#include <cstdint>
#include <string>

namespace korvel {

class ProgressBar : public UIElement {
public:
    static constexpr size_t kMaxTextBytes = 99;
    // The language text that joins the percentage and the size.
    static constexpr int kProgressTextId = 510;

    ProgressBar();

    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;

    // Width of the filled part.
    int progressPixels() const;
    void updateText();
    // The transfer's sizes; 100 % when done equals total (even 0 of 0).
    void setProgress(uint64_t done, uint64_t total);
    // The filled part's right edge for the current percentage.
    void updateFill();

    const std::string& text() const { return text_; }

    Rect fillRect;
    int penWidth = 0;
    uint64_t percent = 0;
    bool showSizes = false;
    bool rounded = false;
    uint64_t doneBytes = 0;
    uint64_t totalBytes = 0;
    bool sizesKnown = false;
    int cornerRadius = 0;
    int radiusFactor = 1;

private:
    std::string text_;
};

}  // namespace korvel
