/*
 * Shows one line of text and scrolls it in a loop while it is too wide and the label is selected.
 * setText, setBounds and joinStack lead to updateText, which measures the text, fixes the baseline
 * and stores the string that paint draws. It measures nothing until bounds, text and font are all
 * there, so these calls may come in any order. After that onTick only moves the offset and asks
 * for repaints.
 */
#include "ui/text/TextLabel.h"

#include "core/text/TextFold.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/DialogStack.h"
#include "ui/UIComponent.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

// The colour is read once here; a later change of scheme does not reach it.
TextLabel::TextLabel() : colour(UIScheme::current().ListRowTextColor) {}

TextLabel::~TextLabel() {
    if (parent_ != nullptr) {
        parent_->unregisterEvent(this);
    }
}

void TextLabel::setText(const char* text) {
    // Null keeps a text that is already set and otherwise gives an empty one. An unchanged text
    // returns early, so a running marquee is not restarted.
    if (text_ && (text == nullptr || *text_ == text)) {
        return;
    }
    text_ = text != nullptr ? std::string(text) : std::string();
    updateText();
}

void TextLabel::resetMarquee() {
    scrollOffset_ = 0;
    pauseElapsed_ = 0;
    scrolling_ = false;
}

void TextLabel::updateText() {
    marquee_ = false;
    if (!bounds_.isEmpty() && text_ && font != nullptr) {
        font->setPixelSize(fontSize);
        baseline_ = font->centredBaseline(TextRect{bounds_.left, bounds_.top, bounds_.right, bounds_.bottom});
        const int width = font->textWidth(text_->c_str(), false, true);
        marquee_ = width > bounds_.right - bounds_.left + 1;
        // A text too wide is stored twice with a gap between, so the second copy comes in as the
        // first scrolls out.
        displayText_ = marquee_ ? *text_ + kMarqueeGap + *text_ : *text_;
    }
    resetMarquee();
    invalidate();
}

void TextLabel::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    if (fontSize == 0) {
        // Only a size of 0 is derived: a height of 30 gives 21. Later calls keep that size,
        // whatever the height.
        fontSize = (bottom - top + 1) * 70 / 100;
    }
    updateText();
}

void TextLabel::setParent(UIComponent* parent) {
    // A label taken out of its row (a row that empties itself before it is
    // deleted) leaves the dialog's ticks while the way up is still there:
    // the dialog must not tick it after it is gone.
    if (parent_ != nullptr && parent != parent_) parent_->unregisterEvent(this);
    UIElement::setParent(parent);
    registerEvent(this);
}

void TextLabel::joinStack(DialogStack& stack) {
    // A font already set is kept.
    if (font != nullptr) {
        return;
    }
    font = regularFaceAt(&stack.canvas(), kDefaultPoints);
    // Text and bounds set earlier could not be measured without a font, so it is done now.
    if (!bounds_.isEmpty()) {
        updateText();
    }
}

void TextLabel::paint(RasterCanvas& canvas) {
    if (font == nullptr || !displayText_) {
        return;
    }
    font->verticalCentring = 0;
    font->horizontalCentring = 0;
    if (font->face() != nullptr && font->pixelSize() != fontSize) {
        font->setPixelSize(fontSize);
    }
    canvas.setFont(font);
    canvas.setStrokeColor(colour);

    // Only the columns are narrowed: a tall text may overflow vertically.
    const ClipRect saved = canvas.clipRect();
    ClipRect clip = saved;
    // Bounds partly or wholly off the canvas give a narrower or empty clip, never one with x1
    // below x0.
    clip.x0 = std::clamp(bounds_.left, 0, canvas.width());
    clip.x1 = std::clamp(bounds_.right + 1, clip.x0, canvas.width());
    clip.y0 = std::clamp(clip.y0, 0, canvas.height());
    clip.y1 = std::clamp(clip.y1, clip.y0, canvas.height());
    canvas.setClipRect(clip);

    const char* text = displayText_->c_str();
    if (centred && scrollOffset_ == 0 && !marquee_) {
        font->horizontalCentring = 1;
        canvas.drawText(text, (bounds_.left + bounds_.right) >> 1, baseline_, true);
        // Centring is a setting of the font, so it is put back before other text is drawn with it.
        font->horizontalCentring = 0;
    } else if (!hasFlag(kFlagRightToLeft)) {
        canvas.drawTextFrom(text, bounds_.left + 1, baseline_, std::max(scrollOffset_, 0));
    } else {
        const int width = font->textWidth(text, false, true);
        canvas.drawTextFrom(text, bounds_.right - width, baseline_, std::max(scrollOffset_, 0));
    }
    canvas.setClipRect(saved);
}

void TextLabel::onTick() {
    if (marquee_ && hasFlag(kFlagSelected)) {
        pauseElapsed_ += kTickPeriod;
        if (!scrolling_) {
            if (pauseElapsed_ >= kMarqueePauseMs) {
                // No repaint is needed: the picture standing during the pause is the same as at
                // offset 0.
                scrolling_ = true;
                scrollOffset_ = 0;
            } else {
                pauseElapsed_ += 1;
            }
            return;
        }
        // Offset n + 3 shows the second copy from its start, the same
        // picture as offset 0, so the loop is seamless.
        const int n = utf8CharCount(text_.value_or(std::string()));
        // For five characters the offset climbs one step a tick to 8; the tick after that begins
        // the pause with the picture left standing.
        if (scrollOffset_ <= n + 2) {
            ++scrollOffset_;
        } else {
            scrolling_ = false;
            pauseElapsed_ = 0;
        }
        invalidate();
        return;
    }
    // Losing the selection brings the text back to its start with one repaint; later ticks find
    // offset 0 and do nothing.
    if (scrollOffset_ != 0) {
        resetMarquee();
        invalidate();
    }
}

}  // namespace korvel
