// The record of a line of label and value texts; the customer support
// screen shows it as a picture (the value names its PNG file) beside or
// above a markup text (the label).
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class TextPairRowItem : public ListItem {
public:
    // Copies the texts that are given; a null one stays absent.
    TextPairRowItem(const char* label, const char* value);
    UIRow* createRow() override;

    std::optional<std::string> label;
    std::optional<std::string> value;
    // The least height of the row, in pixels.
    int32_t minimumHeight = 0;
};

}  // namespace korvel
