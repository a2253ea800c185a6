// A caption that several elements show at once (the buttons of tool bars,
// two-line row captions). The elements join it as its members; after a
// change of text its users call notifyMembers so every one updates.
#pragma once

#include "ui/UIObject.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class CaptionLabel : public UIOwner {
public:
    CaptionLabel();

    // Null becomes the empty text.
    void setText(const char* text) { text_ = text != nullptr ? text : ""; }
    const std::optional<std::string>& text() const { return text_; }

    // Filled and read by the widgets that own the caption.
    std::string secondText;
    std::string thirdText;
    int32_t number = 0;
    uint32_t textColour;
    uint32_t secondColour = 0;

private:
    std::optional<std::string> text_;
};

}  // namespace korvel
