/*
 * A one-line text field that is edited only at its end. Key-downs change text_ through insert and
 * deleteLast, then layoutText derives from it what paint needs: the visible part, the font size
 * and the caret's position. layoutText has no effect on these until setBounds has given the field
 * its size. The font may be missing until the field joins a dialog stack, so the measuring and
 * drawing code checks for it.
 */
#include "ui/text/EditField.h"

#include "core/text/TextFold.h"
#include "core/text/TextUtil.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/UIDialog.h"
#include "ui/text/UiFonts.h"
#include "ui/text/Utf8Characters.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
namespace {

// The caret blinks every 300 ms, in whole ticks.
constexpr int kBlinkTicks = 300 / int(TickReceiver::kTickPeriod);
// Characters from here up keep the case they were typed in.
constexpr uint32_t kFirstWideCharacter = 0x700;

}  // namespace

EditField::EditField(int maxChars)
    : maxChars_(std::max(maxChars, 0)),
      // Four bytes a character, so a text of maxChars characters always fits.
      capacity_(size_t(maxChars_) * 4) {
    reset();
}

EditField::~EditField() {
    if (parent_ != nullptr) {
        parent_->unregisterEvent(this);
    }
}

// The font size of 0 keeps layoutText from laying anything out until setBounds chooses a real one.
// The preset and the hint are not touched.
void EditField::reset() {
    text_.clear();
    display_.clear();
    mask_.clear();
    font_ = regularFaceAt(stackCanvas(), kDefaultPoints);
    caretVisible_ = false;
    blinkTicks_ = 0;
    capitaliseNext_ = false;
    lastChar_ = 0;
    fontSize_ = 0;
    focused = false;
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().EditBackgroundColor;
    mode = kEditWords;
    centred = false;
}

// Null leaves the text as it is. A longer text is cut between characters, never inside a UTF-8
// sequence.
void EditField::setText(const char* text) {
    if (text == nullptr) {
        return;
    }
    text_ = std::string(characterPrefix(text, size_t(maxChars_), capacity_));
    // With no last typed character, foldCase judges the start of a word by the end of text_.
    lastChar_ = 0;
    if (mode == kEditPassword) {
        rebuildMask(text_);
    }
    if (!bounds_.isEmpty()) {
        layoutText(false, false);
        invalidate();
    }
}

// A caret of 0.8 mm at 120 dpi is 3.78 pixels, rounded to 4. A field 40 pixels high gets font
// sizes from 22 to 28.
void EditField::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIComponent::setBounds(left, top, right, bottom);
    const RasterCanvas* canvas = stackCanvas();
    const double pixelsPerMm = (canvas != nullptr ? canvas->dpi : 120) / 25.4;
    caretSize_ = int(0.8 * pixelsPerMm + 0.5);
    const int height = bottom - top + 1;
    inset = std::max(kMinInset, height / 8);
    maxFontSize_ = height * 70 / 100;
    minFontSize_ = height * 55 / 100;
    // Room for the text beside caret and insets: with right - left = 200, a caret of 4 and an
    // inset of 5 it is 200 - 4 - 9 - 6 = 181.
    textAreaWidth_ = (right - left) - caretSize_ - 9 - 2 * (inset - 2);
    // Starts from the largest size, so a field that became wider gets its big text back;
    // layoutText shrinks it where needed.
    fontSize_ = maxFontSize_;
    layoutText(false, true);
}

void EditField::joinStack(DialogStack& stack) {
    UIComponent::joinStack(stack);
    if (font_ != nullptr) {
        return;
    }
    font_ = regularFaceAt(&stack.canvas(), kDefaultPoints);
    // Laid out before: again, with the font and the canvas's DPI.
    if (!bounds_.isEmpty()) {
        setBounds(bounds_);
    }
}

void EditField::setParent(UIComponent* parent) {
    UIComponent::setParent(parent);
    registerEvent(this);
}

// In the word modes the first letter of a word is raised and the others lowered. capitaliseNext_
// stays set until a character key is released: typing a gives A, and a b pressed before that
// release gives B, but after it b.
uint32_t EditField::foldCase(uint32_t character) {
    const bool wordStart = text_.empty() || lastChar_ == ' ' || text_.back() == ' ' || capitaliseNext_;
    if (mode == kEditName) {
        // A name keeps the capitals typed; only its first letter is raised.
        return text_.empty() && character < kFirstWideCharacter ? toUpperChar(character) : character;
    }
    const bool words = mode == kEditWords || mode == kEditDigits;
    if (character >= kFirstWideCharacter) {
        capitaliseNext_ = capitaliseNext_ || (words && wordStart);
        return character;
    }
    if (words) {
        if (wordStart) {
            capitaliseNext_ = true;
            return toUpperChar(character);
        }
        return toLowerChar(character);
    }
    return mode == kEditCapitals ? toUpperChar(character) : toLowerChar(character);
}

// Counts characters, not bytes, so a two-byte letter still shows as one mask character.
void EditField::rebuildMask(const std::string& of) {
    mask_.clear();
    for (int i = characterCount(of); i > 0; --i) mask_ += kMaskCharacter;
}

// A character that is no digit in digit mode, cannot be encoded or no longer fits is dropped
// without notice.
void EditField::insert(uint32_t character) {
    if (mode == kEditDigits && (character < '0' || character > '9')) {
        return;
    }
    const std::optional<std::string> encoded = utf8FromCodePoint(foldCase(character));
    if (!encoded || characterCount(text_) >= maxChars_ || text_.size() + encoded->size() > capacity_) {
        return;
    }
    text_ += *encoded;
    // Keeps the character as typed, before case folding; foldCase only looks for a space.
    lastChar_ = character;
    if (mode == kEditPassword) {
        rebuildMask(text_);
    }
}

// Removes a whole character, however many bytes it has, and then reads lastChar_ back from the new
// end. Deleting the c of "ab c" leaves a space there, so the next letter starts a word again.
void EditField::deleteLast() {
    if (text_.empty()) {
        return;
    }
    text_.erase(lastCharacterStart(text_));
    lastChar_ = 0;
    if (!text_.empty()) {
        uint16_t length = 0;
        const size_t start = lastCharacterStart(text_);
        lastChar_ = decodeUtf8Char(std::string_view(text_).substr(start), &length);
    }
    if (mode == kEditPassword) {
        rebuildMask(text_);
    }
}

// Text changes at key-down, where the font can only shrink; it may grow again when Backspace is
// released, so the size does not jump during the deletion.
void EditField::handleEvent(int kind, intptr_t key) {
    if (kind == kEventKindKeyDown) {
        const bool editing =
            key == ENKey_Backspace || key == ENKey_Delete || (key >= ENKey_FirstCharacter && key < 0xFFFF);
        // This comes before the edit, while text_ is still empty. Backspace then only removes the
        // preset, as there is no character to delete.
        if (editing && text_.empty() && presetText) {
            // The highlighted preset is replaced by what is typed, or cleared.
            presetText.reset();
        }
        if (key == ENKey_Backspace || key == ENKey_Delete) {
            deleteLast();
            layoutText(false, true);
        } else if (key >= ENKey_FirstCharacter && key < 0xFFFF) {
            insert(uint32_t(key));
            layoutText(false, false);
        }
    } else if (kind == kEventKindKeyUp) {
        if (key >= ENKey_FirstCharacter) {
            capitaliseNext_ = false;
            layoutText(false, false);
        } else if (key == ENKey_Backspace) {
            layoutText(true, false);
        }
    }
    invalidate();
}

// Leaves the font set to the measured size, so callers that draw afterwards must set their own
// size again.
int EditField::widthOf(const std::string& text, int size) {
    if (font_ == nullptr) {
        return 0;
    }
    font_->setPixelSize(size);
    return font_->textWidth(text.c_str(), false, true);
}

int EditField::hintSize() {
    // The hint stands beside the caret, so the caret and a gap of 4 are taken off the room.
    const int room = textAreaWidth_ - caretSize_ - 4;
    int size = fontSize_;
    while (size > 1 && widthOf(hint, size) > room) --size;
    return size;
}

// Fits the text in two steps: first by font size, between minFontSize_ and maxFontSize_, then by
// cutting characters at the front. With grow false the size can only go down.
void EditField::layoutText(bool grow, bool fit) {
    if (font_ != nullptr) {
        font_->setPixelSize(fontSize_);
    }
    // A zero here means that setBounds has not yet given a usable size.
    if (textAreaWidth_ == 0 || minFontSize_ == 0 || maxFontSize_ == 0 || fontSize_ == 0) {
        return;
    }
    truncated_ = false;
    const bool password = mode == kEditPassword;
    const std::string& shown = password ? mask_ : (!text_.empty() || !presetText ? text_ : *presetText);
    // Nothing typed: the caret goes just behind the preset, or at the starting edge when there is
    // none.
    if (shown.empty()) {
        display_ = presetText.value_or(std::string());
        displayWidth_ = widthOf(display_, fontSize_);
        caretX_ = rightToLeft() ? bounds_.right - displayWidth_ - inset - 4 : bounds_.left + displayWidth_ + inset + 4;
        return;
    }
    display_ = shown;
    int width = widthOf(display_, fontSize_);
    if (fontSize_ > minFontSize_ && width > textAreaWidth_ && (!grow || fit)) {
        while (fontSize_ > minFontSize_ && width > textAreaWidth_) {
            width = widthOf(display_, --fontSize_);
        }
    } else if (grow && fontSize_ < maxFontSize_ && width < textAreaWidth_) {
        // Tries the next size before taking it, so the text never ends up wider than its area.
        while (fontSize_ < maxFontSize_ && widthOf(display_, fontSize_ + 1) <= textAreaWidth_) {
            ++fontSize_;
        }
        width = widthOf(display_, fontSize_);
    }
    if (width > textAreaWidth_) {
        // Leading characters go until the tail fits.
        const std::vector<size_t> starts = characterStarts(display_);
        size_t dropped = 0;
        // The end stays visible because that is where typing happens. If only six letters of "Main
        // Street" fit, "Street" is shown. The last character is kept even when it is too wide by
        // itself.
        while (dropped + 1 < starts.size() && width > textAreaWidth_) {
            ++dropped;
            width = widthOf(display_.substr(starts[dropped]), fontSize_);
        }
        display_ = display_.substr(starts[dropped]);
        truncated_ = true;
    }
    displayWidth_ = widthOf(display_, fontSize_);
    const int margin = (textAreaWidth_ - displayWidth_) / 2;
    if (!truncated_) {
        caretX_ = rightToLeft() ? bounds_.right - caretSize_ - displayWidth_ - inset - 4
                                : bounds_.left + displayWidth_ + inset + 4;
    } else if (!rightToLeft()) {
        caretX_ = bounds_.left + margin + displayWidth_ + 4;
    } else {
        caretX_ = std::max(bounds_.right - margin - caretSize_ - displayWidth_ - 4, bounds_.left);
        if (fontSize_ == minFontSize_) {
            // Puts the caret in the middle of the space left of the text: with the left edge at 0,
            // caretX_ 20 and a caret of 4, it moves to 21 / 2 - 2 = 8.
            caretX_ = (caretX_ - bounds_.left + 1) / 2 - caretSize_ / 2 + bounds_.left;
        }
    }
    if (font_ != nullptr) {
        font_->setPixelSize(fontSize_);
    }
}

void EditField::paint(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    if (font_ != nullptr) {
        // Measuring may have left the font at another size, so it is set again before drawing.
        font_->setPixelSize(fontSize_);
        font_->verticalCentring = 0;
        font_->horizontalCentring = 0;
    }
    canvas.setFont(font_);
    const bool selected = hasFlag(kFlagSelected);
    canvas.penWidth = 1;
    canvas.setStrokeColor(selected && focused ? scheme.EditSelectedBorderColor : scheme.EditBorderColor);
    canvas.setFillColor(scheme.EditBackgroundColor);
    canvas.drawRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    // The empty box is drawn even without a font; all that follows needs one.
    if (font_ == nullptr) {
        return;
    }

    const int baseline = font_->centredBaseline(TextRect{bounds_.left, bounds_.top, bounds_.right, bounds_.bottom});
    int x = rightToLeft() ? bounds_.right - displayWidth_ - inset : bounds_.left + inset;
    int caretX = caretX_;
    // A centred text ignores the caret position from layoutText and takes the caret right behind
    // itself.
    if (centred && !display_.empty()) {
        x = (bounds_.left + bounds_.right) / 2 - displayWidth_ / 2;
        caretX = x + displayWidth_ + 2;
    }
    // Just one of three is drawn: the text, else the highlighted preset, else the hint.
    if (!text_.empty()) {
        canvas.setStrokeColor(scheme.EditTextColor);
        canvas.drawText(display_.c_str(), x, baseline, true);
    } else if (presetText && !presetText->empty()) {
        const int boxLeft = rightToLeft() ? x - 2 : std::max(x - 2, bounds_.left + 2);
        const int boxRight = rightToLeft() ? bounds_.right - 2 : std::min(x + displayWidth_ + 2, bounds_.right - 2);
        canvas.setFillColor(scheme.EditSelectColor);
        canvas.fillRect(boxLeft, bounds_.top + 2, boxRight, bounds_.bottom - 2);
        canvas.setStrokeColor(scheme.EditSelectTextColor);
        canvas.drawText(display_.c_str(), x, baseline, true);
        if (rightToLeft()) {
            caretX = boxLeft - caretSize_ - 2;
        }
    } else if (!hint.empty()) {
        // The hint has a size of its own, so its baseline is computed anew and the field's size is
        // put back afterwards.
        font_->setPixelSize(hintSize());
        const int hintBaseline =
            font_->centredBaseline(TextRect{bounds_.left, bounds_.top, bounds_.right, bounds_.bottom});
        canvas.setStrokeColor(scheme.ListRowGrayedTextColor);
        canvas.drawText(hint.c_str(), rightToLeft() ? bounds_.left + inset : x + caretSize_ + 4, hintBaseline, true);
        font_->setPixelSize(fontSize_);
    }
    if (selected && caretSize_ > 0) {
        const int top = (bounds_.top + bounds_.bottom) / 2 - caretSize_ / 2;
        canvas.setStrokeColor(scheme.EditCaretColor);
        canvas.setFillColor(scheme.EditCaretColor);
        // The caret blinks between a filled square and its bare outline, and a true caretVisible_
        // selects the outline. Solid filling is restored for whatever is drawn next.
        if (caretVisible_) {
            canvas.fillMode = RasterCanvas::kNone;
        }
        canvas.drawRect(caretX, top, caretX + caretSize_ - 1, top + caretSize_ - 1);
        canvas.fillMode = RasterCanvas::kSolid;
    }
}

// Ticks count only while the field is selected and visible; otherwise the blink stands still and
// causes no repaints.
void EditField::onTick() {
    if (!hasFlag(kFlagSelected) || !isVisible()) {
        return;
    }
    if (++blinkTicks_ >= kBlinkTicks) {
        caretVisible_ = !caretVisible_;
        blinkTicks_ = 0;
        invalidate();
    }
}

}  // namespace korvel
