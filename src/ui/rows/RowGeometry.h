// Layout steps shared by the check-box and selection rows.
#pragma once

#include "ui/Rect.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class Font;
class TextLabel;

// The check box of a row from x left to right: 40 % of the height the box
// leaves free above it, 60 % below, in a row of rowHeight.
Rect checkBoxRect(int left, int right, int top, int bottom, int rowHeight, int box);

// Shows text (empty for none) in label, copied only when it changed, in
// the row font at fontSize in colour over rect.
void showRowText(TextLabel& label, const std::optional<std::string>& text, Font* font, int fontSize, uint32_t colour,
                 const Rect& rect);

}  // namespace korvel
