// The one-line text input: characters arrive one key at a time and are
// appended at the end, in the case the field's mode asks for; the font
// shrinks down to a minimum as the text grows, and when even that is too
// wide the tail of the text is shown. Passwords show one mask character
// per character; a square caret blinks while the field is selected.
#pragma once

#include "ui/TickReceiver.h"
#include "ui/UIComponent.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class Font;

enum EditMode : int {
    kEditWords = 0,  // first letter of each word capitalised
    kEditCapitals = 1,
    kEditLower = 2,
    kEditName = 3,      // first letter of the text capitalised, the rest as typed
    kEditDigits = 4,    // digits only, words capitalised as in kEditWords
    kEditPassword = 5,  // lower case, shown masked
};

class EditField : public UIComponent, public TickReceiver {
public:
    static constexpr int kDefaultMaxChars = 256;
    static constexpr int kDefaultPoints = 6;
    static constexpr const char* kMaskCharacter = "\xE2\x97\x8F";  // U+25CF

    explicit EditField(int maxChars = kDefaultMaxChars);
    ~EditField() override;

    void reset();
    // Cut to maxChars characters at a character boundary; null keeps the text.
    void setText(const char* text);
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void setParent(UIComponent* parent) override;
    // A field without a font takes the regular face of the stack's canvas.
    void joinStack(DialogStack& stack) override;
    // kind 2: a key going down (14 and 15 delete the last character, 32 and
    // above type one); kind 1: the same key coming up.
    void handleEvent(int kind, intptr_t key) override;
    void paint(RasterCanvas& canvas) override;
    void onTick() override;

    const std::string& text() const { return text_; }
    const std::string& display() const { return display_; }
    const std::string& mask() const { return mask_; }
    int maxChars() const { return maxChars_; }
    int fontSize() const { return fontSize_; }
    int minFontSize() const { return minFontSize_; }
    int maxFontSize() const { return maxFontSize_; }
    int caretX() const { return caretX_; }
    bool caretVisible() const { return caretVisible_; }
    bool truncated() const { return truncated_; }

    // Shown highlighted while nothing is typed; the first key typed replaces
    // it and a delete clears it.
    std::optional<std::string> presetText;
    // Shown greyed while the field is empty ("< Town name >").
    std::string hint;
    int mode = kEditWords;
    bool centred = false;
    bool focused = false;
    // Pixels between the border and the text, set with the bounds: an
    // eighth of the field's height, and never less than eight, so that the
    // glyphs keep off the border at every font size.
    int inset = kMinInset;
    static constexpr int kMinInset = 8;

private:
    void insert(uint32_t character);
    void deleteLast();
    uint32_t foldCase(uint32_t character);
    void rebuildMask(const std::string& of);
    void layoutText(bool grow, bool fit);
    int widthOf(const std::string& text, int size);
    // The size at which the hint fits beside the caret: the text's size,
    // or smaller for a long hint in a narrow field.
    int hintSize();
    bool rightToLeft() const { return hasFlag(kFlagRightToLeft); }

    std::string text_;
    std::string display_;
    std::string mask_;
    int maxChars_;
    size_t capacity_;
    int fontSize_ = 0;
    int displayWidth_ = 0;
    int maxFontSize_ = 0;
    int minFontSize_ = 0;
    int textAreaWidth_ = 0;
    int caretSize_ = 0;
    int caretX_ = 0;
    bool caretVisible_ = false;
    int blinkTicks_ = 0;
    bool capitaliseNext_ = false;
    bool truncated_ = false;
    uint32_t lastChar_ = 0;
    Font* font_ = nullptr;
};

}  // namespace korvel
