// The thin position indicator beside a list: a rounded thumb over a saved
// copy of the pixels beneath, either shown while the content is longer
// than the track or fading in and out.
#pragma once

#include "core/threading/TimerSlot.h"
#include "ui/elements/BufferedElement.h"

#include <cstdint>

namespace korvel {

// What the bar shows the position of.
class ScrollBarSource {
public:
    virtual ~ScrollBarSource() = default;
    // The visible part's position, 0 to 100.
    virtual int scrollPercent() const = 0;
    // The content's whole length in pixels.
    virtual int contentLength() const = 0;
};

class ListScrollBar : public BufferedElement {
public:
    static constexpr int kMinThumb = 25;
    static constexpr uint16_t kMaxAlpha = 119;
    static constexpr uint16_t kAlphaStep = 17;
    static constexpr uint32_t kFadeStepMs = 42;
    static constexpr int kFadeSteps = 7;

    ListScrollBar();

    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using BufferedElement::setBounds;

    // Moves the thumb to the source's position and shows or hides the bar.
    void setPosition(bool show);
    // One step of a running fade (the fade timer's work).
    void fadeStep();

    const Rect& thumb() const { return thumb_; }
    // 1 fading in, 2 fading out, 0 none.
    int fadeDirection() const { return fadeDirection_; }

    ScrollBarSource* source = nullptr;
    int style = 1;
    uint16_t alpha = kMaxAlpha;
    uint8_t red = 18, green = 31, blue = 40;

private:
    static void onFadeTimer(uint32_t id, void* bar);
    void computeThumb(int change);
    void showBar(bool show);
    void stopFade();

    int contentLength_ = 0;
    Rect thumb_;
    int offset_ = 0;
    int trackTop_ = 0;
    int trackBottom_ = 0;
    int trackLength_ = 0;
    uint16_t fadeSteps_ = 0;
    int fadeDirection_ = 0;
    TimerSlot fadeTimer_;
    bool needsSave_ = true;
};

}  // namespace korvel
