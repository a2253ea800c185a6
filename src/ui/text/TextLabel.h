// One line of text in one font and colour: left-aligned, right-aligned in a
// right-to-left interface, or centred, clipped to its columns. A text wider
// than the label becomes a marquee that, while the label is selected,
// scrolls one character per tick after a two-second pause and loops.
#pragma once

#include "ui/TickReceiver.h"
#include "ui/UIElement.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class Font;

class TextLabel : public UIElement, public TickReceiver {
public:
    static constexpr uint32_t kMarqueePauseMs = 2000;
    static constexpr int kDefaultPoints = 6;
    static constexpr const char* kMarqueeGap = "   ";

    TextLabel();
    ~TextLabel() override;

    // Null leaves a label that already has a text unchanged; the same text
    // again changes nothing, so a running marquee goes on.
    void setText(const char* text);
    // Lays the text out again after a change of font, size, colour or centring.
    void updateText();
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void setParent(UIComponent* parent) override;
    // A label without a font takes the regular face of the stack's canvas.
    void joinStack(DialogStack& stack) override;
    void paint(RasterCanvas& canvas) override;
    void onTick() override;

    const std::optional<std::string>& text() const { return text_; }
    const std::optional<std::string>& displayText() const { return displayText_; }
    int scrollOffset() const { return scrollOffset_; }
    bool isMarquee() const { return marquee_; }
    bool isScrolling() const { return scrolling_; }
    int baseline() const { return baseline_; }

    // Null until the label joins a shown dialog, unless its owner sets one.
    Font* font = nullptr;
    // Pixels; 0 takes 70 % of the height at the first setBounds.
    int fontSize = 0;
    uint32_t colour;
    bool centred = false;

private:
    void resetMarquee();

    std::optional<std::string> text_;
    std::optional<std::string> displayText_;
    int scrollOffset_ = -1;  // not laid out yet
    bool marquee_ = false;
    bool scrolling_ = false;
    uint32_t pauseElapsed_ = 0;
    int baseline_ = 0;
};

}  // namespace korvel
