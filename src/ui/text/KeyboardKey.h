// One key of the on-screen keyboard: a label from the static key tables
// (several characters on the phone keypad, cycled by multi-tap), the code
// it sends, and its look: a gradient face with the label or, for the
// delete, hide, OK and space keys, a small drawn symbol.
#pragma once

#include "ui/UIElement.h"
#include "ui/text/KeyboardLayouts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class KeyboardKey : public UIElement {
public:
    enum class Symbol : uint8_t { kNone, kDelete, kDeleteRight, kHide, kOk, kSpace };

    KeyboardKey(const KeyRecord& record, RasterCanvas* canvas);

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    // The code the key sends: its own, or the current character.
    int sentCode() const;
    bool isFunction() const { return isKeyboardFunction(code_); }
    bool isDelete() const;
    // Multi-tap: the next character of the label, wrapping to the first.
    void advanceCharacter();
    void resetCharacter() { current_ = 0; }
    uint32_t currentCharacter() const { return characters_.empty() ? 0 : characters_[current_]; }
    bool isSingleCharacter() const { return characters_.size() == 1; }

    const std::string& label() const { return label_; }
    uint16_t code() const { return code_; }
    int fontSize = 0;
    const Rect& iconRect() const { return iconRect_; }
    Symbol symbol() const { return symbol_; }

private:
    void drawSymbol(RasterCanvas& canvas) const;

    std::string label_;
    std::vector<uint32_t> characters_;
    size_t current_ = 0;
    uint16_t code_;
    Symbol symbol_ = Symbol::kNone;
    Rect iconRect_;
    RasterCanvas* canvas_;
};

}  // namespace korvel
