/*
 * Places a row's check box and fills a row's text label.
 */
#include "ui/rows/RowGeometry.h"

#include "ui/text/TextLabel.h"

namespace korvel {

Rect checkBoxRect(int left, int right, int top, int bottom, int rowHeight, int box) {
    // Height 40 and box 20 leave 20 free: 8 go above and 12 below.
    const int free = rowHeight - box;
    return {left, top + free * 40 / 100, right, bottom - free * 60 / 100};
}

void showRowText(TextLabel& label, const std::optional<std::string>& text, Font* font, int fontSize, uint32_t colour,
                 const Rect& rect) {
    const std::string& shown = text ? *text : std::string();
    // A label that has no text yet is set even when the new text is empty.
    if (!label.text() || *label.text() != shown) label.setText(shown.c_str());
    label.font = font;
    label.fontSize = fontSize;
    label.colour = colour;
    label.setFlag(kFlagVisible, true);
    label.setBounds(rect);
}

}  // namespace korvel
